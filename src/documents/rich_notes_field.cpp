/*
 * Ties a QTextEdit to a controller so that text, selection and marks stay equal on both sides. An
 * edit travels from the document through documentEdited to the controller; a format button or
 * shortcut goes to the controller first and returns through its changed signal to
 * controllerChanged, which updates the editor, the highlighting and the buttons. Two flags break
 * the circle: m_applying silences the editor's signals while the controller's state is written
 * into it, and m_fromDocument stops an edit from being written back. Both directions compare plain
 * text built by documentText, so its positions must match the document's cursor positions.
 */
#include "documents/rich_notes_field.h"

#include "core/formatting.h"
#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_highlighter.h"
#include "kit/flow_layout.h"
#include "kit/plain_tooltip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// The theme draws text inputs with 13 pixels of padding inside a 1-pixel border.
constexpr int kInputPadding = 13;

// The document's text with every line break as "\n", one character per position.
QString documentText(const QTextDocument *document)
{
    // A block's text lacks its separator, so one "\n" is added before each block but the first.
    // Blocks "ab" and "c" give "ab\nc", where "c" has index 3, the same as its position in the
    // document.
    QString text;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            text += QLatin1Char('\n');
        text += block.text();
    }
    // A soft break inside a block is one character and is replaced by one, so later positions do
    // not shift.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

std::optional<RichNotesMark> shortcutMark(const QKeyEvent *event)
{
    // The keypad flag is masked out, then exactly one modifier must remain: Ctrl+B matches,
    // Ctrl+Shift+B does not. On macOS Qt reports Command as ControlModifier and Control as
    // MetaModifier, so both keys work there.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::ControlModifier && modifiers != Qt::MetaModifier)
        return std::nullopt;
    switch (event->key()) {
    case Qt::Key_B:
        return RichNotesMark::bold;
    case Qt::Key_I:
        return RichNotesMark::italic;
    case Qt::Key_U:
        return RichNotesMark::underline;
    default:
        return std::nullopt;
    }
}

// Builds a button without icon or tooltip; refreshButtons sets both, since they depend on the
// state and the viewport. The parent owns the button.
QToolButton *formatButton(QWidget *parent, const QString &key, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAccessibleName(name);
    button->setCheckable(true);
    button->setAutoRaise(true);
    // The field keeps the focus and its selection while a button is pressed.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(44, 44);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 8px; background: transparent; }"
                       "QToolButton:checked { background: %1; }")
            .arg(colors::lightTint.name()));
    return button;
}

} // namespace

RichNotesField::RichNotesField(RichNotesController *controller, RichNotesFieldOptions options,
                               QWidget *parent)
    : QWidget(parent), m_controller(controller), m_options(std::move(options))
{
    // With the key "notes" the field is named "notes-field" and the editor inside it "notes";
    // without a key both take fixed names.
    setObjectName(m_options.key.isEmpty() ? QStringLiteral("rich-notes-field")
                                          : m_options.key + QStringLiteral("-field"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);

    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("rich-notes-format"));
    m_buttons->setAccessibleName(QStringLiteral("Formatierung"));
    auto *row = new FlowLayout(4, 4, m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_bold = formatButton(m_buttons, QStringLiteral("rich-notes-bold"), QStringLiteral("Fett"));
    m_italic = formatButton(m_buttons, QStringLiteral("rich-notes-italic"), QStringLiteral("Kursiv"));
    m_underline =
        formatButton(m_buttons, QStringLiteral("rich-notes-underline"), QStringLiteral("Unterstrichen"));
    m_bullet = formatButton(m_buttons, QStringLiteral("rich-notes-bullet"), QStringLiteral("Aufzählung"));
    for (QToolButton *button : {m_bold, m_italic, m_underline, m_bullet})
        row->addWidget(button);
    // The connections use clicked, not toggled: refreshButtons calls setChecked, which emits
    // toggled and would run the format action again.
    connect(m_bold, &QToolButton::clicked, this, [this] { runToggle(RichNotesMark::bold); });
    connect(m_italic, &QToolButton::clicked, this, [this] { runToggle(RichNotesMark::italic); });
    connect(m_underline, &QToolButton::clicked, this, [this] { runToggle(RichNotesMark::underline); });
    connect(m_bullet, &QToolButton::clicked, this, &RichNotesField::runBullet);
    column->addWidget(m_buttons);
    column->addSpacing(6);

    if (!m_options.label.isEmpty()) {
        auto *label = new TextLabel(m_options.label, this);
        label->setObjectName(QStringLiteral("rich-notes-label"));
        label->setTextFont(13, 600);
        label->setTextColor(colors::caption);
        label->setLineHeight(1.3);
        label->setContentsMargins(2, 0, 2, 6);
        column->addWidget(label);
    }

    m_edit = new QTextEdit(this);
    m_edit->setObjectName(m_options.key.isEmpty() ? QStringLiteral("rich-notes-input") : m_options.key);
    // Pasted HTML arrives as its text; every look comes from the marks.
    m_edit->setAcceptRichText(false);
    m_edit->setPlaceholderText(m_options.hint);
    m_edit->setAccessibleName(m_options.label);
    // Tab moves on to the next widget instead of inserting a tab character.
    m_edit->setTabChangesFocus(true);
    m_edit->setFont(kitFont(14, 400));
    // No scroll bars are needed, because updateHeight keeps the editor as tall as its content.
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_edit->installEventFilter(this);
    column->addWidget(m_edit);
    // A press anywhere in the field, on a format button too, stops here and leaves the focus
    // in the text; else a focusable page around the field would take it from the button.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(m_edit);

    m_helper = new TextLabel(m_options.helperText, this);
    m_helper->setObjectName(QStringLiteral("rich-notes-helper"));
    m_helper->setTextFont(12, 400);
    m_helper->setTextColor(colors::muted);
    m_helper->setLineHeight(1.3);
    m_helper->setMaxLines(3);
    m_helper->setContentsMargins(2, 4, 2, 0);
    m_error = new TextLabel(QString(), this);
    m_error->setObjectName(QStringLiteral("rich-notes-error"));
    m_error->setTextFont(12, 600);
    m_error->setTextColor(colors::red);
    m_error->setLineHeight(1.3);
    m_error->setMaxLines(3);
    m_error->setContentsMargins(2, 4, 2, 0);
    column->addWidget(m_helper);
    column->addWidget(m_error);

    QTextDocument *document = m_edit->document();
    // Connected before the highlighter, so that it formats with the marks of this edit.
    connect(document, &QTextDocument::contentsChange, this, &RichNotesField::documentEdited);
    // One move can raise both signals; selectionMoved then hands over the same positions twice.
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &RichNotesField::selectionMoved);
    connect(m_edit, &QTextEdit::selectionChanged, this, &RichNotesField::selectionMoved);
    // The layout reports a new size when lines are added and also when a new width wraps them
    // differently.
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &RichNotesField::updateHeight);
    // The document becomes the highlighter's parent and deletes it. It must exist before the first
    // controllerChanged below, which may call rehighlight.
    m_highlighter = new RichNotesHighlighter(document, m_controller);
    if (m_controller)
        connect(m_controller, &RichNotesController::changed, this, &RichNotesField::controllerChanged);

    setEnabled(m_options.enabled);
    // Loads the controller's initial text, selection and marks. With a null controller this
    // returns at once, and the buttons get their icons from the first resizeEvent.
    controllerChanged();
    refreshMessages();
    updateHeight();
}

QToolButton *RichNotesField::button(RichNotesIcon icon) const
{
    switch (icon) {
    case RichNotesIcon::bold:
        return m_bold;
    case RichNotesIcon::italic:
        return m_italic;
    case RichNotesIcon::underline:
        return m_underline;
    case RichNotesIcon::bulletList:
        return m_bullet;
    }
    // Reached only by a value outside the enum.
    return nullptr;
}

// Changes the marks in the controller alone; the editor and the buttons follow through its changed
// signal. m_validated stays as it was, so formatting by itself does not switch the length message
// on.
void RichNotesField::runToggle(RichNotesMark mark)
{
    if (!m_controller)
        return;
    m_controller->toggle(mark);
    notify();
}

void RichNotesField::runBullet()
{
    if (!m_controller)
        return;
    m_controller->toggleBullet();
    notify();
}

void RichNotesField::notify()
{
    refreshMessages();
    if (m_options.onChanged && m_controller) {
        // The copy keeps the running function alive even if the call replaces or destroys
        // m_options. Nothing of the field is used after it.
        const auto callback = m_options.onChanged;
        callback(m_controller->markup());
    }
}

// Ignores what the signal says about the changed range and compares the whole text instead, so a
// report without a text change ends early.
void RichNotesField::documentEdited()
{
    if (m_applying || !m_controller)
        return;
    const QString text = documentText(m_edit->document());
    // Format passes of the highlighter and input-method preedit leave the text alone.
    if (text == m_controller->text())
        return;
    const QTextCursor cursor = m_edit->textCursor();
    // While this is set, controllerChanged leaves the editor alone. Writing into it here would
    // interfere with the edit still in progress.
    m_fromDocument = true;
    m_controller->setValue(text, cursor.anchor(), cursor.position());
    m_fromDocument = false;
    // The first real edit switches the length message on for good. Until then, or until validate
    // is called, a loaded text that is too long shows no error.
    m_validated = true;
    notify();
}

// Passes anchor and position separately, so a selection dragged backwards keeps its direction.
// Moves made by controllerChanged itself are dropped through m_applying.
void RichNotesField::selectionMoved()
{
    if (m_applying || !m_controller)
        return;
    // Edits report themselves through the document; only a moved cursor comes here.
    if (documentText(m_edit->document()) != m_controller->text())
        return;
    const QTextCursor cursor = m_edit->textCursor();
    m_controller->setSelection(cursor.anchor(), cursor.position());
}

// Brings the view in line with the controller. After an edit in the document only the remembered
// state and the buttons are updated; otherwise text, selection and highlighting are too.
void RichNotesField::controllerChanged()
{
    if (!m_controller)
        return;
    if (!m_fromDocument) {
        m_applying = true;
        // setPlainText resets the cursor and the undo history, so it runs only when the text
        // really differs, not on a mere change of marks or selection.
        if (documentText(m_edit->document()) != m_controller->text())
            m_edit->setPlainText(m_controller->text());
        // characterCount includes the final paragraph separator: an empty document counts 1 and
        // gives length 0, "ab" counts 3 and gives 2.
        const int length = m_edit->document()->characterCount() - 1;
        const int base = m_controller->selectionBase();
        const int extent = m_controller->selectionExtent();
        // A negative base or extent leaves the editor's cursor where it is.
        if (base >= 0 && extent >= 0) {
            QTextCursor cursor = m_edit->textCursor();
            // The first call moves anchor and position together, the second only the position.
            // Base 5 and extent 2 select backwards from 5 to 2; with a length of 4 the base is cut
            // to 4, since a position past the end is not valid.
            cursor.setPosition(std::clamp(base, 0, length));
            cursor.setPosition(std::clamp(extent, 0, length), QTextCursor::KeepAnchor);
            if (cursor.anchor() != m_edit->textCursor().anchor() ||
                cursor.position() != m_edit->textCursor().position())
                m_edit->setTextCursor(cursor);
        }
        m_applying = false;
        // During an edit the highlighter formats the changed blocks right after this.
        if (m_controller->text() != m_shownText || m_controller->marks() != m_shownMarks)
            m_highlighter->rehighlight();
    }
    // Remembered after document edits too, so the next change from the controller is compared with
    // what the editor already shows.
    m_shownText = m_controller->text();
    m_shownMarks = m_controller->marks();
    refreshButtons();
}

// Runs on controller changes and on resizing, because the tooltips depend on the viewport class.
// Without a controller each button is shown as inactive.
void RichNotesField::refreshButtons()
{
    const bool desktop = viewportClass(this) == AppViewportClass::desktop;
    struct Entry
    {
        QToolButton *button;
        RichNotesIcon icon;
        QString name;
        QString shortcut;
        bool active;
    };
    const Entry entries[] = {
        {m_bold, RichNotesIcon::bold, QStringLiteral("Fett"), QStringLiteral("Strg+B"),
         m_controller && m_controller->isActive(RichNotesMark::bold)},
        {m_italic, RichNotesIcon::italic, QStringLiteral("Kursiv"), QStringLiteral("Strg+I"),
         m_controller && m_controller->isActive(RichNotesMark::italic)},
        {m_underline, RichNotesIcon::underline, QStringLiteral("Unterstrichen"), QStringLiteral("Strg+U"),
         m_controller && m_controller->isActive(RichNotesMark::underline)},
        {m_bullet, RichNotesIcon::bulletList, QStringLiteral("Aufzählung"), QString(),
         m_controller && m_controller->bulletActive()},
    };
    for (const Entry &entry : entries) {
        // A click has already flipped the checkable button by itself; this sets it to what the
        // controller says.
        entry.button->setChecked(entry.active);
        entry.button->setIcon(kitIcon(entry.icon, entry.active ? colors::darkTone : colors::muted));
        // On desktop the bold button shows "Fett (Strg+B)", elsewhere "Fett". The bullet button
        // has no shortcut and shows its name alone.
        const QString tip = desktop && !entry.shortcut.isEmpty()
                                ? entry.name + QStringLiteral(" (") + entry.shortcut + QLatin1Char(')')
                                : entry.name;
        entry.button->setToolTip(plainToolTip(tip));
    }
}

std::optional<QString> RichNotesField::validationMessage() const
{
    // The limit counts the markup with its tags, not the visible text: a single bold "a" is
    // "<b>a</b>" and counts 8. A markup exactly at the limit passes.
    if (m_controller && m_controller->markup().size() > m_options.maxMarkupLength)
        return QStringLiteral("Höchstens ") + thousands(m_options.maxMarkupLength) +
               QStringLiteral(" Zeichen.");
    return std::nullopt;
}

std::optional<QString> RichNotesField::validate()
{
    m_validated = true;
    refreshMessages();
    return validationMessage();
}

void RichNotesField::refreshMessages()
{
    // Before m_validated is set the error stays empty even if the markup is too long. Helper and
    // error take turns: at most one of them is visible.
    const QString error = m_validated ? validationMessage().value_or(QString()) : QString();
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_helper->setVisible(error.isEmpty() && !m_options.helperText.isEmpty());
    const bool hasError = !error.isEmpty();
    // A style sheet rule that depends on a property is not applied again when the property
    // changes, so the widget is unpolished and polished. An unset property reads as false, so
    // nothing happens until the first error.
    if (m_edit->property("error").toBool() != hasError) {
        m_edit->setProperty("error", hasError);
        m_edit->style()->unpolish(m_edit);
        m_edit->style()->polish(m_edit);
    }
}

void RichNotesField::updateHeight()
{
    const QFontMetrics metrics(m_edit->font());
    const QTextDocument *document = m_edit->document();
    const int margin = int(document->documentMargin());
    // Both values include the document margin at top and bottom. With a line spacing of 17, 3
    // lines and a margin of 4 the minimum is 59; adding 28 for padding and border gives a height
    // of 87.
    const int minimum = metrics.lineSpacing() * std::max(1, m_options.minLines) + 2 * margin;
    const int content = int(std::ceil(document->size().height()));
    m_edit->setFixedHeight(std::max(minimum, content) + 2 * (kInputPadding + 1));
}

bool RichNotesField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        if (const auto mark = shortcutMark(static_cast<QKeyEvent *>(event))) {
            // Claim the keys before a window shortcut does; act on the press itself.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                runToggle(*mark);
            // The press is consumed, so the editor does not also act on it. The ShortcutOverride
            // before it is only accepted, which makes Qt deliver the keys as a normal press;
            // toggling there as well would undo the press.
            return event->type() == QEvent::KeyPress;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RichNotesField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshButtons();
}

} // namespace torvana
