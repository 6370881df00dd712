#pragma once

#include <QValidator>

namespace torvana {

// Keeps the ASCII digits of whatever was typed or pasted, at most `length` of them, so
// that a pasted "123 456" or "Code: 123456" still arrives as the code. Fields that use
// it must not set a maximum length of their own: that would cut a paste before the
// blanks are dropped.
class DigitCodeValidator : public QValidator
{
    Q_OBJECT

public:
    explicit DigitCodeValidator(int length, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    // The text as the validator would leave it.
    QString filtered(const QString &text) const;

private:
    int m_length;
};

} // namespace torvana
