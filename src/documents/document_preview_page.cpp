/*
 * Shows PDF bytes from memory in a page whose body switches between the rendered pages, a busy
 * note and a failure note, and prints or saves those same bytes. The document reads through a
 * buffer over the page's own byte array; its status signal and each rebuild select what the body
 * shows. A resize rebuilds the widgets only when the layout changes between wide and narrow, while
 * buffer, document and the caller's action live on. Printing loads the bytes into a second
 * document, so it does not depend on the view. The last functions open the page through a
 * navigator or in a modal layer.
 */
#include "documents/document_preview_page.h"

#include "core/state_error.h"
#include "documents/document_file_icons.h"
#include "documents/document_files.h"
#include "documents/pdf_files.h"
#include "kit/app_bar_title.h"
#include "kit/busy_indicator.h"
#include "kit/button_style.h"
#include "kit/feedback.h"
#include "kit/icon_view.h"
#include "kit/page_top_bar.h"
#include "kit/responsive_editor_action_bar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "platform/dialog_result.h"
#include "platform/modal_layer.h"
#include "platform/navigator.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Painted behind the page and set on the view, so the surround of the PDF pages has the same shade
// as the page itself.
const QColor kPreviewBackground{0xEE, 0xF2, 0xF8};

[[noreturn]] void failState(const QString &message)
{
    throw StateError(message);
}

// The icon's colour is picked here by variant: white on a filled button, primary on any other.
QPushButton *iconButton(const QString &label, ButtonVariant variant, Icon icon, QWidget *parent)
{
    QPushButton *button = createButton(label, variant, std::nullopt, parent);
    button->setIcon(kitIcon(icon, variant == ButtonVariant::filled ? colors::white : colors::primary));
    button->setIconSize(QSize(18, 18));
    return button;
}

// The centred note shown while the pages render or when they cannot be shown.
QWidget *previewState(const QString &title, const QString &message, bool busy, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(busy ? QStringLiteral("document-preview-busy")
                              : QStringLiteral("document-preview-unavailable"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // This stretch and the one at the end share the spare height and so keep the note in the
    // middle.
    column->addStretch(1);
    if (busy)
        column->addWidget(new BusyIndicator(28, colors::primary, 3, panel), 0, Qt::AlignHCenter);
    else
        column->addWidget(new IconView(DocumentFileIcon::pdf, 36, colors::muted, panel), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto *heading = new TextLabel(title, panel);
    heading->setTextFont(15, 700);
    heading->setTextColor(colors::ink);
    heading->setAlignment(Qt::AlignHCenter);
    heading->setWrapping(true);
    column->addWidget(heading);
    // An empty message, as in the busy note, adds neither a label nor the gap above it.
    if (!message.isEmpty()) {
        column->addSpacing(4);
        auto *text = new TextLabel(message, panel);
        text->setTextFont(13.5, 400);
        text->setTextColor(colors::muted);
        text->setAlignment(Qt::AlignHCenter);
        text->setWrapping(true);
        column->addWidget(text);
    }
    column->addStretch(1);
    return panel;
}

} // namespace

// The buffer takes the address of m_bytes and reads the member itself, not a copy. The member is
// declared before the buffer and so exists by then, and it must not be changed while the document
// is open.
DocumentPreviewPage::DocumentPreviewPage(const QString &title, const QByteArray &bytes,
                                         const QString &subtitle, QWidget *action, QWidget *parent)
    : QWidget(parent), m_title(title), m_subtitle(subtitle), m_bytes(bytes), m_action(action),
      m_buffer(new QBuffer(&m_bytes, this)), m_document(new QPdfDocument(this))
{
    setObjectName(QStringLiteral("document-preview-page"));
    setAccessibleName(title);
    // Adopted at once, so the page owns the action even before build() finds a place for it.
    if (m_action)
        m_action->setParent(this);
    m_buffer->open(QIODevice::ReadOnly);
    // Connected before load() so that no status change is missed. One that arrives during the load
    // finds no body yet and is dropped; build() catches up with the state at its end.
    connect(m_document, &QPdfDocument::statusChanged, this, [this] { showDocumentState(); });
    m_document->load(m_buffer);
    build();
}

// The byte array is a member and is destroyed before QObject deletes the buffer and the document
// as children. Closing here ends the reading while the bytes still exist.
DocumentPreviewPage::~DocumentPreviewPage()
{
    // The document reads from the buffer until it is closed.
    m_document->close();
}

QString DocumentPreviewPage::fileName() const
{
    return pdfFileName(m_title);
}

// Runs from the constructor and on every resize, but does its work only the first time and when
// the layout changes between wide and narrow. Dragging a window across that boundary therefore
// rebuilds once, not on each step.
void DocumentPreviewPage::build()
{
    const bool desktop = torvana::isDesktopLayout(this);
    if (m_built && desktop == m_desktop)
        return;
    m_built = true;
    m_desktop = desktop;
    // Takes the action out of the old content before that is deleted; left inside, it would be
    // destroyed along with the bottom bar.
    if (m_action)
        m_action->setParent(this);
    delete m_content;
    // A widget that has a layout does not accept a second one, so the old one has to go before the
    // new one is made. On the first run both pointers are null and the deletes do nothing.
    delete layout();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The app bar: back, title and the actions that belong up there.
    auto *bar = new QWidget(m_content);
    bar->setObjectName(QStringLiteral("document-preview-bar"));
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, colors::white);
    bar->setPalette(barPalette);
    bar->setFixedHeight(60);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 12, 7);
    barRow->setSpacing(4);
    QToolButton *back =
        createTopBarIconButton(IconKind::arrowBack, QStringLiteral("Zurück"), QStringLiteral("page-back"), bar);
    // The navigator is looked up on the click because previewPdfBytes() constructs the page before
    // it pushes it, so there is none to find while building. Without one the button does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->remove(this);
    });
    barRow->addWidget(back);
    // The subtitle shows in the narrow layout only; the title takes all the width the buttons
    // leave.
    barRow->addWidget(new AppBarTitle(m_title, desktop ? QString() : m_subtitle, bar), 1, Qt::AlignVCenter);
    const auto addBarActions = [this, bar, barRow] {
        QToolButton *printButton = createTopBarIconButton(DocumentFileIcon::print, QStringLiteral("Drucken"),
                                             QStringLiteral("document-preview-print"), bar);
        QToolButton *shareButton = createTopBarIconButton(DocumentFileIcon::share, QStringLiteral("Teilen"),
                                             QStringLiteral("document-preview-share"), bar);
        connect(printButton, &QToolButton::clicked, this, [this] { print(); });
        connect(shareButton, &QToolButton::clicked, this, [this] { share(); });
        barRow->addWidget(printButton);
        barRow->addWidget(shareButton);
    };
    // Wide windows keep print and share with the pages; narrow ones only when the bottom
    // bar is taken by the caller's action.
    if (desktop || m_action)
        addBarActions();
    column->addWidget(bar);

    // The order in which the three widgets are added is fixed: showDocumentState() selects by
    // index, 0 for the pages, 1 for the busy note and 2 for the failure note.
    m_body = new QStackedWidget(m_content);
    m_body->setObjectName(QStringLiteral("document-preview-body"));
    m_view = new QPdfView(m_body);
    m_view->setObjectName(QStringLiteral("document-preview-view"));
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    // A wide window shows whole pages; a narrow one fills its width.
    m_view->setZoomMode(desktop ? QPdfView::ZoomMode::FitInView : QPdfView::ZoomMode::FitToWidth);
    m_view->setPageSpacing(12);
    m_view->setDocumentMargins(QMargins(12, 12, 12, 4));
    m_view->setFrameShape(QFrame::NoFrame);
    // The palette goes to the view and again to its viewport, as a scroll area draws its contents
    // on a widget of its own.
    QPalette viewPalette = m_view->palette();
    viewPalette.setColor(QPalette::Dark, kPreviewBackground);
    viewPalette.setColor(QPalette::Window, kPreviewBackground);
    viewPalette.setColor(QPalette::Base, kPreviewBackground);
    m_view->setPalette(viewPalette);
    m_view->viewport()->setPalette(viewPalette);
    // The view only refers to the document, which belongs to the page. Deleting the view in a
    // rebuild thus keeps the loaded PDF, and the new view needs no second load.
    m_view->setDocument(m_document);
    m_body->addWidget(m_view);
    m_body->addWidget(previewState(QStringLiteral("Vorschau wird erstellt …"), QString(), true, m_body));
    m_body->addWidget(previewState(
        QStringLiteral("Vorschau nicht verfügbar"),
        QStringLiteral(
            "Das PDF kann hier nicht angezeigt werden. Du kannst es trotzdem teilen oder drucken."),
        false, m_body));
    column->addWidget(m_body, 1);

    if (desktop) {
        // Without an action the wide layout has no bottom bar at all, since print and share
        // already sit in the top bar.
        if (m_action) {
            auto *bottom = new QWidget(m_content);
            bottom->setObjectName(QStringLiteral("document-preview-actions"));
            auto *row = new QHBoxLayout(bottom);
            row->setContentsMargins(16, 8, 16, 12);
            row->addWidget(m_action);
            // Changing a widget's parent hides it, so the action has to be shown again after each
            // move.
            m_action->show();
            column->addWidget(bottom);
        }
    } else {
        auto *hint = new TextLabel(QStringLiteral("Zum Vergrößern doppelt tippen."), m_content);
        hint->setObjectName(QStringLiteral("document-preview-hint"));
        hint->setTextFont(13, 400);
        hint->setTextColor(colors::muted);
        hint->setAlignment(Qt::AlignHCenter);
        hint->setContentsMargins(0, 4, 0, 4);
        column->addWidget(hint);
        ResponsiveEditorActionBar *actions = nullptr;
        if (m_action) {
            actions = new ResponsiveEditorActionBar(m_action, nullptr, QString(), QString(), m_content);
            m_action->show();
        } else {
            QPushButton *shareButton = iconButton(QStringLiteral("Teilen"), ButtonVariant::filled,
                                                  DocumentFileIcon::share, m_content);
            shareButton->setObjectName(QStringLiteral("document-preview-share"));
            QPushButton *printButton = iconButton(QStringLiteral("Drucken"), ButtonVariant::outlined,
                                                  DocumentFileIcon::print, m_content);
            printButton->setObjectName(QStringLiteral("document-preview-print"));
            connect(shareButton, &QPushButton::clicked, this, [this] { share(); });
            connect(printButton, &QPushButton::clicked, this, [this] { print(); });
            actions =
                new ResponsiveEditorActionBar(shareButton, printButton, QString(), QString(), m_content);
        }
        actions->setObjectName(QStringLiteral("document-preview-actions"));
        column->addWidget(actions);
    }
    // In a rebuild the page is already visible, and a child created at that point stays hidden
    // until it is shown.
    m_content->show();
    // The document may have become ready or failed before this body existed, and a new stack
    // starts at its first widget, so the state is applied here without waiting for a signal.
    showDocumentState();
}

void DocumentPreviewPage::showDocumentState()
{
    // The status can change from within load() in the constructor, before the stack is made.
    if (!m_body)
        return;
    switch (m_document->status()) {
    case QPdfDocument::Status::Ready:
        m_body->setCurrentIndex(0);
        break;
    case QPdfDocument::Status::Error:
        m_body->setCurrentIndex(2);
        break;
    default:
        // Statuses other than ready and error, such as null and loading, count as still busy.
        m_body->setCurrentIndex(1);
        break;
    }
}

void DocumentPreviewPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    build();
}

void DocumentPreviewPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kPreviewBackground);
}

// The page can be deleted while the dialog is open, and the coroutine still resumes afterwards.
// From the await on, the page is therefore reached only through the guarded pointer, which is null
// by then.
QCoro::Task<void> DocumentPreviewPage::print()
{
    QPointer<DocumentPreviewPage> self(this);
    // Held by this coroutine and by the empty lambda connected below, whose capture keeps the
    // printer alive for the dialog even if the coroutine ends first.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(m_title);
    // The pages are printed at their own size from corner to corner; A4 is what the dialog shows first.
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                       QPageLayout::Millimeter));
    auto *dialog = new QPrintDialog(printer.get(), this);
    dialog->setObjectName(QStringLiteral("document-preview-print-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    // The dialog points at the printer until it is gone.
    connect(dialog, &QObject::destroyed, dialog, [printer] {});
    const std::optional<int> result = co_await showDialog(dialog);
    // An empty result differs from Accepted just as a rejection does, so both end here without
    // printing.
    if (!self || result != QDialog::Accepted)
        co_return;
    try {
        // Replaces the page layout left by the dialog with the size of the PDF's own pages.
        printPdfBytes(self->m_bytes, *printer);
    } catch (const std::exception &error) {
        if (self && self->isVisible())
            snack(self, error, QStringLiteral("Drucken ist nicht möglich."));
    }
}

QCoro::Task<void> DocumentPreviewPage::share()
{
    QPointer<DocumentPreviewPage> self(this);
    auto *dialog = new QFileDialog(this, QStringLiteral("PDF speichern"), documentFilesFolder());
    dialog->setObjectName(QStringLiteral("document-preview-share-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    QDir().mkpath(documentFilesFolder());
    dialog->selectFile(fileName());
    QStringList chosen;
    // The dialog deletes itself on closing, so the selection is copied at the moment of acceptance
    // and not read from the dialog after the await.
    connect(dialog, &QFileDialog::accepted, dialog, [dialog, &chosen] { chosen = dialog->selectedFiles(); });
    const std::optional<int> result = co_await showDialog(dialog);
    if (!self || result != QDialog::Accepted || chosen.isEmpty())
        co_return;
    QString path = chosen.first();
    // The dialog adds its default suffix only to names without a dot. A typed "Angebot.v2" arrives
    // unchanged and becomes "Angebot.v2.pdf" here, while "Angebot.PDF" is kept.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // A QSaveFile writes to a temporary file and replaces the target only in commit(). If opening,
    // a full write or the commit fails, the chain stops, an existing file keeps its old content
    // and the error below is shown.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(self->m_bytes) == self->m_bytes.size() &&
        file.commit()) {
        snack(self, QStringLiteral("PDF gespeichert."), FeedbackSeverity::success);
        co_return;
    }
    if (self->isVisible())
        snack(self, QString(), FeedbackSeverity::error, QStringLiteral("Teilen ist nicht möglich."));
}

// A point is 1/72 inch, so A4 with 595 x 842 points at 300 dpi gives 2479 x 3508 pixels. At 1200
// dpi the cap of 600 applies and it gives 4958 x 7017. A resolution of zero or less counts as 1,
// and neither side of the result falls below one pixel.
QSize printImageSize(const QSizeF &points, int printerDpi)
{
    // Finer than a printer's own dots adds nothing but memory (an A4 page at 1200 dpi
    // is over half a gigabyte as an image).
    constexpr int kMostDotsPerInch = 600;
    const double dotsPerPoint = qBound(1, printerDpi, kMostDotsPerInch) / 72.0;
    return (points * dotsPerPoint).toSize().expandedTo(QSize(1, 1));
}

namespace {

// The PDF page's own size from corner to corner: the PDF carries its own margins.
QPageLayout pdfPageLayout(const QSizeF &points)
{
    // The size is given in portrait and the orientation turns it: 842 x 595 points becomes a 595 x
    // 842 page laid out as landscape. A square page counts as portrait.
    const bool landscape = points.width() > points.height();
    const QSizeF portrait = landscape ? points.transposed() : points;
    return QPageLayout(QPageSize(portrait, QPageSize::Point),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

} // namespace

void printPdfBytes(const QByteArray &bytes, QPrinter &printer)
{
    // QBuffer needs a pointer to a modifiable array. The copy shares its data with the argument,
    // and as it is declared before buffer and document it is destroyed after both.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // The status is read straight after load(), without waiting for a signal, so anything but
    // ready counts as a failure. The page count guarantees that page 0 exists for the layout
    // below.
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        failState(QStringLiteral("Das PDF kann nicht gelesen werden."));
    printer.setFullPage(true);
    // Has to precede begin(), which starts the first sheet with the layout set at that time.
    printer.setPageLayout(pdfPageLayout(document.pagePointSize(0)));
    QPainter painter;
    if (!painter.begin(&printer))
        failState(QStringLiteral("Der Drucker konnte nicht gestartet werden."));
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        // The first sheet was started by begin(). For later ones the layout is changed before
        // newPage(), so that the new sheet can take it.
        if (page > 0) {
            // A printer that cannot change the paper while printing keeps the first size.
            printer.setPageLayout(pdfPageLayout(points));
            printer.newPage();
        }
        // Read back from the printer and not worked out from the points, because the paper may
        // differ from the size asked for.
        const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
        // With the same rectangle as viewport and window, one painter unit is one printer dot and
        // the whole sheet can be drawn on. Repeated for each page, since the paper can change.
        painter.resetTransform();
        painter.setViewport(paper);
        painter.setWindow(paper);
        // Becomes the largest size with the page's proportions that fits the paper. A landscape A4
        // page of 7017 x 4958 dots on paper kept at 4958 x 7017 shrinks to 4958 x 3503.
        QSize place = printImageSize(points, printer.resolution());
        place.scale(paper.size(), Qt::KeepAspectRatio);
        // Above 600 dpi the image has fewer pixels than the sheet has dots, and drawImage()
        // stretches it to the target size.
        const QImage image = document.render(page, printImageSize(points, printer.resolution()));
        painter.drawImage(QRect(paper.topLeft(), place), image);
    }
    painter.end();
    document.close();
}

// Bytes and title are taken by value because the coroutine is suspended while the preview is open,
// when references to the caller's arguments could already be dangling.
QCoro::Task<void> previewPdfBytes(QWidget *context, QByteArray bytes, QString title)
{
    // Without a context or a navigator the task completes at once and nothing is shown.
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    co_await navigator->push(new DocumentPreviewPage(title, bytes));
}

void showPdfPreviewAbove(QWidget *context, const QByteArray &bytes, const QString &title,
                         const QString &subtitle, const QString &closeKey)
{
    if (!context)
        return;
    // Made without a parent; the preview adopts it as its action. Having an action also moves
    // print and share into the top bar in narrow windows.
    QPushButton *close = createButton(QStringLiteral("Schließen"), ButtonVariant::outlined, IconKind::close);
    close->setObjectName(closeKey);
    auto *preview = new DocumentPreviewPage(title, bytes, subtitle, close);
    // The preview gets the whole area it is offered.
    ModalLayer *layer = ModalLayer::open(context, preview, [](const QRect &area, QWidget *) { return area; });
    // Both ways to dismiss share one handler. It uses deleteLater() because it runs inside a
    // signal of the layer or of a button shown in it, and the guard covers a layer that is already
    // gone.
    const QPointer<ModalLayer> guard(layer);
    const auto dismiss = [guard] {
        if (guard)
            guard->deleteLater();
    };
    QObject::connect(close, &QPushButton::clicked, layer, dismiss);
    QObject::connect(layer, &ModalLayer::dismissRequested, layer, dismiss);
}

} // namespace torvana
