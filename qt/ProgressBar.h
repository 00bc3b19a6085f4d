// TProgressBar: the progress bar. Qt draws a range of 0..0 as a "busy" animation; here a
// maximum of 0 means nothing to show yet, so it is drawn as an empty 0..1 bar while Max() still
// reads 0. SetBusy asks for the animation on purpose: a run whose file size is unknown (a pipe).
// Tested by window_run_test.
#pragma once

#include <QProgressBar>

class TProgressBar : public QProgressBar {
  public:
    explicit TProgressBar(QWidget* parent = nullptr) : QProgressBar(parent) { SetMax(0); }
    void SetMax(int max) {
        FMax = max;
        setRange(0, max > 0 ? max : 1);
    }
    void SetBusy() {
        FMax = 0;
        setRange(0, 0);
    }
    int Max() const { return FMax; }

  private:
    int FMax = 0;
};
