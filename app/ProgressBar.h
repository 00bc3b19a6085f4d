// TProgressBar: the progress bar with the range the run gives it. Qt draws a range of 0..0 as
// a "busy" animation; here 0..0 means nothing to show yet, so it is drawn as an empty 0..1 bar
// while Max() still reads 0.
#pragma once

#include <QProgressBar>

class TProgressBar : public QProgressBar {
  public:
    explicit TProgressBar(QWidget* parent = nullptr) : QProgressBar(parent) { SetMax(0); }
    void SetMax(int max) {
        FMax = max;
        setRange(0, max > 0 ? max : 1);
    }
    int Max() const { return FMax; }

  private:
    int FMax = 0;
};
