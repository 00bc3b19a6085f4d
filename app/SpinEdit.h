// TSpinEdit: the year field, a numeric spin box that keeps what the user types as text (the
// program uses the text, not the value) and, when it loses the focus, turns a text that is no
// number into the minimum and brings a number outside the range into it.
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
