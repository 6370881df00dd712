#pragma once

#include "documents/rich_notes_icons.h"
#include "documents/rich_notes_mark.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QTextEdit;
class QToolButton;

namespace torvana {

class RichNotesController;
class RichNotesHighlighter;
class TextLabel;

struct RichNotesFieldOptions
{
    QString label;
    QString key;
    QString hint;
    QString helperText;
    int minLines = 3;
    int maxMarkupLength = 4000;
    bool enabled = true;
    // Called with the markup after every edit and every format button.
    std::function<void(const QString &markup)> onChanged;
};

// The notes input: a row of format buttons (bold, italic, underline, bullet list) over a
// growing multi-line field. The controller owns text, selection and marks; the field
// shows them and reports every edit to it. Ctrl+B, Ctrl+I and Ctrl+U work while the
// field has focus.
class RichNotesField : public QWidget
{
    Q_OBJECT

public:
    RichNotesField(RichNotesController *controller, RichNotesFieldOptions options, QWidget *parent = nullptr);

    QTextEdit *textEdit() const { return m_edit; }
    QToolButton *button(RichNotesIcon icon) const;
    QWidget *buttonRow() const { return m_buttons; }
    TextLabel *errorLabel() const { return m_error; }

    // The message when the markup is too long, nothing when it is fine.
    std::optional<QString> validationMessage() const;
    // Shows the message under the field from now on; answers it.
    std::optional<QString> validate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void runToggle(RichNotesMark mark);
    void runBullet();
    void documentEdited();
    void selectionMoved();
    void controllerChanged();
    void refreshButtons();
    void refreshMessages();
    void updateHeight();
    void notify();

    QPointer<RichNotesController> m_controller;
    RichNotesFieldOptions m_options;
    QWidget *m_buttons;
    QToolButton *m_bold;
    QToolButton *m_italic;
    QToolButton *m_underline;
    QToolButton *m_bullet;
    QTextEdit *m_edit;
    RichNotesHighlighter *m_highlighter = nullptr;
    TextLabel *m_helper;
    TextLabel *m_error;
    bool m_fromDocument = false;
    bool m_applying = false;
    bool m_validated = false;
    QString m_shownText;
    RichNotesMarks m_shownMarks;
};

} // namespace torvana
