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
    // A text that is no year goes back to the last value, never to a guess.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void TSpinEdit::SetYear(const std::string& text) {
    lineEdit()->setText(QString::fromStdString(text));
    if (std::optional<int> year = ParsedYear(text)) setValue(*year);
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
    if (YearAcceptable(Utf8(input))) return QValidator::Acceptable;
    return QValidator::Intermediate;  // anything may be typed; losing the focus checks it
}

void TSpinEdit::fixup(QString& input) const {
    input = QString::fromStdString(CorrectedYear(Utf8(input), value()));
}

int TSpinEdit::valueFromText(const QString& text) const {
    return ParsedYear(Utf8(text)).value_or(value());
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    if (OnLeft) OnLeft();
    QSpinBox::focusOutEvent(event);
}
