/*
 * Runs the page on which a JRXML invoice template is written, checked through a PDF preview, saved
 * and, if wanted, activated. The constructor builds the fields once; from then on refreshState()
 * redraws errors, locks, busy marks, title and message from the fields and the member flags, so
 * code sets a flag first and refreshes after. preview() and save() are coroutines that exclude
 * each other through m_saving and m_previewing, and after a wait they check that the page still
 * exists before touching it. A completed save closes the page and hands the template to the
 * navigator as its result.
 */
#include "invoices/invoice_template_editor_page.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/failure_text.h"
#include "core/json_readers.h"
#include "documents/document_editor_icons.h"
#include "documents/document_preview_page.h"
#include "documents/pdf_files.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_designer_icons.h"
#include "invoices/invoice_designer_parts.h"
#include "invoices/invoice_template_highlighter.h"
#include "invoices/invoice_template_rules.h"
#include "kit/adaptive_content_frame.h"
#include "kit/app_bar_title.h"
#include "kit/app_text_field.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/feedback.h"
#include "kit/flow_layout.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/page_header.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/section_card.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"
#include "platform/navigator.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

namespace {

constexpr int kMaxContentWidth = 1180;
constexpr int kInputPadding = 13;
const QString kNoCompany = QStringLiteral("Bitte wähle zuerst ein Unternehmen aus.");

// Throws rather than returns so that an answer without a PDF reaches the user through the same
// catch block in preview() as a failed request.
[[noreturn]] void failNoPreviewPdf()
{
    throw ApiError(QStringLiteral("Die Backend-Vorschau hat kein PDF geliefert."), 500);
}

QString failureText(const std::exception_ptr &failure)
{
    return userFacingFailureText(failure, defaultSnackFallback);
}

// The style hint lets Qt pick another monospaced font where the named one isn't installed.
// applyViewport() measures this font for the editor's height, so a new size changes that height
// too.
QFont editorFont()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    return font;
}

QPushButton *button(const QString &text, ButtonVariant variant, const Icon &icon, const QString &key)
{
    QPushButton *created = createButton(text, variant, std::nullopt);
    const QIcon shown = kitIcon(icon, variant == ButtonVariant::filled ? colors::white : colors::ink);
    created->setIcon(shown);
    created->setIconSize(QSize(18, 18));
    created->setObjectName(key);
    return created;
}

} // namespace

// Without customTemplate the page creates a template, with one it edits that template.
// existingTemplateCount is taken once and matters only in save(), when a new template would go
// over the limit.
InvoiceTemplateEditorPage::InvoiceTemplateEditorPage(AppController &controller,
                                                     std::optional<QJsonObject> customTemplate,
                                                     int existingTemplateCount,
                                                     std::optional<QString> initialName,
                                                     std::optional<QString> initialDescription,
                                                     std::optional<QString> initialJrxml, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_template(std::move(customTemplate)),
      m_existingTemplateCount(existingTemplateCount)
{
    setObjectName(QStringLiteral("invoice-template-editor-page"));
    setAccessibleName(title());
    const TemplateEditorFields start =
        templateEditorFields(m_template, initialName, initialDescription, initialJrxml);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_topBar = new PageTopBar(title(), QString(), this);
    m_topBar->setObjectName(QStringLiteral("template-editor-top-bar"));
    m_topBar->addBackButton(this);
    outer->addWidget(m_topBar);
    auto *scroll = new PageScrollArea;
    scroll->setObjectName(QStringLiteral("template-editor-scroll"));
    outer->addWidget(new AdaptiveContentFrame(scroll, kMaxContentWidth, this), 1);
    followContentHeight(scroll);
    QVBoxLayout *column = scroll->contentLayout();
    column->setSpacing(16);

    m_header =
        new PageHeader(title(), QStringLiteral("JRXML bearbeiten, über die Backend-Vorschau prüfen und bei "
                                               "Bedarf direkt aktivieren."));
    column->addWidget(m_header);
    m_messageSlot = new QVBoxLayout;
    m_messageSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_messageSlot);

    AppTextFieldOptions nameOptions;
    nameOptions.label = QStringLiteral("Name");
    nameOptions.key = QStringLiteral("template-name");
    m_name = new AppTextField(nameOptions);
    m_name->setObjectName(QStringLiteral("template-name"));
    m_name->setText(start.name);
    // Once errors show, the name's error follows each edit.
    connect(m_name, &AppTextField::textChanged, this, [this] {
        if (m_showErrors)
            refreshState();
    });

    AppTextFieldOptions descriptionOptions;
    descriptionOptions.label = QStringLiteral("Beschreibung");
    descriptionOptions.maxLines = 3;
    descriptionOptions.keyboardType = FieldKeyboardType::multiline;
    descriptionOptions.helperText = QStringLiteral("Optional, nur für die interne Übersicht.");
    descriptionOptions.key = QStringLiteral("template-description");
    m_description = new AppTextField(descriptionOptions);
    m_description->setObjectName(QStringLiteral("template-description"));
    m_description->setText(start.description);

    auto *jrxmlBlock = new QWidget;
    auto *jrxmlColumn = new QVBoxLayout(jrxmlBlock);
    jrxmlColumn->setContentsMargins(0, 0, 0, 10);
    jrxmlColumn->setSpacing(0);
    m_jrxmlLabel = new TextLabel(QStringLiteral("JRXML"));
    m_jrxmlLabel->setTextFont(13, 600);
    m_jrxmlLabel->setTextColor(colors::caption);
    m_jrxmlLabel->setContentsMargins(2, 0, 2, 6);
    jrxmlColumn->addWidget(m_jrxmlLabel);
    m_jrxml = new QPlainTextEdit;
    m_jrxml->setObjectName(QStringLiteral("template-jrxml"));
    m_jrxml->setAccessibleName(QStringLiteral("JRXML"));
    m_jrxml->setFont(editorFont());
    m_jrxml->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Four spaces wide in the editor's font, so the font has to be set first.
    m_jrxml->setTabStopDistance(QFontMetricsF(m_jrxml->font()).horizontalAdvance(QLatin1Char(' ')) * 4);
    // XML tells upper from lower case, so a keyboard that capitalises or completes words would
    // spoil tags.
    m_jrxml->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_highlighter = new InvoiceTemplateHighlighter(m_jrxml->document());
    m_jrxml->setPlainText(start.jrxml);
    jrxmlColumn->addWidget(m_jrxml);
    auto *notes = new QHBoxLayout;
    notes->setContentsMargins(2, 4, 2, 0);
    notes->setSpacing(12);
    m_jrxmlError = new TextLabel;
    m_jrxmlError->setObjectName(QStringLiteral("template-jrxml-error"));
    m_jrxmlError->setTextFont(12, 600);
    m_jrxmlError->setTextColor(colors::red);
    m_jrxmlSize = new TextLabel;
    m_jrxmlSize->setObjectName(QStringLiteral("template-jrxml-size"));
    m_jrxmlSize->setTextFont(12, 600);
    m_jrxmlSize->setTextColor(colors::muted);
    m_jrxmlSize->setWrapping(false);
    m_jrxmlSize->setAlignment(Qt::AlignRight | Qt::AlignTop);
    notes->addWidget(m_jrxmlError, 1);
    notes->addWidget(m_jrxmlSize, 0, Qt::AlignTop);
    jrxmlColumn->addLayout(notes);
    // Connected only after setPlainText(), because the handler runs refreshState(), which needs
    // the busy states created further down.
    connect(m_jrxml, &QPlainTextEdit::textChanged, this, &InvoiceTemplateEditorPage::handleJrxmlChanged);
    connect(m_jrxml, &QPlainTextEdit::blockCountChanged, this, [this] { applyViewport(); });

    auto *fields = new SectionCard(QStringLiteral("Vorlagendaten"), {m_name, m_description, jrxmlBlock});
    fields->setObjectName(QStringLiteral("template-fields"));
    column->addWidget(fields);

    auto *safety = new InfoBox(Icon(IconKind::shield), QStringLiteral("Sichere Vorschau"),
                               QStringLiteral("PDFs werden über die Backend-API erzeugt. DOCTYPE, ENTITY und "
                                              "XInclude sind für eigene Vorlagen blockiert."));
    safety->setObjectName(QStringLiteral("template-safety"));
    column->addWidget(safety);

    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("template-actions"));
    auto *flow = new FlowLayout(8, 8, actions);
    flow->setContentsMargins(0, 0, 0, 0);
    m_save = button(QStringLiteral("Speichern"), ButtonVariant::filled, Icon(DocumentEditorIcon::save),
                    QStringLiteral("template-save"));
    m_saveAndActivate = button(QStringLiteral("Speichern und aktivieren"), ButtonVariant::filled,
                               Icon(IconKind::checkCircle), QStringLiteral("template-save-activate"));
    m_preview = button(QStringLiteral("Vorschau prüfen"), ButtonVariant::outlined,
                       Icon(DesignerIcon::preview), QStringLiteral("template-preview"));
    m_saveBusy = new ButtonBusyState(m_save);
    m_saveAndActivateBusy = new ButtonBusyState(m_saveAndActivate);
    m_previewBusy = new ButtonBusyState(m_preview);
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle, so
    // results and failures show up through the page itself.
    connect(m_save, &QPushButton::clicked, this, [this] { save(false); });
    connect(m_saveAndActivate, &QPushButton::clicked, this, [this] { save(true); });
    connect(m_preview, &QPushButton::clicked, this, [this] { preview(); });
    flow->addWidget(m_save);
    flow->addWidget(m_saveAndActivate);
    flow->addWidget(m_preview);
    column->addWidget(actions);
    column->addStretch(1);

    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    applyViewport();
    refreshState();
}

InvoiceTemplateEditorPage::~InvoiceTemplateEditorPage()
{
    // The field goes with the page; it must not report its last change to a page half gone.
    disconnect(m_jrxml, nullptr, this, nullptr);
}

// Turns true after a first successful save that returned an id, even if the page was opened to
// create a template.
bool InvoiceTemplateEditorPage::isEditing() const
{
    return m_template.has_value() || m_createdId != 0;
}

qint64 InvoiceTemplateEditorPage::templateId() const
{
    // The id from the last save wins over the one the page was opened with; a result of 0 means
    // there is none yet.
    if (m_createdId != 0)
        return m_createdId;
    return m_template ? asInt(m_template->value(QStringLiteral("id"))) : 0;
}

QString InvoiceTemplateEditorPage::title() const
{
    return isEditing() ? QStringLiteral("Vorlage bearbeiten") : QStringLiteral("Vorlage anlegen");
}

std::optional<QString> InvoiceTemplateEditorPage::draftValidationError() const
{
    return templateDraftError(m_name->text(), m_jrxml->toPlainText());
}

// Redraws the whole page state, so flags changed just before, such as m_saving, show at the same
// time. An empty text removes the box.
void InvoiceTemplateEditorPage::setMessage(const QString &message)
{
    m_message = message;
    refreshState();
}

void InvoiceTemplateEditorPage::handleJrxmlChanged()
{
    refreshState();
}

// Can run as often as needed, since it derives everything from the fields and flags; each edit of
// the JRXML calls it.
void InvoiceTemplateEditorPage::refreshState()
{
    const QString jrxml = m_jrxml->toPlainText();
    // Counts bytes, not characters: an "ä" adds 2 in UTF-8.
    m_jrxmlSize->setText(jrxmlSizeText(utf8ByteCount(jrxml)));
    // Stays empty until the first preview or save attempt sets m_showErrors, so a fresh page shows
    // no errors.
    const QString jrxmlError = m_showErrors ? validateJrxml(jrxml).value_or(QString()) : QString();
    m_jrxmlError->setText(jrxmlError);
    m_jrxmlError->setVisible(!jrxmlError.isEmpty());
    // Qt doesn't apply property-based style rules again by itself, so the style is taken off and
    // put back. The comparison limits that to real changes instead of each keystroke; a property
    // not yet set counts as false.
    if (m_jrxml->property("error").toBool() != !jrxmlError.isEmpty()) {
        m_jrxml->setProperty("error", !jrxmlError.isEmpty());
        m_jrxml->style()->unpolish(m_jrxml);
        m_jrxml->style()->polish(m_jrxml);
    }
    const bool blankName = m_showErrors && m_name->text().trimmed().isEmpty();
    m_name->setErrorText(blankName ? QStringLiteral("Bitte gib einen Vorlagennamen ein.") : QString());

    // Either operation locks the fields and all three buttons, so the user can't change the text
    // under a running request.
    const bool working = m_saving || m_previewing;
    m_name->setEnabled(!working);
    m_description->setEnabled(!working);
    m_jrxml->setReadOnly(working);
    m_jrxml->setEnabled(!working);
    m_saveBusy->setBusy(m_saving && !m_savingActivates);
    m_saveAndActivateBusy->setBusy(m_saving && m_savingActivates);
    m_previewBusy->setBusy(m_previewing);
    for (ButtonBusyState *state : {m_saveBusy, m_saveAndActivateBusy, m_previewBusy})
        state->setAvailable(!working);

    const QString shownTitle = title();
    if (m_header->titleLabel()->text() != shownTitle) {
        m_header->setTitle(shownTitle);
        m_topBar->titleWidget()->titleLabel()->setText(shownTitle);
        setAccessibleName(shownTitle);
    }
    refreshMessage();
}

// Keeps the text in a property of the box, so an unchanged message leaves the box in place while
// the user types.
void InvoiceTemplateEditorPage::refreshMessage()
{
    const QString shown = m_messageBox ? m_messageBox->property("message").toString() : QString();
    if (m_messageBox && shown == m_message)
        return;
    if (m_messageBox) {
        // The click that closes the box leads here through setMessage(), so the box is hidden now
        // and deleted later, once its handler has returned.
        m_messageSlot->removeWidget(m_messageBox);
        m_messageBox->hide();
        m_messageBox->deleteLater();
    }
    if (m_message.isEmpty())
        return;
    QWidget *box = designerMessageBox(m_message, QString(), true, [this] { setMessage(QString()); });
    box->setObjectName(QStringLiteral("template-message"));
    box->setProperty("message", m_message);
    m_messageBox = box;
    m_messageSlot->addWidget(box);
}

// Grows with the text within limits: 5 lines get the height of 18 on the desktop and 12 elsewhere,
// 40 lines that of 28 or 18. Beyond that the editor scrolls.
void InvoiceTemplateEditorPage::applyViewport()
{
    const bool desktop = m_viewport->isDesktop();
    const int fewest = desktop ? 18 : 12;
    const int most = desktop ? 28 : 18;
    const int lines = std::clamp(m_jrxml->blockCount(), fewest, most);
    const QFontMetrics metrics(m_jrxml->font());
    const int documentMargin = int(m_jrxml->document()->documentMargin());
    const int scrollBar = 14; // room for the horizontal bar of long lines
    // Besides the lines come padding, 1 px and the document margin above and below, and the scroll
    // bar: with a margin of 4 that is 2 * 18 + 14 = 50 px.
    m_jrxml->setFixedHeight(metrics.lineSpacing() * lines + 2 * (kInputPadding + 1 + documentMargin) +
                            scrollBar);
}

void InvoiceTemplateEditorPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

// Does nothing when the page isn't in a navigator; otherwise the saved template becomes the page's
// result.
void InvoiceTemplateEditorPage::closeWith(QJsonObject saved)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->remove(this, QVariant::fromValue(saved));
}

// Sends the editor's text as it stands, so no save is needed first. Failures of the request, the
// decoding and the viewer all end in one catch block, and both outcomes then run the same cleanup.
QCoro::Task<void> InvoiceTemplateEditorPage::preview()
{
    // Becomes null when the page is destroyed during a wait, so it has to be checked after one
    // before any member is touched.
    QPointer<InvoiceTemplateEditorPage> self(this);
    if (m_saving || m_previewing)
        co_return;
    m_showErrors = true;
    // Not redrawn yet; the setMessage() or refreshState() that follows takes the old box away or
    // replaces it.
    m_message.clear();
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (!companyId) {
        setMessage(kNoCompany);
        co_return;
    }
    if (const std::optional<QString> error = draftValidationError()) {
        setMessage(*error);
        co_return;
    }
    m_previewing = true;
    refreshState();
    AppController &controller = m_controller;
    const QString jrxml = m_jrxml->toPlainText().trimmed();
    try {
        const QJsonObject answer = co_await previewInvoiceDesignTemplate(controller, *companyId, jrxml);
        const QString dataUrl = asString(answer.value(QStringLiteral("pdfDataUrl")));
        if (dataUrl.isEmpty())
            failNoPreviewPdf();
        // Works on locals only, so it may run before the page is checked.
        const QByteArray bytes = pdfBytesFromDataUrl(dataUrl);
        if (!self)
            co_return;
        QString documentTitle = asString(answer.value(QStringLiteral("displayName"))).trimmed();
        if (documentTitle.isEmpty())
            documentTitle = QStringLiteral("Vorlagen-PDF");
        // m_previewing stays set during this wait too, so the page remains locked until the viewer
        // call finishes.
        co_await previewPdfBytes(this, bytes, documentTitle);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        // Set directly, because the refreshState() below shows it together with the released
        // controls.
        m_message = failureText(failure);
    }
    if (!self)
        co_return;
    m_previewing = false;
    refreshState();
}

// Saves first and activates second, as two requests. If the second fails, the saved template
// stays, the page remains open and its id is kept for the next attempt.
QCoro::Task<void> InvoiceTemplateEditorPage::save(bool activate)
{
    QPointer<InvoiceTemplateEditorPage> self(this);
    if (m_saving || m_previewing)
        co_return;
    m_showErrors = true;
    m_message.clear();
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (!companyId) {
        setMessage(kNoCompany);
        co_return;
    }
    // Only a new template counts against the limit; an existing one, or one this page has already
    // saved under an id, can be saved again.
    if (!isEditing() && m_existingTemplateCount >= kMaxCustomInvoiceTemplates) {
        setMessage(
            QStringLiteral("Es sind bereits drei eigene Vorlagen gespeichert. Lösche eine Vorlage oder "
                           "bearbeite eine bestehende."));
        co_return;
    }
    if (const std::optional<QString> error = draftValidationError()) {
        setMessage(*error);
        co_return;
    }
    m_saving = true;
    m_savingActivates = activate;
    refreshState();

    // Locals are filled before the wait: savedTemplateFrom() uses them ahead of the page check,
    // when the fields may already be gone.
    AppController &controller = m_controller;
    const qint64 id = templateId();
    const QString name = m_name->text();
    const QString description = m_description->text();
    const QString jrxml = m_jrxml->toPlainText();
    const QJsonObject body = templateSaveBody(*companyId, name, description, jrxml);
    QJsonObject saved;
    try {
        const QJsonValue answer = co_await saveInvoiceDesignTemplate(controller, id, body);
        saved = savedTemplateFrom(answer, id, name, description, jrxml);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        m_saving = false;
        setMessage(failureText(failure));
        co_return;
    }
    if (!self)
        co_return;
    // Saved: a new template keeps its id, so pressing again updates it instead of
    // creating a second one.
    const qint64 savedId = asInt(saved.value(QStringLiteral("id")), id);
    // Without an id in the answer the earlier one is kept; if there was none, savedId is 0 and the
    // page goes on counting as new.
    if (savedId != 0)
        m_createdId = savedId;
    refreshState();

    if (activate) {
        if (savedId == 0) {
            m_saving = false;
            setMessage(QStringLiteral(
                "Die Vorlage wurde gespeichert, konnte aber nicht aktiviert werden, weil keine "
                "ID zurückkam."));
            co_return;
        }
        try {
            co_await selectCustomInvoiceDesign(controller, *companyId, savedId);
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            if (!self)
                co_return;
            m_saving = false;
            // The template itself is saved; only the switch to it failed.
            setMessage(QStringLiteral("Die Vorlage wurde gespeichert, konnte aber nicht aktiviert werden: ") +
                       failureText(failure));
            co_return;
        }
        // The company data is loaded again after the switch to the saved design. A failure here
        // only warns, since saving and activating have both succeeded, and the page still closes.
        CoreLoadOptions options;
        options.silent = true;
        bool reloaded = true;
        try {
            co_await controller.loadCoreData(options);
        } catch (...) {
            reloaded = false;
        }
        if (!self)
            co_return;
        if (!reloaded)
            snack(
                this,
                QStringLiteral("Die Vorlage ist aktiv, die Unternehmensdaten konnten aber nicht neu geladen "
                               "werden."),
                FeedbackSeverity::warning);
    }
    // Added here for whoever receives the page's result; a plain save puts in false.
    saved.insert(QStringLiteral("_activatedAfterSave"), activate);
    // Released before closing, so the page is usable if there is no navigator to remove it.
    m_saving = false;
    refreshState();
    closeWith(saved);
}

} // namespace torvana
