/*
 * Rewrites the text in place instead of rejecting it, which is why the state is Acceptable even
 * for an empty or incomplete code.
 */
#include "auth/digit_code_validator.h"

namespace torvana {

DigitCodeValidator::DigitCodeValidator(int length, QObject *parent) : QValidator(parent), m_length(length) {}

QValidator::State DigitCodeValidator::validate(QString &input, int &pos) const
{
    QString digits;
    int cursor = 0;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        if (digits.size() == m_length)
            break;
        digits.append(c);
        // Counts the digits kept before the cursor: "12 3" with the cursor at 3 becomes "123" with
        // it at 2.
        if (i < pos)
            cursor = int(digits.size());
    }
    input = digits;
    pos = std::min<int>(cursor, int(digits.size()));
    return Acceptable;
}

QString DigitCodeValidator::filtered(const QString &text) const
{
    QString copy = text;
    int pos = int(copy.size());
    validate(copy, pos);
    return copy;
}

} // namespace torvana
