#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace torvana {

class TextLabel;

// Checks a field's text: a message when it is not acceptable, nothing when it is.
using FieldValidator = std::function<std::optional<QString>(const QString &text)>;

// What kind of text a field takes; touch keyboards choose their layout by it.
enum class FieldKeyboardType { text, multiline, number, decimal, phone, email, url, datetime, name };
enum class FieldCapitalization { none, words, sentences, characters };

struct AppTextFieldOptions
{
    QString label;
    bool required = false;
    int maxLines = 1;
    FieldKeyboardType keyboardType = FieldKeyboardType::text;
    bool obscured = false;
    QString hint;
    QString helperText;
    // Shown at once, in place of any validation message.
    QString errorText;
    // Called with the text after each edit by the user, not when the text is set.
    std::function<void(const QString &)> onChanged;
    // Replaces the required check when given.
    FieldValidator validator;
    bool enabled = true;
    // Typed or pasted text is cut at this length; text set by the program is kept whole.
    std::optional<int> maxLength;
    bool showCounter = false;
    FieldCapitalization capitalization = FieldCapitalization::none;
    QString key;
};

// A labelled form field for one or several lines of plain text, with helper or error
// text and an optional counter under it, and 10 pixels of room below. It reports
// problems through its validator when the form validates.
class AppTextField : public QWidget
{
    Q_OBJECT

public:
    explicit AppTextField(AppTextFieldOptions options, QWidget *parent = nullptr);

    QString text() const;
    // Sets the text as a program does: the change callback is not called.
    void setText(const QString &text);

    bool isMultiLine() const { return m_multi != nullptr; }
    // The single-line input, absent for a multi-line field.
    QLineEdit *lineEdit() const { return m_line; }
    // The multi-line input, absent for a single-line field.
    QPlainTextEdit *textEdit() const { return m_multi; }
    QWidget *input() const;

    // Runs the validation and shows its message under the field; from then on the message
    // follows the text as it changes. Answers the message, nothing when the text is fine.
    std::optional<QString> validate();
    // The validation message without showing it.
    std::optional<QString> validationMessage() const;
    // The explanation under the field; an empty text hides it.
    void setHelperText(const QString &text);
    // The caller's error text; shown at once, an empty text removes it.
    void setErrorText(const QString &text);
    // The message under the field now, empty without one.
    QString shownError() const;

    TextLabel *labelWidget() const { return m_label; }
    TextLabel *helperLabel() const { return m_helper; }
    TextLabel *errorLabel() const { return m_error; }
    TextLabel *counterLabel() const { return m_counter; }

    // Validates every field inside the widget; answers whether all of them passed.
    static bool validateAll(QWidget *root);

signals:
    // Any change of the text, also one made by the program.
    void textChanged(const QString &text);

private:
    void changed(bool byUser);
    void refreshMessages();
    void enforceMaxLength();
    void moveFocusOn();

    AppTextFieldOptions m_options;
    TextLabel *m_label = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    TextLabel *m_helper;
    TextLabel *m_error;
    TextLabel *m_counter;
    QWidget *m_messages;
    bool m_validated = false;
    bool m_settingText = false;
    bool m_cutting = false;
    QString m_lastMultiText;
};

} // namespace torvana
