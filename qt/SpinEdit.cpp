// The year field: presenter/YearField.h's rules on a Qt spin box.
#include "qt/SpinEdit.h"

#include <QLineEdit>

#include "presenter/YearField.h"

namespace {

std::string Utf8(const QString& text) {
    return text.toStdString();
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
    if (YearAcceptable(Utf8(input), minimum(), maximum())) return QValidator::Acceptable;
    return QValidator::Intermediate;  // anything may be typed; losing the focus corrects it
}

void TSpinEdit::fixup(QString& input) const {
    input = QString::fromStdString(CorrectedYear(Utf8(input), minimum(), maximum()));
}

int TSpinEdit::valueFromText(const QString& text) const {
    return YearValue(Utf8(text), minimum());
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

QString YearForRun(const QString& fieldText) {
    return QString::fromStdString(YearForRun(Utf8(fieldText)));
}
