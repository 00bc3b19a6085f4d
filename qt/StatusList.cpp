// The status list and its focus rectangle.
#include "qt/StatusList.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

TStatusList::TStatusList(QWidget* parent) : QListWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::NoSelection);  // a line to read, not to choose
}

void TStatusList::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!hasFocus()) return;
    QRect row = count() > 0 ? visualItemRect(item(0)) : QRect();
    if (!row.isValid()) {
        int height = fontMetrics().height() + 2;
        row = QRect(0, 0, viewport()->width(), height);
    }
    QPainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = row.adjusted(1, 1, -1, -1);
    // Styles draw the rectangle only for a focus the keyboard moved; a click shows it too.
    option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    option.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void TStatusList::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    viewport()->update();
}

void TStatusList::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    viewport()->update();
}
