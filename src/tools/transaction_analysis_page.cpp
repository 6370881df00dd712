/*
 * Loads a George bank export from a file or from typed text, previews it by direction and year,
 * and uploads it for a PDF report. Picked files arrive through applyJsonContent and edits through
 * syncTextFromEditor; both put the text into m_jsonText and hand its reading to applyParse. Long
 * texts and files are parsed on a worker thread, and m_textGeneration tells whether a result still
 * belongs to the current text. State changes end in refresh, which derives the widgets from the
 * members. While m_busy is set, picking, clearing and changing the filters are refused.
 */
#include "tools/transaction_analysis_page.h"

#include "core/app_controller.h"
#include "core/failure_text.h"
#include "core/formatting.h"
#include "documents/document_file_icons.h"
#include "documents/document_files.h"
#include "documents/document_preview_page.h"
#include "documents/pdf_files.h"
#include "kit/accessible_button.h"
#include "kit/adaptive_content_frame.h"
#include "kit/app_segmented.h"
#include "kit/app_text_field.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/feedback.h"
#include "kit/flow_layout.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/live_announcer.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/responsive_editor_action_bar.h"
#include "kit/service_page_controls.h"
#include "kit/sheet_choice_chip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/dialog_result.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "tools/transaction_analysis_api.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Stands in m_sourceName for typed text. refresh compares with it to choose the button labels, and
// generate sends it as the file name.
const QString kManualSourceName = QStringLiteral("Manuelle Eingabe");
// From this grid width on the cards stand side by side. At 920 the fixed analysis card of 420 and
// the spacing of 16 leave 484 for the upload card.
constexpr int kTransactionWideGrid = 920;
constexpr int kTransactionAnalysisWidth = 420;
constexpr int kTransactionProgressMs = 1200;

// refresh indexes this list with m_progressStep, so its length must match the 4 in the timer's
// modulo and in the "Schritt %1 von 4" text. The steps advance by time and not by reports from the
// server.
const QStringList &transactionProgressLabels()
{
    static const QStringList labels{
        QStringLiteral("JSON wird geprüft"), QStringLiteral("Transaktionen werden gelesen"),
        QStringLiteral("Jasper Report wird gefüllt"), QStringLiteral("PDF-Vorschau wird vorbereitet")};
    return labels;
}

// Returns a reference to a function-local static, so the same function serves for reading and for
// replacing the chooser. An empty chooser means the real dialog is used.
TransactionFileChooser &transactionFileChooserOverride()
{
    static TransactionFileChooser chooser;
    return chooser;
}

QCoro::Task<std::optional<QString>> chooseTransactionFileWithDialog(QWidget *context)
{
    QCoro::Task<std::optional<QString>> choosing = chooseExistingFile(
        context, QStringLiteral("George-Export wählen"),
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
        QStringLiteral("transaction-file-dialog"), QStringLiteral("JSON-Dateien (*.json)"));
    co_return co_await std::move(choosing);
}

QCoro::Task<std::optional<QString>> chooseTransactionFile(QWidget *context)
{
    // The chooser is copied into the coroutine, so replacing the override during the wait does not
    // pull away the one being awaited.
    if (TransactionFileChooser chooser = transactionFileChooserOverride())
        co_return co_await chooser(context);
    co_return co_await chooseTransactionFileWithDialog(context);
}

// Readers still running when the application ends are waited for before it tears down.
QList<QPointer<QThread>> &transactionReaders()
{
    static QList<QPointer<QThread>> readers;
    return readers;
}

void waitForTransactionReaders()
{
    QList<QPointer<QThread>> running;
    // Swapping empties the shared list before the waiting starts, and the loop then runs over a
    // list of its own.
    running.swap(transactionReaders());
    for (const QPointer<QThread> &reader : running) {
        // The pointer is null for a thread that has finished and already been deleted; there is
        // nothing left to wait for.
        if (reader)
            reader->wait();
    }
}

// Runs `work` on a thread of its own and `done` on the page's thread once it has finished,
// only while `context` lives. The thread owns what it reads and writes.
void runTransactionReader(QObject *context, std::function<void()> work, std::function<void()> done)
{
    // A static initializer runs once per process, so the waiting routine is registered with the
    // first reader and not again with later ones.
    static const bool registered = [] {
        qAddPostRoutine(waitForTransactionReaders);
        return true;
    }();
    Q_UNUSED(registered);
    QThread *reader = QThread::create(std::move(work));
    // With the context as receiver, Qt queues the call to the context's thread and drops it if the
    // context is destroyed first. Both connections are made before start, so even a very short run
    // cannot finish unnoticed.
    QObject::connect(reader, &QThread::finished, context, std::move(done));
    QObject::connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    // Deleted threads leave null pointers behind; removing them here keeps the list from growing
    // with every read.
    transactionReaders().removeAll(QPointer<QThread>());
    transactionReaders().append(reader);
    reader->start();
}

// Has three outcomes: parsed is set for a readable export, error for a format error, and neither
// for a blank text. The size is filled in all three cases.
struct TransactionParse
{
    std::optional<GeorgeExport> parsed;
    QString error;
    qint64 utf8Size = 0;
};

// A blank text is no export and no error; a format error gives its text.
TransactionParse parseTransactionText(const QString &text)
{
    TransactionParse result;
    // Converted before the blank check, so that a text of mere spaces also reports its size in
    // bytes.
    const QByteArray bytes = text.toUtf8();
    result.utf8Size = bytes.size();
    if (text.trimmed().isEmpty())
        return result;
    try {
        result.parsed = parseGeorgeExport(bytes);
    } catch (const BankExportFormatError &error) {
        result.error = error.message();
    }
    return result;
}

// What the document holds as plain text: paragraph and line separators read as line
// breaks, non-breaking spaces as spaces, as QTextDocument::toPlainText gives them.
void normalizeTransactionEditorText(QString &text)
{
    // Each character is replaced by exactly one other, so the length stays the same.
    // syncTextFromEditor needs that, because it uses document positions as indexes into
    // m_jsonText.
    for (QChar &ch : text) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            ch = u'\n';
        else if (ch == QChar::Nbsp)
            ch = u' ';
    }
}

QMargins transactionPagePadding(AppViewportClass viewport)
{
    // The two narrow classes share fixed margins with a deeper bottom edge; the wider ones take
    // the common adaptive padding.
    if (viewport == AppViewportClass::compact || viewport == AppViewportClass::mobile)
        return {16, 16, 16, 24};
    return adaptivePagePadding(viewport);
}

// The box of a chosen file, tinted like a field.
class TransactionFileBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(colors::fieldBorder, 1));
        painter.setBrush(colors::tile);
        // The pen is centred on the outline, so an inset of half a pixel lets the 1-pixel border
        // fill whole pixels and keeps it inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

QPushButton *transactionOutlinedButton(const QString &label, const QString &key, QWidget *parent)
{
    QPushButton *button = createButton(label, ButtonVariant::outlined, std::nullopt, parent);
    button->setObjectName(key);
    return button;
}

// Called twice, for the analysis card and for the bottom bar. Both buttons carry the same object
// name, and arrangeForWidth shows one of them at a time.
QPushButton *transactionGenerateButton(QWidget *parent)
{
    QPushButton *button =
        createButton(QStringLiteral("PDF erstellen"), ButtonVariant::filled, std::nullopt, parent);
    button->setObjectName(QStringLiteral("transaction-generate"));
    button->setIcon(kitIcon(Icon(DocumentFileIcon::pdf), colors::white));
    return button;
}

} // namespace

// Passing an empty chooser brings the file dialog back.
void setTransactionFileChooserForTesting(TransactionFileChooser chooser)
{
    transactionFileChooserOverride() = std::move(chooser);
}

TransactionAnalysisPage::TransactionAnalysisPage(AppController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("transaction-analysis-page"));
    setAccessibleName(QStringLiteral("Transaktionsanalyse"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    PageTopBar *bar = serviceAppBar(QStringLiteral("Transaktionsanalyse"),
                                    QStringLiteral("George-Export als PDF auswerten"), this);
    m_backButton = bar->addBackButton(this);
    column->addWidget(bar);

    auto *scroll = new PageScrollArea(nullptr, &transactionPagePadding);
    scroll->setObjectName(QStringLiteral("transaction-scroll"));
    QVBoxLayout *content = scroll->contentLayout();
    content->setSpacing(16);

    auto *grid = new QWidget(scroll->content());
    grid->setObjectName(QStringLiteral("transaction-workflow"));
    // A QBoxLayout and not a fixed column, because arrangeForWidth switches its direction between
    // stacked and side by side.
    m_grid = new QBoxLayout(QBoxLayout::TopToBottom, grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(16);
    buildUploadCard();
    buildAnalysisCard();
    // The stretch of 1 gives spare room to the upload card, while the analysis card with 0 keeps
    // to its own size.
    m_grid->addWidget(m_uploadCard, 1);
    m_grid->addWidget(m_analysisCard, 0);
    content->addWidget(grid);
    // The arrangement depends on the widths of the grid and the upload card, which can change
    // without a new window class, so both report their resizes to eventFilter.
    grid->installEventFilter(this);
    m_uploadCard->installEventFilter(this);

    auto *info = new ServiceNote(
        QStringLiteral(
            "Deine Datei wird an den Torvana-Server gesendet und dort für die Auswertung verarbeitet."),
        ServiceNoteTone::info, QString(), nullptr, QStringLiteral("transaction-info"), scroll->content());
    content->addWidget(info);
    buildEditorCard(content);
    content->addStretch(1);

    column->addWidget(new AdaptiveContentFrame(scroll, 1180, this), 1);

    m_barGenerateButton = transactionGenerateButton(nullptr);
    m_barGenerateBusy = new ButtonBusyState(m_barGenerateButton);
    // Both generate buttons lead to the same method, which refuses a second start while one is
    // running.
    connect(m_barGenerateButton, &QPushButton::clicked, this, [this] { generate(); });
    m_bottomBar = new ResponsiveEditorActionBar(m_barGenerateButton, nullptr, QString(), QString(), this);
    m_bottomBar->setObjectName(QStringLiteral("transaction-bottom-bar"));
    column->addWidget(m_bottomBar);

    m_announcer = new LiveAnnouncer(this);

    m_progressTimer = nullptr;
    m_readPause = new QTimer(this);
    // Single-shot and restarted by each edit of a long text, so a burst of typing leads to one
    // read after the last keystroke.
    m_readPause->setSingleShot(true);
    m_readPause->setInterval(kTransactionParsePauseMs);
    connect(m_readPause, &QTimer::timeout, this, [this] { startBackgroundRead(); });

    m_viewport = new ViewportTracker(this, [this] { arrangeForWidth(); });
    // refresh touches widgets of all three build methods, the announcer and both generate buttons,
    // so it can run only after all of them exist.
    refresh();
    arrangeForWidth();
}

TransactionAnalysisPage::~TransactionAnalysisPage()
{
    // A background read or an upload still running finds the page gone and changes nothing.
    if (m_progressTimer)
        m_progressTimer->stop();
}

// --- Building ---

void TransactionAnalysisPage::buildUploadCard()
{
    auto *card = new ServiceCard;
    card->setObjectName(QStringLiteral("transaction-upload-card"));
    m_uploadCard = card;
    QVBoxLayout *column = card->column();
    column->addWidget(new ServiceStepHeader(1, QStringLiteral("George-Export wählen"),
                                            QStringLiteral("JSON-Datei aus George, höchstens 25 MB."), card));

    m_fileBox = new TransactionFileBox(card);
    m_fileBox->setObjectName(QStringLiteral("transaction-file-box"));
    auto *box = new QVBoxLayout(m_fileBox);
    box->setContentsMargins(14, 12, 14, 12);
    box->setSpacing(4);
    m_fileName = new TextLabel(QString(), m_fileBox);
    m_fileName->setObjectName(QStringLiteral("transaction-file-name"));
    m_fileName->setTextFont(15, 700);
    m_fileName->setTextColor(colors::ink);
    box->addWidget(m_fileName);
    m_fileStatus = new TextLabel(QString(), m_fileBox);
    m_fileStatus->setObjectName(QStringLiteral("transaction-file-status"));
    m_fileStatus->setTextFont(13, 600);
    column->addWidget(m_fileBox);

    // The details line of a file and the text without one are the same label.
    m_fileDetails = new TextLabel(QString(), card);
    m_fileDetails->setObjectName(QStringLiteral("transaction-file-details"));
    m_fileDetails->setTextFont(13, 400);
    m_fileDetails->setTextColor(colors::muted);
    column->addWidget(m_fileDetails);

    m_pickButton = transactionOutlinedButton(QStringLiteral("JSON-Datei auswählen"),
                                             QStringLiteral("transaction-pick"), card);
    m_pickButton->setIcon(kitIcon(Icon(IconKind::add), colors::primary));
    connect(m_pickButton, &QPushButton::clicked, this, [this] { pickJson(); });
    column->addWidget(m_pickButton, 0, Qt::AlignLeft);

    m_fileActions = new QWidget(card);
    // The direction is switched by arrangeForWidth when the card is too narrow for two buttons in
    // a row.
    m_fileActionsLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_fileActions);
    m_fileActionsLayout->setContentsMargins(0, 0, 0, 0);
    m_fileActionsLayout->setSpacing(8);
    m_replaceButton = transactionOutlinedButton(QStringLiteral("Datei ersetzen"),
                                                QStringLiteral("transaction-replace"), m_fileActions);
    m_clearButton = transactionOutlinedButton(QStringLiteral("Datei entfernen"),
                                              QStringLiteral("transaction-clear"), m_fileActions);
    m_fileActionsLayout->addWidget(m_replaceButton, 1);
    m_fileActionsLayout->addWidget(m_clearButton, 1);
    connect(m_replaceButton, &QPushButton::clicked, this, [this] { pickJson(); });
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clearJson(); });
    column->addWidget(m_fileActions);

    // The file box holds name, details and status in this order.
    box->addWidget(m_fileStatus);
}

void TransactionAnalysisPage::buildAnalysisCard()
{
    auto *card = new ServiceCard;
    card->setObjectName(QStringLiteral("transaction-analysis-card"));
    m_analysisCard = card;
    QVBoxLayout *column = card->column();
    column->addWidget(new ServiceStepHeader(2, QStringLiteral("Auswertung einstellen"),
                                            QStringLiteral("Richtung und Jahr für das PDF."), card));

    const AppSegmented::Options directions{{kTransactionIncoming, QStringLiteral("Einnahmen")},
                                           {kTransactionOutgoing, QStringLiteral("Ausgaben")}};
    // The callback can be refused by setDirection, which then sets the control back to the
    // direction in force.
    m_directionControl = new AppSegmented(
        directions, m_direction, [this](const QVariant &value) { setDirection(value.toString()); },
        QStringLiteral("Richtung"), card);
    m_directionControl->setObjectName(QStringLiteral("transaction-direction"));
    column->addWidget(m_directionControl);

    column->addWidget(new ServiceFieldLabel(QStringLiteral("Jahr"), card));
    m_yearChips = new QWidget(card);
    m_yearChips->setObjectName(QStringLiteral("transaction-years"));
    m_yearChips->setAccessibleName(QStringLiteral("Jahr"));
    m_yearLayout = new FlowLayout(8, 8, m_yearChips);
    column->addWidget(m_yearChips);

    m_yearHint =
        new TextLabel(QStringLiteral("In der Datei wurde kein filterbares Buchungsjahr erkannt."), card);
    m_yearHint->setObjectName(QStringLiteral("transaction-summary-hint"));
    m_yearHint->setTextFont(13, 400);
    m_yearHint->setTextColor(colors::muted);
    column->addWidget(m_yearHint);

    // Shares its place with the progress card below: refresh shows this box while idle and the
    // other while a PDF is being created.
    m_previewBox = new TransactionFileBox(card);
    m_previewBox->setObjectName(QStringLiteral("transaction-preview"));
    m_previewBox->setAccessibleName(QStringLiteral("Vorschau"));
    auto *preview = new QVBoxLayout(m_previewBox);
    preview->setContentsMargins(14, 12, 14, 12);
    preview->setSpacing(4);
    auto *previewTitle = new TextLabel(QStringLiteral("Vorschau"), m_previewBox);
    previewTitle->setTextFont(12, 700);
    previewTitle->setTextColor(colors::muted);
    setHeadingRole(previewTitle);
    preview->addWidget(previewTitle);
    m_summaryLine = new TextLabel(QString(), m_previewBox);
    m_summaryLine->setObjectName(QStringLiteral("transaction-summary"));
    preview->addWidget(m_summaryLine);
    m_periodLine = new TextLabel(QString(), m_previewBox);
    m_periodLine->setObjectName(QStringLiteral("transaction-period"));
    m_periodLine->setTextFont(13, 400);
    m_periodLine->setTextColor(colors::muted);
    preview->addWidget(m_periodLine);
    column->addWidget(m_previewBox);

    m_progressCard = new TransactionFileBox(card);
    m_progressCard->setObjectName(QStringLiteral("transaction-progress"));
    auto *progress = new QVBoxLayout(m_progressCard);
    progress->setContentsMargins(14, 12, 14, 12);
    progress->setSpacing(8);
    m_progressName = new TextLabel(QString(), m_progressCard);
    m_progressName->setTextFont(14, 700);
    m_progressName->setWrapping(false);
    progress->addWidget(m_progressName);
    m_progressBar = new QProgressBar(m_progressCard);
    // A range from 0 to 0 is Qt's busy display, since no real percentage is known during the
    // upload.
    m_progressBar->setRange(0, 0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(6);
    progress->addWidget(m_progressBar);
    m_progressLine = new TextLabel(QString(), m_progressCard);
    m_progressLine->setObjectName(QStringLiteral("transaction-progress-step"));
    m_progressLine->setTextFont(13, 400);
    m_progressLine->setTextColor(colors::muted);
    progress->addWidget(m_progressLine);
    column->addWidget(m_progressCard);

    // Filled by refreshNotes, which puts the message first and the note about a finished PDF after
    // it.
    m_notesSlot = new QVBoxLayout;
    m_notesSlot->setContentsMargins(0, 0, 0, 0);
    m_notesSlot->setSpacing(12);
    column->addLayout(m_notesSlot);

    m_generateButton = transactionGenerateButton(card);
    m_generateBusy = new ButtonBusyState(m_generateButton);
    connect(m_generateButton, &QPushButton::clicked, this, [this] { generate(); });
    column->addWidget(m_generateButton);
}

void TransactionAnalysisPage::buildEditorCard(QVBoxLayout *content)
{
    m_editorCard = new Card;
    m_editorCard->setObjectName(QStringLiteral("transaction-editor-card"));
    auto *column = new QVBoxLayout(m_editorCard);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *toggle = new Card(m_editorCard);
    toggle->setObjectName(QStringLiteral("transaction-json-toggle"));
    toggle->setBorder(QColor());
    toggle->setElevated(false);
    toggle->setFill(Qt::transparent);
    toggle->setMinimumHeight(64);
    toggle->setOnTap([this] { setEditorExpanded(!m_editorExpanded); });
    m_editorToggle = toggle;
    auto *row = new QHBoxLayout(toggle);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new TextLabel(QStringLiteral("JSON-Inhalt manuell einfügen"), toggle);
    title->setTextFont(15, 700);
    title->setTextColor(colors::ink);
    auto *subtitle = new TextLabel(QStringLiteral("Inhalt einfügen, prüfen oder bearbeiten"), toggle);
    subtitle->setTextFont(13, 400);
    subtitle->setTextColor(colors::muted);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    m_editorChevron = new IconView(Icon(IconKind::chevronDown), 22, colors::muted, toggle);
    row->addWidget(m_editorChevron, 0, Qt::AlignVCenter);
    column->addWidget(toggle);

    AppTextFieldOptions options;
    options.label = QStringLiteral("George-JSON");
    options.maxLines = 12;
    options.keyboardType = FieldKeyboardType::multiline;
    options.capitalization = FieldCapitalization::none;
    options.key = QStringLiteral("transaction-json");
    m_editor = new AppTextField(options, m_editorCard);
    m_editor->setObjectName(QStringLiteral("transaction-json"));
    m_editor->setContentsMargins(16, 0, 16, 8);
    m_editor->textEdit()->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Every edit lands in the text holder as it happens, without copying the whole text.
    connect(m_editor->textEdit()->document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { syncTextFromEditor(position, removed, added); });
    // Starts folded. Text loaded meanwhile is not copied into the editor until setEditorExpanded
    // opens it.
    m_editor->setVisible(false);
    column->addWidget(m_editor);
    content->addWidget(m_editorCard);
}

// --- State changes ---

std::optional<TransactionAnalysisSummary> TransactionAnalysisPage::summary() const
{
    if (!m_export)
        return std::nullopt;
    // Computed anew from the parsed export at each call, so changing the direction or the year
    // needs no second parse.
    return summarizeGeorgeExport(*m_export, m_direction, m_yearFilter);
}

// Decides whether the generate buttons are enabled. Besides a finished read it asks for at least
// one transaction in the chosen direction and year, so an empty selection leaves them disabled.
bool TransactionAnalysisPage::canGenerate() const
{
    if (m_busy || !m_export || isReading())
        return false;
    const std::optional<TransactionAnalysisSummary> preview = summary();
    return preview && preview->count > 0;
}

void TransactionAnalysisPage::setEditorExpanded(bool expanded)
{
    if (m_editorExpanded == expanded)
        return;
    m_editorExpanded = expanded;
    // applyJsonContent leaves a folded editor untouched and marks it stale, so the cost of filling
    // it with a large text is paid at the first opening and not at all if it stays folded.
    if (expanded && m_editorStale) {
        // Without this flag the setText below would come back through syncTextFromEditor as an
        // edit, which would rename the source to manual input and drop the finished PDF.
        m_settingEditor = true;
        m_editor->setText(m_jsonText);
        // Puts the cursor at the beginning, so the start of the JSON is in view.
        m_editor->textEdit()->moveCursor(QTextCursor::Start);
        m_settingEditor = false;
        m_editorStale = false;
    }
    m_editor->setVisible(expanded);
    m_editorChevron->setIcon(Icon(expanded ? IconKind::chevronUp : IconKind::chevronDown));
    m_editorToggle->setAccessibleDescription(expanded ? QStringLiteral("ausgeklappt")
                                                      : QStringLiteral("eingeklappt"));
    if (expanded)
        m_editor->textEdit()->setFocus(Qt::OtherFocusReason);
}

// Keeps m_jsonText equal to the document. Short texts are copied whole; in long ones only the
// changed range is replaced. Typing three characters at position 500 arrives as position 500,
// removed 0, added 3: nothing is cut, and the document's characters from 500 up to 503 are
// inserted at index 500.
void TransactionAnalysisPage::syncTextFromEditor(int position, int removed, int added)
{
    if (m_settingEditor)
        return;

    QTextDocument *document = m_editor->textEdit()->document();
    const qsizetype length = document->characterCount() - 1; // without the closing separator
    // Patching works only if the held text matched the document before the edit. A stale editor
    // breaks that, so the whole text is taken over instead, as it is when either side is short
    // enough to copy cheaply.
    if (length <= kTransactionInlineParseChars || m_jsonText.size() <= kTransactionInlineParseChars ||
        m_editorStale) {
        m_jsonText = document->toPlainText();
    } else {
        // The document counts the closing paragraph separator in a change of all its text.
        const qsizetype at = std::clamp<qsizetype>(position, 0, m_jsonText.size());
        // Clamped to what is left behind the start, so a removed count that includes the closing
        // separator does not reach past the end of the text.
        const qsizetype cut = std::clamp<qsizetype>(removed, 0, m_jsonText.size() - at);
        QString inserted;
        // Capped at the length without the closing separator, which a cursor could not select as
        // text.
        const qsizetype end = std::min<qsizetype>(qsizetype(position) + added, length);
        if (end > position) {
            QTextCursor cursor(document);
            // The first call places the anchor and the second drags the selection to the end, so
            // just the inserted part is copied out of the document.
            cursor.setPosition(position);
            cursor.setPosition(int(end), QTextCursor::KeepAnchor);
            // selectedText gives paragraph breaks as Unicode separators and not as line feeds;
            // stored like that, the patched text would differ from what toPlainText returns.
            inserted = cursor.selectedText();
            normalizeTransactionEditorText(inserted);
        }
        m_jsonText.replace(at, cut, inserted);
    }
    // After either branch the document and m_jsonText hold the same text again, so the next edit
    // may be patched.
    m_editorStale = false;
    handleManualJsonChanged();
}

void TransactionAnalysisPage::handleManualJsonChanged()
{
    // Marks results of reads already under way as outdated: their callbacks compare this number
    // and discard what they read from the older text.
    ++m_textGeneration;
    m_sourceName = QStringView(m_jsonText).trimmed().isEmpty() ? QString() : kManualSourceName;
    // The PDF was made from the previous text and must not be offered for the new one.
    m_pdfBytes.clear();
    if (m_jsonText.size() <= kTransactionInlineParseChars) {
        // A short text is parsed here at once, so a read still waiting for the typing pause is
        // called off.
        m_readPause->stop();
        m_readPending = false;
        const TransactionParse result = parseTransactionText(m_jsonText);
        applyParse(result.parsed, result.error, result.utf8Size);
        return;
    }
    // A long text: read once typing pauses; until then no export is shown for it.
    m_export.reset();
    m_readPending = true;
    m_readPause->start();
    refresh();
}

// The common end of file reads, background reads and short edits. An empty error clears the
// earlier message; a blank text arrives with neither export nor error and so shows no failure.
void TransactionAnalysisPage::applyParse(const std::optional<GeorgeExport> &parsed, const QString &error,
                                         qint64 utf8Size)
{
    m_sourceSize = utf8Size;
    m_export = parsed;
    // Must follow the assignment above, because the filter is checked against the years of the new
    // export.
    keepYearIfListed();
    m_pdfBytes.clear();
    m_message = error;
    m_messageIsError = !error.isEmpty();
    refresh();
}

// A filter of "2023" is dropped when the new export lists only 2024 and 2025, and all years are
// shown again. Having no export drops it too, so a format error in the text also resets the
// choice.
void TransactionAnalysisPage::keepYearIfListed()
{
    if (m_yearFilter.isEmpty())
        return;
    if (!m_export || !m_export->years.contains(m_yearFilter.toInt()))
        m_yearFilter.clear();
}

// Reads the long typed text on a worker. The pending flag says a read is wanted and the running
// flag that a worker is busy; an edit during a run sets pending again, and the end of the run
// decides what follows.
void TransactionAnalysisPage::startBackgroundRead()
{
    if (!m_readPending)
        return;
    if (m_readRunning)
        return; // the running read starts the next when it ends
    m_readPending = false;
    m_readRunning = true;
    // Captured on the page's thread before the worker starts, as the mark of the text being read.
    const quint64 generation = m_textGeneration;
    // Copying a QString shares its buffer, so handing over even a large text is cheap. Worker and
    // page communicate through these two holders alone, and the page looks at the outcome after
    // the thread has finished.
    auto input = std::make_shared<QString>(m_jsonText);
    auto outcome = std::make_shared<TransactionParse>();
    QPointer<TransactionAnalysisPage> self(this);
    runTransactionReader(
        this,
        [input, outcome] {
            // Moved out of the holder, so the worker's share of the text is released when the
            // parse ends and not when the callbacks are destroyed.
            const QString text = std::move(*input);
            input->clear();
            *outcome = parseTransactionText(text);
        },
        [self, outcome, generation] {
            if (!self)
                return;
            self->m_readRunning = false;
            // An unchanged generation means no edit, file or clearing came in between, so the
            // result still describes m_jsonText.
            if (generation == self->m_textGeneration) {
                self->applyParse(outcome->parsed, outcome->error, outcome->utf8Size);
            } else if (self->m_readPending && !self->m_readPause->isActive()) {
                // The pause ran out during this read and its timeout was turned away by the
                // running flag. No timer is left to start the next read, so it is started here.
                self->startBackgroundRead();
            } else {
                // Here the pause is still counting down and will start the read itself, or no read
                // is wanted any more; just the display needs updating.
                self->refresh();
            }
        });
}

QCoro::Task<void> TransactionAnalysisPage::pickJson()
{
    if (m_busy)
        co_return;
    // The page can be destroyed while the dialog is open. After the await this pointer is checked
    // before any member is used.
    QPointer<TransactionAnalysisPage> self(this);
    std::optional<QString> path;
    try {
        path = co_await chooseTransactionFile(this);
    } catch (...) {
        if (self)
            snack(self, std::current_exception());
        co_return;
    }
    // A cancelled dialog gives no path and leaves the loaded export as it was.
    if (!self || !path)
        co_return;
    // The size first: a file over the limit is never read.
    const QFileInfo info(*path);
    if (info.size() > kBankExportByteLimit) {
        setMessage(kBankExportTooLargeText);
        co_return;
    }
    // Filled by the worker and read by the callback after the thread has finished, so the two do
    // not touch it at the same time and no lock is needed.
    struct PickedFile
    {
        QString text;
        TransactionParse parse;
        qint64 size = 0;
        QString failure;
    };
    auto picked = std::make_shared<PickedFile>();
    auto filePath = std::make_shared<QString>(*path);
    const QString name = info.fileName();
    m_readPause->stop();
    m_readPending = false;
    // Raising the number outdates earlier reads, and the new value marks this file. Typing while
    // the file is being read raises it again, and the file's content is then discarded in favour
    // of the typed text.
    const quint64 generation = ++m_textGeneration;
    m_readRunning = true;
    refresh();
    runTransactionReader(
        this,
        [picked, filePath] {
            QFile file(*filePath);
            if (!file.open(QIODevice::ReadOnly)) {
                picked->failure = QStringLiteral("Die Datei konnte nicht gelesen werden.");
                return;
            }
            // One byte over the limit tells a file that grew since its size was read.
            const QByteArray bytes = file.read(kBankExportByteLimit + 1);
            picked->size = bytes.size();
            // The text stays empty here; the stored size alone tells the callback that the limit
            // was exceeded.
            if (bytes.size() > kBankExportByteLimit)
                return;
            picked->text = QString::fromUtf8(bytes);
            // Decoding and parsing both happen on the worker, so a large file does not block the
            // window.
            picked->parse = parseTransactionText(picked->text);
        },
        [self, picked, name, generation] {
            if (!self)
                return;
            self->m_readRunning = false;
            if (generation != self->m_textGeneration) {
                self->refresh();
                return;
            }
            if (!picked->failure.isEmpty()) {
                snack(self, picked->failure, FeedbackSeverity::error);
                self->refresh();
                return;
            }
            // Must come before the content is applied, since the text is empty in this case and
            // would replace the loaded one.
            if (picked->size > kBankExportByteLimit) {
                self->setMessage(kBankExportTooLargeText);
                return;
            }
            self->applyJsonContent(picked->text, name, picked->size, picked->parse.parsed,
                                   picked->parse.error);
        });
}

// Takes over a file that has been read and parsed, whether or not it was a readable export: with a
// format error the text is still kept, so it can be corrected in the editor.
void TransactionAnalysisPage::applyJsonContent(const QString &text, const QString &name, qint64 size,
                                               const std::optional<GeorgeExport> &parsed,
                                               const QString &error)
{
    m_jsonText = text;
    if (m_editorExpanded) {
        m_settingEditor = true;
        m_editor->setText(text);
        m_editor->textEdit()->moveCursor(QTextCursor::Start);
        m_settingEditor = false;
        m_editorStale = false;
    } else {
        // The editor now shows older text; setEditorExpanded fills it on opening.
        m_editorStale = true;
    }
    // Set before applyParse, whose refresh already shows the name and decides by it whether there
    // is a source at all.
    m_sourceName = name;
    applyParse(parsed, error, size);
}

void TransactionAnalysisPage::clearJson()
{
    if (m_busy)
        return;
    // Outdates a read still running, which would otherwise bring the removed content back when it
    // ends.
    ++m_textGeneration;
    m_readPause->stop();
    m_readPending = false;
    m_jsonText.clear();
    // Keeps the emptying of the editor from being handled as an edit by the user.
    m_settingEditor = true;
    m_editor->setText(QString());
    m_settingEditor = false;
    m_editorStale = false;
    m_sourceName.clear();
    m_sourceSize = 0;
    m_export.reset();
    m_yearFilter.clear();
    m_pdfBytes.clear();
    m_message.clear();
    m_messageIsError = false;
    refresh();
}

void TransactionAnalysisPage::setDirection(const QString &direction)
{
    if (m_busy || direction == m_direction) {
        // The control may already show the tapped segment, so it is set back to the direction in
        // force when the change is refused.
        m_directionControl->setCurrent(m_direction);
        return;
    }
    m_direction = direction;
    // The finished PDF was made for the other direction, so its download note has to go.
    m_pdfBytes.clear();
    m_message.clear();
    refresh();
}

void TransactionAnalysisPage::selectYear(const QString &year)
{
    if (m_busy || year == m_yearFilter)
        return;
    // An empty text stands for all years, which is how the chip "Alle Jahre" calls this method and
    // how the request leaves out the year.
    m_yearFilter = year;
    m_pdfBytes.clear();
    m_message.clear();
    refresh();
}

// Shows a text as an error; the loaded export and its preview stay in place.
void TransactionAnalysisPage::setMessage(const QString &text)
{
    m_message = text;
    m_messageIsError = true;
    refresh();
}

void TransactionAnalysisPage::startProgress()
{
    if (m_progressTimer) {
        m_progressTimer->stop();
        m_progressTimer->deleteLater();
    }
    // From here until stopProgress the file, the direction and the year are locked.
    m_busy = true;
    m_progressStep = 0;
    m_message.clear();
    m_messageIsError = false;
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kTransactionProgressMs);
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        // Wraps from 3 back to 0, so the labels go round again when the answer takes longer than
        // four steps.
        m_progressStep = (m_progressStep + 1) % 4;
        refresh();
    });
    m_progressTimer->start();
    refresh();
}

void TransactionAnalysisPage::stopProgress()
{
    if (m_progressTimer) {
        m_progressTimer->stop();
        m_progressTimer->deleteLater();
        // Set to null because the timer is only scheduled for deletion; the destructor and the
        // next startProgress test this pointer before using it.
        m_progressTimer = nullptr;
    }
    m_busy = false;
    refresh();
}

// Uploads the current text and shows the returned PDF. Cases that cannot succeed end with a
// message before anything is sent. Once startProgress has run, a PDF, a foreign answer and an
// exception all reach the stopProgress at the end, provided the page still exists.
QCoro::Task<void> TransactionAnalysisPage::generate()
{
    if (m_busy || isReading())
        co_return;
    QPointer<TransactionAnalysisPage> self(this);
    const QString text = m_jsonText.trimmed();
    if (text.isEmpty()) {
        setMessage(QStringLiteral("Bitte zuerst eine George-JSON-Datei auswählen."));
        co_return;
    }
    // The limit is in bytes and not in characters: an umlaut counts as two bytes in UTF-8.
    if (text.toUtf8().size() > kBankExportByteLimit) {
        setMessage(kBankExportTooLargeText);
        co_return;
    }
    // The export shown is the reading of this very text.
    if (!m_export) {
        // Prefers the message already shown, usually the parser's own reason, over the general
        // one.
        setMessage(m_message.isEmpty() ? kBankExportNotJsonText : m_message);
        co_return;
    }
    // Copied before the upload because the editor can still be changed while the answer is
    // awaited. The PDF's name is then built from the choices that were sent, not from those in
    // force later.
    const QString direction = m_direction;
    const QString year = m_yearFilter;
    const QList<int> years = m_export->years;
    const QString fileName =
        m_sourceName.trimmed().isEmpty() ? QStringLiteral("george-transaktionen.json") : m_sourceName;
    startProgress();
    try {
        const QByteArray answer =
            co_await requestTransactionAnalysisPdf(m_controller, text, direction, year, fileName);
        // Closing the page during the upload ends the method here, before any member is written.
        if (!self)
            co_return;
        // A request can succeed and still return something other than a PDF, so the bytes are
        // checked before they are stored or shown.
        if (isPdfBytes(answer)) {
            m_pdfBytes = answer;
            m_pdfFileName = transactionAnalysisPdfFileName(direction, year, years);
            m_message.clear();
            m_messageIsError = false;
            refresh();
            QString title = m_pdfFileName;
            // Drops the last four characters, the length of ".pdf", to get a title without the
            // extension.
            title.chop(4);
            // m_busy stays set until this await is over, so the note with the second download
            // appears with the stopProgress that follows.
            co_await previewPdfBytes(this, answer, title);
        } else {
            m_message = QStringLiteral("Der Server hat keine PDF-Datei zurückgegeben.");
            m_messageIsError = true;
        }
    } catch (...) {
        // The exception may arrive after the page was closed; then there is nowhere left to show
        // it.
        if (self) {
            m_message = userFacingFailureText(std::current_exception(),
                                              QStringLiteral("Die PDF-Datei konnte nicht erstellt werden."));
            m_messageIsError = true;
        }
    }
    if (self)
        stopProgress();
}

QCoro::Task<void> TransactionAnalysisPage::downloadAgain()
{
    if (m_pdfBytes.isEmpty())
        co_return;
    // Local copies, because an edit may clear the members while the file is being opened.
    const QByteArray bytes = m_pdfBytes;
    const QString name = m_pdfFileName;
    co_await openDocumentBytes(this, bytes, name, QStringLiteral("PDF"));
}

// --- Showing the state ---

void TransactionAnalysisPage::refresh()
{
    // Everything below is derived from the members and can be repeated at will, as the progress
    // timer does with each tick. Parts that should not repeat, such as announcements, chips and
    // notes, compare with what was shown last.
    const bool hasSource = !m_sourceName.isEmpty();
    const bool manual = m_sourceName == kManualSourceName;

    m_fileBox->setVisible(hasSource);
    m_fileName->setText(m_sourceName);
    if (!hasSource)
        m_fileDetails->setText(QStringLiteral("Noch keine Datei ausgewählt."));
    else if (m_export)
        m_fileDetails->setText(georgeExportDetails(*m_export, m_sourceSize));
    else
        m_fileDetails->setText(fileSizeLabel(m_sourceSize));
    // Inside the box under the name while there is a file; alone without one.
    auto *cardColumn = static_cast<ServiceCard *>(m_uploadCard)->column();
    auto *boxColumn = static_cast<QVBoxLayout *>(m_fileBox->layout());
    if (hasSource && m_fileDetails->parentWidget() != m_fileBox) {
        cardColumn->removeWidget(m_fileDetails);
        // Index 1 lies between the name and the status, which moves on to 2.
        boxColumn->insertWidget(1, m_fileDetails);
    } else if (!hasSource && m_fileDetails->parentWidget() == m_fileBox) {
        boxColumn->removeWidget(m_fileDetails);
        // Index 2 is behind the step header and the file box, the place buildUploadCard gave the
        // label.
        cardColumn->insertWidget(2, m_fileDetails);
    }
    m_fileDetails->show();
    // A loaded export takes precedence over a message: if a later pick is refused as too large,
    // the former file is still reported as loaded.
    if (m_export) {
        m_fileStatus->setText(QStringLiteral("Datei erfolgreich geladen"));
        m_fileStatus->setTextColor(colors::successInk);
        m_fileStatus->show();
    } else if (m_messageIsError && !isReading()) {
        m_fileStatus->setText(QStringLiteral("Datei konnte nicht ausgewertet werden"));
        m_fileStatus->setTextColor(colors::destructiveRed);
        m_fileStatus->show();
    } else {
        m_fileStatus->hide();
    }
    m_pickButton->setVisible(!hasSource);
    m_pickButton->setEnabled(!m_busy);
    m_fileActions->setVisible(hasSource);
    m_replaceButton->setText(manual ? QStringLiteral("Datei wählen") : QStringLiteral("Datei ersetzen"));
    m_clearButton->setText(manual ? QStringLiteral("Eingabe leeren") : QStringLiteral("Datei entfernen"));
    m_replaceButton->setEnabled(!m_busy);
    m_clearButton->setEnabled(!m_busy);

    m_directionControl->setCurrent(m_direction);
    refreshYears();
    m_yearHint->setVisible(hasSource && m_export && m_export->years.isEmpty());

    // Preview or progress.
    m_previewBox->setVisible(!m_busy);
    m_progressCard->setVisible(m_busy);
    // Has a value exactly when m_export is set, so the branches after the first one below may
    // dereference it.
    const std::optional<TransactionAnalysisSummary> preview = summary();
    QString summaryText;
    QString periodText;
    bool bold = false;
    if (!m_export) {
        summaryText = hasSource && (!m_messageIsError || isReading())
                          ? QStringLiteral("Datei wird gelesen …")
                          : QStringLiteral("Wähle zuerst deinen George-Export aus.");
    } else if (preview->count > 0) {
        summaryText = QString::number(preview->count) + QLatin1Char(' ') +
                      transactionDirectionLabel(m_direction, preview->count != 1) + QStringLiteral(" · ") +
                      transactionSummaryAmount(*preview);
        periodText = preview->period;
        bold = true;
    } else {
        summaryText = QStringLiteral("Keine ") + transactionDirectionLabel(m_direction) + QLatin1Char(' ') +
                      (m_yearFilter.isEmpty() ? QStringLiteral("in dieser Datei")
                                              : QStringLiteral("im Jahr ") + m_yearFilter) +
                      QLatin1Char('.');
    }
    m_summaryLine->setText(summaryText);
    m_summaryLine->setTextFont(bold ? 16 : 14, bold ? 700 : 400);
    m_summaryLine->setTextColor(bold ? colors::ink : colors::muted);
    m_periodLine->setText(periodText);
    m_periodLine->setVisible(!periodText.isEmpty());
    const QString spoken =
        m_busy ? QString() : summaryText + (periodText.isEmpty() ? QString() : ", " + periodText);
    // refresh runs often with unchanged text, so a summary is spoken when it differs from the last
    // one and belongs to a loaded export.
    if (!spoken.isEmpty() && spoken != m_lastAnnounced && m_export) {
        m_lastAnnounced = spoken;
        m_announcer->announce(spoken);
    }

    m_progressName->setText(
        m_sourceName.trimmed().isEmpty() ? QStringLiteral("George-Transaktionsanalyse.pdf") : m_sourceName);
    // The stored step runs from 0 to 3 and is shown from 1 to 4: step 2 reads "Schritt 3 von 4 ·
    // Jasper Report wird gefüllt".
    const QString step = QStringLiteral("Schritt %1 von 4 · %2")
                             .arg(m_progressStep + 1)
                             .arg(transactionProgressLabels().at(m_progressStep));
    // The label serves as memory of the step last spoken, so a refresh for another reason does not
    // announce it again.
    if (m_busy && m_progressLine->text() != step) {
        m_progressLine->setText(step);
        m_announcer->announce(step);
    }

    refreshNotes();

    const bool generateAllowed = canGenerate();
    // Both buttons are kept in the same state, so changing the window width during a run shows the
    // right one.
    for (auto [button, busy] :
         {std::pair{m_generateButton, m_generateBusy}, std::pair{m_barGenerateButton, m_barGenerateBusy}}) {
        button->setText(m_busy ? QStringLiteral("PDF wird erstellt …") : QStringLiteral("PDF erstellen"));
        busy->setBusy(m_busy);
        busy->setAvailable(generateAllowed || m_busy);
        button->setEnabled(generateAllowed && !m_busy);
    }
}

void TransactionAnalysisPage::refreshYears()
{
    const QList<int> years = m_export ? m_export->years : QList<int>();
    // The chips are rebuilt only when the list of years differs; an ordinary refresh keeps the
    // widgets and with them the keyboard focus. The extra flag covers the first call, where an
    // empty list would look unchanged and the chip for all years would be missing.
    if (!m_yearsBuilt || years != m_shownYears) {
        m_yearsBuilt = true;
        m_shownYears = years;
        // takeAt hands the layout item to the caller, so it is deleted here. The widget is not
        // part of it; it is hidden at once and deleted when control returns to the event loop.
        while (QLayoutItem *item = m_yearLayout->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        auto *all = new SheetChoiceChip(
            QStringLiteral("Alle Jahre"), true, [this] { selectYear(QString()); },
            QStringLiteral("Alle Jahre"), true, m_yearChips);
        all->setObjectName(QStringLiteral("transaction-year-all"));
        m_yearLayout->addWidget(all);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        all->show();
        for (int year : years) {
            const QString text = QString::number(year);
            auto *chip = new SheetChoiceChip(
                text, false, [this, text] { selectYear(text); }, QStringLiteral("Jahr ") + text, true,
                m_yearChips);
            chip->setObjectName(QStringLiteral("transaction-year-") + text);
            m_yearLayout->addWidget(chip);
            chip->show();
        }
    }
    for (int i = 0; i < m_yearLayout->count(); ++i) {
        auto *chip = qobject_cast<SheetChoiceChip *>(m_yearLayout->itemAt(i)->widget());
        if (!chip)
            continue;
        // The chip at 0 stands for all years, so the others are shifted by one: with 2023 and 2024
        // the chip at index 2 belongs to m_shownYears.at(1), which is 2024.
        const QString year = i == 0 ? QString() : QString::number(m_shownYears.at(i - 1));
        chip->setChosen(year == m_yearFilter);
    }
}

void TransactionAnalysisPage::refreshNotes()
{
    // Compared by text and tone, so an unchanged note is left standing and not replaced at each
    // progress tick.
    if (m_message != m_shownNoteText || m_messageIsError != m_shownNoteError) {
        if (m_messageNote) {
            m_messageNote->hide();
            m_messageNote->deleteLater();
        }
        m_messageNote = nullptr;
        m_shownNoteText = m_message;
        m_shownNoteError = m_messageIsError;
        if (!m_message.isEmpty()) {
            m_messageNote = new ServiceNote(
                m_message, m_messageIsError ? ServiceNoteTone::error : ServiceNoteTone::success, QString(),
                nullptr, QStringLiteral("transaction-message"), m_analysisCard);
            m_messageNote->setObjectName(QStringLiteral("transaction-message-note"));
            // Inserted at the front, so the message stands above the note about the finished PDF
            // whichever came first.
            m_notesSlot->insertWidget(0, m_messageNote);
            m_messageNote->show();
        }
    }
    // The bytes are stored while the run is still busy, so the note waits for the refresh of
    // stopProgress.
    const bool generated = !m_pdfBytes.isEmpty() && !m_busy;
    // Besides appearing and disappearing, a changed file name also calls for a new note, because
    // the name is part of its text.
    if (generated != m_shownGenerated ||
        (generated && m_generatedNote &&
         m_generatedNote->textLabel()->text() != m_pdfFileName + QStringLiteral(" wurde erstellt."))) {
        if (m_generatedNote) {
            m_generatedNote->hide();
            m_generatedNote->deleteLater();
        }
        m_generatedNote = nullptr;
        m_shownGenerated = generated;
        if (generated) {
            QPushButton *again = createButton(QStringLiteral("Nochmals herunterladen"), ButtonVariant::text,
                                              IconKind::download);
            again->setObjectName(QStringLiteral("transaction-download-again"));
            connect(again, &QPushButton::clicked, this, [this] { downloadAgain(); });
            m_generatedNote =
                new ServiceNote(m_pdfFileName + QStringLiteral(" wurde erstellt."), ServiceNoteTone::success,
                                QString(), again, QStringLiteral("transaction-generated"), m_analysisCard);
            m_generatedNote->setObjectName(QStringLiteral("transaction-generated-note"));
            m_notesSlot->addWidget(m_generatedNote);
            m_generatedNote->show();
        }
    }
}

void TransactionAnalysisPage::showEvent(QShowEvent *event)
{
    // Pushed on its own the page has a way back; as a destination of the home shell it
    // is a main page and the shell's navigation leads elsewhere.
    bool pushed = false;
    // Checked at each showing, since the page's place in the navigator is not known when it is
    // constructed.
    if (Navigator *navigator = Navigator::of(this)) {
        // Counts from 1 because index 0 is the root of the stack; with a depth of 1 the loop does
        // not run and the back button stays hidden.
        for (int index = 1; index < navigator->depth(); ++index)
            pushed = pushed || navigator->pageAt(index) == this;
    }
    m_backButton->setVisible(pushed);
    QWidget::showEvent(event);
}

bool TransactionAnalysisPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        arrangeForWidth();
    // The resize is only observed: the event goes on to the watched widget as usual.
    return QWidget::eventFilter(watched, event);
}

void TransactionAnalysisPage::arrangeForWidth()
{
    // Two separate measures are used: the window class chooses between the card's button and the
    // bottom bar, while the grid's own width decides whether the cards stand side by side.
    const bool narrowWindow = isHandsetLayout(this);
    m_generateButton->setVisible(!narrowWindow);
    m_bottomBar->setVisible(narrowWindow);

    const int gridWidth = m_grid->parentWidget()->width();
    const bool wide = gridWidth >= kTransactionWideGrid;
    const QBoxLayout::Direction direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Changing the layout can resize the watched widgets and lead back here through eventFilter;
    // acting only on a real change of direction lets that come to rest.
    if (m_grid->direction() != direction) {
        m_grid->setDirection(direction);
        // Side by side both cards keep their own heights at the top; stacked, each takes the
        // height its width needs.
        const Qt::Alignment alignment = wide ? Qt::AlignTop : Qt::Alignment();
        m_grid->setAlignment(m_uploadCard, alignment);
        m_grid->setAlignment(m_analysisCard, alignment);
        // The column around the grid keeps the grid's old height for a width until told.
        m_grid->parentWidget()->updateGeometry();
    }
    if (wide) {
        m_analysisCard->setFixedWidth(kTransactionAnalysisWidth);
    } else {
        // setFixedWidth set both the minimum and the maximum, so both have to be released for the
        // stacked card to follow the window again.
        m_analysisCard->setMinimumWidth(0);
        m_analysisCard->setMaximumWidth(QWIDGETSIZE_MAX);
    }

    // Measured on the upload card itself, whose width depends on the arrangement chosen above. The
    // two file buttons share a row from a scaled width of 280 on and are stacked below that.
    const double cardWidth = DisplaySettings::instance().scaledWidth(m_uploadCard->width() - 32);
    const QBoxLayout::Direction actions =
        cardWidth >= 280 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_fileActionsLayout->direction() != actions)
        m_fileActionsLayout->setDirection(actions);
}

} // namespace torvana
