/*
 * Limits a text field to the characters of a decimal number and tidies what was typed. Edits pass
 * through DecimalInputFilter, which strips characters instead of refusing the input. An event
 * filter on the inner line edit turns a loss of focus into tidyUp() and the arrow keys into
 * stepBy(). Both parse the current text, format it with the same fraction limits and hand it to
 * rewrite(), which replaces the text and reports the change.
 */
#include "kit/decimal_text_field.h"

#include "core/formatting.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Compares with the ASCII digits on purpose: QChar::isDigit() would also take the digits of other
// scripts.
bool isDecimalCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u',';
}

} // namespace

// Edits the input in place and accepts the result, so a pasted "a1x2" arrives as "12". Only
// characters are checked, not the shape of the number; that is left to parseDecimalInput().
QValidator::State DecimalInputFilter::validate(QString &input, int &pos) const
{
    QString kept;
    kept.reserve(input.size());
    int caret = 0;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        // One minus, and only in front of the number.
        const bool sign = m_allowSign && kept.isEmpty() && (c == u'-' || c == QChar(0x2212));
        if (!sign && !isDecimalCharacter(c))
            continue;
        // Either minus is stored as "-", so the text holds one kind of sign. Dropped characters do
        // not count as being in front: with a sign allowed, "x-5" gives "-5", while "5-" gives
        // "5".
        kept.append(sign ? QChar(u'-') : c);
        // The caret moves back by the number of dropped characters before it: "1a2" with the caret
        // at 2 becomes "12" with the caret at 1.
        if (i < pos)
            ++caret;
    }
    input = kept;
    pos = caret;
    return Acceptable;
}

QList<QValidator *> decimalInputFormatters(QObject *parent, bool allowSign)
{
    return {new DecimalInputFilter(parent, allowSign)};
}

DecimalTextField::DecimalTextField(DecimalTextFieldOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(m_options.key.isEmpty() ? QStringLiteral("decimal-text-field") : m_options.key);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    AppTextFieldOptions fieldOptions;
    fieldOptions.label = m_options.label;
    fieldOptions.keyboardType = FieldKeyboardType::decimal;
    fieldOptions.validator = m_options.validator;
    fieldOptions.onChanged = m_options.onChanged;
    // The inner field carries the caller's key under a suffix so that the key stays unique.
    fieldOptions.key = objectName() + QStringLiteral("-field");
    m_field = new AppTextField(std::move(fieldOptions), this);
    column->addWidget(m_field);

    QLineEdit *line = m_field->lineEdit();
    line->setValidator(decimalInputFormatters(line, m_options.allowSign).first());
    line->setInputMethodHints(line->inputMethodHints() | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // The filter sees events before the line edit does, which lets it keep the arrow keys for
    // itself.
    line->installEventFilter(this);

    if (!m_options.suffix.isEmpty()) {
        m_suffix = new TextLabel(m_options.suffix, line);
        m_suffix->setObjectName(QStringLiteral("decimal-text-field-suffix"));
        m_suffix->setTextFont(14, 400);
        m_suffix->setTextColor(colors::muted);
        m_suffix->setWrapping(false);
        // The label lies on top of the line edit; letting the mouse through means a click on it
        // still reaches the input.
        m_suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
        placeSuffix();
    }
    if (!m_options.prefix.isEmpty()) {
        m_prefix = new TextLabel(m_options.prefix, line);
        m_prefix->setObjectName(QStringLiteral("decimal-text-field-prefix"));
        m_prefix->setTextFont(14, 400);
        m_prefix->setTextColor(colors::muted);
        m_prefix->setWrapping(false);
        m_prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
        placeSuffix();
    }
}

QLineEdit *DecimalTextField::lineEdit() const
{
    return m_field->lineEdit();
}

QString DecimalTextField::text() const
{
    return m_field->text();
}

void DecimalTextField::setText(const QString &text)
{
    m_field->setText(text);
}

bool DecimalTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        switch (event->type()) {
        case QEvent::FocusOut: {
            // Switching to another window or opening a pop-up menu does not leave the field.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                tidyUp();
            break;
        }
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers held = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                                   Qt::AltModifier | Qt::MetaModifier);
            // Only bare arrow keys step. The keypad modifier is left out of the mask, because
            // macOS sets it on ordinary arrow keys too.
            if (m_options.step && held == Qt::NoModifier &&
                (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                stepBy(key->key() == Qt::Key_Up ? 1 : -1);
                return true;
            }
            break;
        }
        case QEvent::Resize:
            // The suffix is placed from the right edge, so it has to move whenever the line edit
            // changes its width.
            placeSuffix();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DecimalTextField::tidyUp()
{
    // Empty or unreadable text stays as the user left it.
    const std::optional<double> value = parseDecimalInput(text());
    if (!value)
        return;
    rewrite(formatDecimalInput(value, m_options.maxFractionDigits, m_options.minFractionDigits));
}

void DecimalTextField::stepBy(int direction)
{
    // Text without a number counts as 0. With a step of 0.5, Up gives 0.5; Down gives -0.5, which
    // a minimum of 0 raises to 0. The step is read unchecked, so callers must test it first, as
    // eventFilter() does.
    double value = parseDecimalInput(text()).value_or(0.0) + *m_options.step * direction;
    if (m_options.minimum && value < *m_options.minimum)
        value = *m_options.minimum;
    rewrite(formatDecimalInput(value, m_options.maxFractionDigits, m_options.minFractionDigits));
}

void DecimalTextField::rewrite(const QString &text)
{
    // Unchanged text causes no callback and leaves the caret where it is.
    if (text == this->text())
        return;
    m_field->setText(text);
    lineEdit()->setCursorPosition(int(text.size()));
    if (m_options.onChanged) {
        // Runs a copy, so the function outlives this field if the callback destroys it.
        const auto callback = m_options.onChanged;
        callback(text);
    }
}

void DecimalTextField::placeSuffix()
{
    QLineEdit *line = lineEdit();
    constexpr int inset = 14;
    int right = 0;
    int left = 0;
    if (m_suffix) {
        const int width = m_suffix->sizeHint().width();
        m_suffix->setGeometry(line->width() - inset - width, 0, width, line->height());
        m_suffix->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        right = width + 6;
    }
    if (m_prefix) {
        const int width = m_prefix->sizeHint().width();
        m_prefix->setGeometry(inset, 0, width, line->height());
        m_prefix->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        left = width + 2;
    }
    if (m_suffix || m_prefix)
        line->setTextMargins(left, 0, right, 0);
}

} // namespace torvana
