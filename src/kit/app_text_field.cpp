#include "kit/app_text_field.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

namespace torvana {

namespace {

// The theme draws text inputs with 13 pixels of padding inside a 1-pixel border.
constexpr int kInputPadding = 13;
const QColor kLabel(0x46, 0x53, 0x6F);

Qt::InputMethodHints hintsFor(FieldKeyboardType type, FieldCapitalization capitalization, bool obscured)
{
    Qt::InputMethodHints hints;
    switch (type) {
    case FieldKeyboardType::number:
        hints |= Qt::ImhDigitsOnly;
        break;
    case FieldKeyboardType::decimal:
        hints |= Qt::ImhFormattedNumbersOnly;
        break;
    case FieldKeyboardType::phone:
        hints |= Qt::ImhDialableCharactersOnly;
        break;
    case FieldKeyboardType::email:
        hints |= Qt::ImhEmailCharactersOnly;
        break;
    case FieldKeyboardType::url:
        hints |= Qt::ImhUrlCharactersOnly;
        break;
    case FieldKeyboardType::datetime:
        hints |= Qt::ImhDate | Qt::ImhPreferNumbers;
        break;
    case FieldKeyboardType::text:
    case FieldKeyboardType::multiline:
    case FieldKeyboardType::name:
        break;
    }
    switch (capitalization) {
    case FieldCapitalization::none:
        hints |= Qt::ImhNoAutoUppercase;
        break;
    case FieldCapitalization::characters:
        hints |= Qt::ImhPreferUppercase;
        break;
    case FieldCapitalization::words:
    case FieldCapitalization::sentences:
        break;
    }
    if (obscured)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    return hints;
}

void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

AppTextField::AppTextField(AppTextFieldOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(m_options.key.isEmpty() ? QStringLiteral("app-text-field") : m_options.key);
    setAccessibleName(m_options.label);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);

    if (!m_options.label.isEmpty()) {
        m_label = new TextLabel(m_options.label, this);
        m_label->setObjectName(QStringLiteral("app-text-field-label"));
        m_label->setTextFont(13, 600);
        m_label->setTextColor(kLabel);
        m_label->setLineHeight(1.3);
        m_label->setContentsMargins(2, 0, 2, 6);
        column->addWidget(m_label);
    }

    const int lines = m_options.obscured ? 1 : std::max(1, m_options.maxLines);
    const Qt::InputMethodHints hints =
        hintsFor(m_options.keyboardType, m_options.capitalization, m_options.obscured);
    if (lines == 1) {
        m_line = new QLineEdit(this);
        m_line->setObjectName(QStringLiteral("app-text-field-input"));
        m_line->setPlaceholderText(m_options.hint);
        m_line->setInputMethodHints(hints);
        m_line->setAccessibleName(m_options.label);
        if (m_options.obscured)
            m_line->setEchoMode(QLineEdit::Password);
        if (m_options.maxLength)
            m_line->setMaxLength(std::max(0, *m_options.maxLength));
        connect(m_line, &QLineEdit::textEdited, this, [this] { changed(true); });
        connect(m_line, &QLineEdit::textChanged, this, [this] {
            // A longer text set by the program widened the limit; once the text fits again,
            // typing is held to the limit once more.
            if (m_options.maxLength && m_line->maxLength() > std::max(0, *m_options.maxLength) &&
                m_line->text().size() <= std::max(0, *m_options.maxLength)) {
                // Setting the limit puts the caret at the end; the person goes on where they were.
                const int caret = m_line->cursorPosition();
                m_line->setMaxLength(std::max(0, *m_options.maxLength));
                m_line->setCursorPosition(caret);
            }
            changed(false);
        });
        // Enter moves on to the next field, except in secret fields, where it is the
        // platform's own action (such as submitting).
        if (!m_options.obscured)
            connect(m_line, &QLineEdit::returnPressed, this, &AppTextField::moveFocusOn);
        column->addWidget(m_line);
    } else {
        m_multi = new QPlainTextEdit(this);
        m_multi->setObjectName(QStringLiteral("app-text-field-input"));
        m_multi->setPlaceholderText(m_options.hint);
        m_multi->setInputMethodHints(hints);
        m_multi->setAccessibleName(m_options.label);
        m_multi->setTabChangesFocus(true);
        m_multi->setFont(kitFont(14, 400));
        const QFontMetrics metrics(m_multi->font());
        const int documentMargin = int(m_multi->document()->documentMargin());
        m_multi->setFixedHeight(metrics.lineSpacing() * lines + 2 * (kInputPadding + 1 + documentMargin));
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] {
            // Cutting an edit back changes the text once more; the outer call reports it.
            if (m_cutting)
                return;
            if (!m_settingText)
                enforceMaxLength();
            // Only the length limit looks back at the text before an edit; a field without
            // one copies nothing per keystroke, which matters for texts of many megabytes.
            if (m_options.maxLength)
                m_lastMultiText = m_multi->toPlainText();
            changed(!m_settingText);
        });
        column->addWidget(m_multi);
    }

    // Under the field: helper or error text at the start, the counter at the end.
    m_messages = new QWidget(this);
    auto *messages = new QHBoxLayout(m_messages);
    messages->setContentsMargins(2, 4, 2, 0);
    messages->setSpacing(12);
    m_helper = new TextLabel(m_options.helperText, m_messages);
    m_helper->setObjectName(QStringLiteral("app-text-field-helper"));
    m_helper->setTextFont(12, 400);
    m_helper->setTextColor(colors::muted);
    m_helper->setLineHeight(1.3);
    m_error = new TextLabel(QString(), m_messages);
    m_error->setObjectName(QStringLiteral("app-text-field-error"));
    m_error->setTextFont(12, 600);
    m_error->setTextColor(colors::red);
    m_error->setLineHeight(1.3);
    m_counter = new TextLabel(QString(), m_messages);
    m_counter->setObjectName(QStringLiteral("app-text-field-counter"));
    m_counter->setTextFont(12, 700);
    m_counter->setTextColor(colors::muted);
    m_counter->setWrapping(false);
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignTop);
    messages->addWidget(m_helper, 1);
    messages->addWidget(m_error, 1);
    messages->addWidget(m_counter, 0, Qt::AlignTop);
    column->addWidget(m_messages);

    setEnabled(m_options.enabled);
    if (m_options.maxLength)
        m_lastMultiText = text();
    refreshMessages();
}

QWidget *AppTextField::input() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_multi);
}

QString AppTextField::text() const
{
    return m_line ? m_line->text() : m_multi->toPlainText();
}

void AppTextField::setText(const QString &text)
{
    m_settingText = true;
    if (m_line) {
        // The line edit would cut a longer text at its limit; the program's text stays whole
        // (its validator says what is too long), only typing cannot make it longer.
        if (m_options.maxLength && text.size() > m_line->maxLength())
            m_line->setMaxLength(int(text.size()));
        m_line->setText(text);
    } else {
        m_multi->setPlainText(text);
        m_multi->moveCursor(QTextCursor::End);
    }
    m_settingText = false;
}

void AppTextField::changed(bool byUser)
{
    // The line edit reports an edit twice (edited, changed); the multi-line field once.
    if (m_line && byUser) {
        if (m_options.onChanged) {
            const auto callback = m_options.onChanged;
            callback(m_line->text());
        }
        return;
    }
    if (m_multi && byUser && m_options.onChanged) {
        const auto callback = m_options.onChanged;
        callback(m_multi->toPlainText());
    }
    refreshMessages();
    static const QMetaMethod textChangedSignal = QMetaMethod::fromSignal(&AppTextField::textChanged);
    if (isSignalConnected(textChangedSignal))
        emit textChanged(text());
}

void AppTextField::enforceMaxLength()
{
    if (!m_multi || !m_options.maxLength)
        return;
    const QString before = m_lastMultiText;
    const QString now = m_multi->toPlainText();
    const qsizetype limit = std::max(0, *m_options.maxLength);
    if (now.size() <= limit || now.size() <= before.size())
        return;
    // What the edit inserted lies between the part it kept in front and the part it
    // kept behind. Only that is cut, from its end, as a single-line field cuts a
    // paste; text that was already there (perhaps set longer by the program) stays.
    qsizetype front = 0;
    const qsizetype shorter = std::min(before.size(), now.size());
    while (front < shorter && before.at(front) == now.at(front))
        ++front;
    qsizetype back = 0;
    while (back < shorter - front && before.at(before.size() - 1 - back) == now.at(now.size() - 1 - back))
        ++back;
    const qsizetype insertedEnd = now.size() - back;
    const qsizetype inserted = insertedEnd - front;
    qsizetype cut = std::min(inserted, now.size() - limit);
    qsizetype cutStart = insertedEnd - cut;
    // Never split a surrogate pair.
    if (cut < inserted && cutStart > 0 && now.at(cutStart - 1).isHighSurrogate()) {
        --cutStart;
        ++cut;
    }
    if (cut <= 0)
        return;
    m_cutting = true;
    QTextCursor cursor(m_multi->document());
    cursor.joinPreviousEditBlock();
    cursor.setPosition(int(cutStart));
    cursor.setPosition(int(cutStart + cut), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_cutting = false;
    // The caret, at the end of what was typed or pasted, follows the cut by itself.
}

std::optional<QString> AppTextField::validationMessage() const
{
    if (m_options.validator)
        return m_options.validator(text());
    if (m_options.required && text().trimmed().isEmpty())
        return QStringLiteral("Bitte ausfüllen.");
    return std::nullopt;
}

std::optional<QString> AppTextField::validate()
{
    m_validated = true;
    refreshMessages();
    return validationMessage();
}

void AppTextField::setHelperText(const QString &text)
{
    if (m_options.helperText == text)
        return;
    m_options.helperText = text;
    m_helper->setText(text);
    refreshMessages();
}

void AppTextField::setErrorText(const QString &text)
{
    m_options.errorText = text;
    refreshMessages();
}

QString AppTextField::shownError() const
{
    return m_error->text();
}

void AppTextField::refreshMessages()
{
    QString error = m_options.errorText;
    if (error.isEmpty() && m_validated)
        error = validationMessage().value_or(QString());
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_helper->setVisible(error.isEmpty() && !m_options.helperText.isEmpty());

    const bool counting = m_options.showCounter && m_options.maxLength.has_value();
    if (counting)
        m_counter->setText(QStringLiteral("%1 / %2").arg(text().size()).arg(*m_options.maxLength));
    m_counter->setVisible(counting);
    m_messages->setVisible(!m_error->isHidden() || !m_helper->isHidden() || counting);

    QWidget *field = input();
    const bool hasError = !error.isEmpty();
    if (field->property("error").toBool() != hasError) {
        field->setProperty("error", hasError);
        repolish(field);
    }
}

void AppTextField::moveFocusOn()
{
    QWidget *window = this->window();
    for (QWidget *w = input()->nextInFocusChain(); w && w != input(); w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window) &&
            w->window() == window) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool AppTextField::validateAll(QWidget *root)
{
    if (!root)
        return true;
    bool passed = true;
    for (AppTextField *field : root->findChildren<AppTextField *>()) {
        if (field->validate())
            passed = false;
    }
    return passed;
}

} // namespace torvana
