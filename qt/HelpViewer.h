// The help viewer: opens a help file (HTML, one <h2> heading per topic), lists its topics and
// shows the one chosen. Its title names the program; the topic list is as wide as its longest
// title. Reached through the application's help command; given a name it cannot find, it says
// so itself, naming the file.
// Tested by window_help_test.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QTextBrowser;

struct HelpTopic {
    QString Title;
    QString Html;
};

// The topics of a help document, in order.
std::vector<HelpTopic> ParseHelpTopics(const QString& html);

// Where the viewer finds a help file: the name itself when it exists; for a bare name the
// current directory, the program's own directory, then an installed program's data folder
// (LocateHelpFileFrom). Empty when nowhere.
std::string LocateHelpFile(const std::string& name);

// What the viewer says when the file is missing (UTF-8).
QString MissingHelpFileMessage(const std::string& name);

class THelpViewer : public QDialog {
    Q_OBJECT
  public:
    explicit THelpViewer(std::vector<HelpTopic> topics, QWidget* parent = nullptr);
    QListWidget* TopicList() const { return Topics; }
    QTextBrowser* Page() const { return Browser; }

  private:
    void ShowTopic(int index);
    std::vector<HelpTopic> Contents;
    QListWidget* Topics;
    QTextBrowser* Browser;
};

// The help command of the window program: HELP_FINDER (11) opens the topics of helpFile.
// Returns false when the file is missing (after saying so) or the command is unknown.
bool ShowHelp(const std::string& helpFile, int command, long data);
