// TSpinEdit: the Qt year field, a numeric spin box that keeps what the user types as text and
// follows the year field's rules of presenter/YearField.h: a year from 1900 to 2100 in ASCII or
// full-width digits, with blanks around and 「年」 after, is that year; when it loses the focus
// the presenter (OnLeft) checks the text, and anything else goes back to the last year, with a
// balloon saying why. The arrows step from the last year the field held.
// Tested by window_controls_test.
#pragma once

#include <QSpinBox>
#include <functional>
#include <string>

class TSpinEdit : public QSpinBox {
    Q_OBJECT
  public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // Called when the field loses the focus, before the spin box's own handling.
    std::function<void()> OnLeft;
    // Shows a year the presenter checked (UTF-8).
    void SetYear(const std::string& text);

  protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    int valueFromText(const QString& text) const override;
    void focusOutEvent(QFocusEvent* event) override;
};
