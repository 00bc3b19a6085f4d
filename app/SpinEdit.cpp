// The year field's text rules.
#include "app/SpinEdit.h"

#include <QLineEdit>
#include <optional>

#include "platform/StrToInt.h"

namespace {

constexpr char16_t FullWidthZero = u'０';
constexpr char16_t FullWidthNine = u'９';
constexpr char16_t IdeographicSpace = u'\u3000';

// Full-width digits and ideographic spaces as their ASCII forms; everything else as it is.
QString Narrowed(const QString& text) {
    // Full-width ０ to ９ are consecutive code points, so each maps by its offset from ０: '２'
    // becomes '2'. The ideographic space becomes an ASCII space, which trimmed() and TryStrToInt
    // can then handle.
    QString narrow = text;
    for (QChar& c : narrow) {
        if (c.unicode() >= FullWidthZero && c.unicode() <= FullWidthNine) {
            c = QChar(u'0' + (c.unicode() - FullWidthZero));
        } else if (c.unicode() == IdeographicSpace) {
            c = QChar(u' ');
        }
    }
    return narrow;
}

bool ToInt(const QString& text, int32_t& value) {
    return TryStrToInt(Narrowed(text).toStdString(), value);
}

// The number written by text when it is only decimal digits with blanks around them.
std::optional<int> DigitsValue(const QString& text) {
    QString digits = Narrowed(text).trimmed();
    // At most nine digits stay below 1,000,000,000, so toInt cannot overflow.
    if (digits.isEmpty() || digits.size() > 9) return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    return digits.toInt();
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
    int32_t value = 0;
    if (ToInt(input, value) && value >= minimum() && value <= maximum())
        return QValidator::Acceptable;
    // The state is never Invalid, so no keystroke is refused. Only a text in range that ToInt
    // accepts counts as Acceptable.
    return QValidator::Intermediate;  // anything may be typed; losing the focus corrects it
}

void TSpinEdit::fixup(QString& input) const {
    int32_t value = 0;
    // A text ToInt rejects becomes the minimum. A number is clamped, so one above the maximum
    // becomes the maximum.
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
    // The text is corrected and the value set before the base handler runs, so the field leaves
    // focus showing a number in range.
    if (validate(text, pos) != QValidator::Acceptable) {
        fixup(text);
        lineEdit()->setText(text);
        setValue(valueFromText(text));
    }
    QSpinBox::focusOutEvent(event);
}

QString YearForRun(const QString& fieldText) {
    // Digits between 1900 and 2100, blanks and full-width forms allowed, come back as a plain
    // number: " １９９６ " becomes "1996". Anything else is returned unchanged, so "96" stays "96".
    std::optional<int> year = DigitsValue(fieldText);
    if (year && *year >= 1900 && *year <= 2100) return QString::number(*year);
    return fieldText;
}
