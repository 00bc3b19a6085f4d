// The year field's text rules.
#include "app/SpinEdit.h"

#include <QLineEdit>

#include "platform/StrToInt.h"

namespace {

bool ToInt(const QString& text, int32_t& value) {
    return TryStrToInt(text.toStdString(), value);
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
    int32_t value = 0;
    if (ToInt(input, value) && value >= minimum() && value <= maximum())
        return QValidator::Acceptable;
    return QValidator::Intermediate;  // anything may be typed; losing the focus corrects it
}

void TSpinEdit::fixup(QString& input) const {
    int32_t value = 0;
    if (!ToInt(input, value)) {
        input = QString::number(minimum());
    } else {
        input = QString::number(std::clamp<int>(value, minimum(), maximum()));
    }
}

int TSpinEdit::valueFromText(const QString& text) const {
    int32_t value = 0;
    return ToInt(text, value) ? value : minimum();
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    QString text = lineEdit()->text();
    int pos = 0;
    if (validate(text, pos) != QValidator::Acceptable) {
        fixup(text);
        lineEdit()->setText(text);
        setValue(valueFromText(text));
    }
    QSpinBox::focusOutEvent(event);
}
