// The help viewer.
#include "qt/HelpViewer.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBrowser>

#include "platform/Application.h"
#include "platform/Files.h"
#include "presenter/HelpFileLocation.h"
#include "qt/WindowMessages.h"

// Each <h2> match begins a topic whose HTML runs from that heading's opening tag to the next
// heading's, or to the end. Text before the first heading belongs to no topic, and a document
// without headings gives an empty list.
std::vector<HelpTopic> ParseHelpTopics(const QString& html) {
    std::vector<HelpTopic> topics;
    static const QRegularExpression heading(
        "<h2[^>]*>(.*?)</h2>",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    auto matches = heading.globalMatch(html);
    std::vector<QRegularExpressionMatch> all;
    while (matches.hasNext()) all.push_back(matches.next());
    for (size_t i = 0; i < all.size(); ++i) {
        qsizetype start = all[i].capturedStart();
        qsizetype end = i + 1 < all.size() ? all[i + 1].capturedStart() : html.size();
        QString title = all[i].captured(1);
        // Tags inside the heading, such as a link around the title, are removed so the list shows
        // plain text.
        title.remove(QRegularExpression("<[^>]*>"));
        topics.push_back(HelpTopic{title.trimmed(), html.mid(start, end - start)});
    }
    return topics;
}

std::string LocateHelpFile(const std::string& name) {
    return LocateHelpFileFrom(name, ExeName());
}

QString MissingHelpFileMessage(const std::string& name) {
    return QString::fromUtf8(
               "ヘルプファイル「%"
               "1」が見つかりません。\nプログラムと同じフォルダーにあるか確かめてください。")
        .arg(QFile::decodeName(name.c_str()));
}

THelpViewer::THelpViewer(std::vector<HelpTopic> topics, QWidget* parent)
    : QDialog(parent),
      Contents(std::move(topics)),
      Topics(new QListWidget(this)),
      Browser(new QTextBrowser(this)) {
    setWindowTitle(QString::fromUtf8("%1 ヘルプ").arg(WindowCaption()));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Topics);
    layout->addWidget(Browser, 1);
    for (const HelpTopic& topic : Contents) Topics->addItem(topic.Title);
    // Every title in full: the list is as wide as the longest, with room for a scroll bar.
    Topics->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This is measured after the titles are added, since sizeHintForColumn takes the widest item.
    Topics->setFixedWidth(Topics->sizeHintForColumn(0) + 2 * Topics->frameWidth() +
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    // The signal is connected before setCurrentRow(0), so selecting the first row emits
    // currentRowChanged and its page is shown as the dialog opens.
    connect(Topics, &QListWidget::currentRowChanged, this, &THelpViewer::ShowTopic);
    resize(720, 480);
    if (!Contents.empty()) Topics->setCurrentRow(0);
}

void THelpViewer::ShowTopic(int index) {
    // The list reports -1 when no row is current; any index outside Contents is ignored.
    if (index >= 0 && static_cast<size_t>(index) < Contents.size())
        Browser->setHtml(Contents[static_cast<size_t>(index)].Html);
}

bool ShowHelp(const std::string& helpFile, int command, long) {
    if (command != HELP_FINDER) return false;
    std::string path = LocateHelpFile(helpFile);
    QFile file(QFile::decodeName(path.c_str()));
    // An empty path means LocateHelpFile found the file nowhere. That case and a file that will
    // not open give the same warning, naming the file as it was asked for.
    if (path.empty() || !file.open(QIODevice::ReadOnly)) {
        ShowWarningBox(MissingHelpFileMessage(helpFile), MessageParent());
        return false;
    }
    auto* viewer =
        new THelpViewer(ParseHelpTopics(QString::fromUtf8(file.readAll())), MessageParent());
    // The viewer is modeless: ShowHelp returns at once, each call opens another viewer, and a
    // closed viewer deletes itself.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    return true;
}
