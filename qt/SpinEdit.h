// TSpinEdit: the Qt year field, a numeric spin box that keeps what the user types as text (the
// program uses the text, not the value) and follows the year field's rules of
// presenter/YearField.h: when it loses the focus, a text that is no number becomes the minimum
// and a number outside the range is brought into it; full-width digits (１９９７) and the
// ideographic space count as their ASCII forms.
// Tested by window_test.
#pragma once

#include <QSpinBox>

class TSpinEdit : public QSpinBox {
    Q_OBJECT
  public:
    explicit TSpinEdit(QWidget* parent = nullptr);

  protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    int valueFromText(const QString& text) const override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The field's text as a run uses it: when it is a year from 1900 to 2100 in ASCII or full-width
// digits with blanks around it (" 1996", "１９９７", "　１９９７"), its four ASCII digits; any
// other text unchanged, as typed.
QString YearForRun(const QString& fieldText);
