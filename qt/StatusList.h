// TStatusList: the status list (「データ変換状況」). It holds one line at most - the record just
// converted, or what the window has to say - and is in the tab order, so a keyboard user can
// reach it and have its line read out; while it has the keyboard focus it draws a focus
// rectangle around its line (around its first row when it is empty), so the user sees where
// the focus is. Tested by window_controls_test.
#pragma once

#include <QListWidget>

class TStatusList : public QListWidget {
  public:
    explicit TStatusList(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
