#pragma once

#include "kit/app_text_field.h"

#include <QList>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace torvana {

class TextLabel;

// Reduces every edit, a paste included, to digits, "." and ","; with a sign allowed, a
// leading minus ("-" or "−") stays as well.
class DecimalInputFilter : public QValidator
{
    Q_OBJECT

public:
    explicit DecimalInputFilter(QObject *parent = nullptr, bool allowSign = false)
        : QValidator(parent), m_allowSign(allowSign)
    {
    }
    State validate(QString &input, int &pos) const override;

private:
    bool m_allowSign;
};

// The input filters of a decimal field: the one above.
QList<QValidator *> decimalInputFormatters(QObject *parent = nullptr, bool allowSign = false);

struct DecimalTextFieldOptions
{
    QString label;
    FieldValidator validator;
    // Called on every edit and on every rewrite by the field itself.
    std::function<void(const QString &)> onChanged;
    int minFractionDigits = 0;
    int maxFractionDigits = 2;
    // Enables Arrow Up and Arrow Down, which add or subtract it.
    std::optional<double> step;
    // Lower bound of the arrow-key steps.
    std::optional<double> minimum;
    // Shown after the input, for example "%".
    QString suffix;
    // Shown before the input, for example "€ ".
    QString prefix;
    QString key;
    // Takes a leading minus, for numbers that may be negative (a loss).
    bool allowSign = false;
};

// A field for decimal numbers typed the Austrian way. It takes only digits, "." and
// ",", writes the number back tidily when the user leaves it, and counts it up and
// down with the arrow keys when it has a step. The number lives only as text.
class DecimalTextField : public QWidget
{
    Q_OBJECT

public:
    explicit DecimalTextField(DecimalTextFieldOptions options, QWidget *parent = nullptr);

    QString text() const;
    // Sets the text as a program does: the change callback is not called.
    void setText(const QString &text);

    AppTextField *field() const { return m_field; }
    QLineEdit *lineEdit() const;
    TextLabel *suffixLabel() const { return m_suffix; }
    TextLabel *prefixLabel() const { return m_prefix; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tidyUp();
    void stepBy(int direction);
    void rewrite(const QString &text);
    void placeSuffix();

    DecimalTextFieldOptions m_options;
    AppTextField *m_field = nullptr;
    TextLabel *m_suffix = nullptr;
    TextLabel *m_prefix = nullptr;
};

} // namespace torvana
