/*
 * Writes document bytes into the user's folder, hands the result to the desktop and tells the user
 * when either step fails. The public coroutines share writeNow(), which throws on failure;
 * saveAndOpenDocumentBytes() turns that exception into a snack and an outcome, and
 * openDocumentBytes() reduces the outcome to a bool. The text dialog appears when the bytes were
 * saved but could not be opened.
 */
#include "documents/document_files.h"

#include "core/storage_error.h"
#include "documents/pdf_files.h"
#include "kit/button_style.h"
#include "kit/feedback.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/dialog_result.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

namespace {

// One process-wide slot, created empty on first use. While it is empty, openWithDesktop() goes to
// the real desktop.
DocumentFileOpener &openerOverride()
{
    static DocumentFileOpener opener;
    return opener;
}

bool openWithDesktop(const QString &path)
{
    if (openerOverride())
        return openerOverride()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

[[noreturn]] void failStorage(const QString &message)
{
    throw StorageError(message);
}

// Creates the folder, picks the name from the content rather than the requested extension, then
// writes. Each failure leaves through failStorage(), so a returned path means the commit
// succeeded.
QString writeNow(const QByteArray &bytes, const QString &fileName)
{
    const QString folder = documentFilesFolder();
    if (!QDir().mkpath(folder))
        failStorage(QStringLiteral("Der Ordner %1 konnte nicht angelegt werden.").arg(folder));
    const QString name = isPdfBytes(bytes) ? pdfFileName(fileName) : safeFileName(fileName);
    const QString path = QDir(folder).filePath(name);
    // Written beside the target and renamed, so a failed write never leaves half a file.
    QSaveFile file(path);
    // The order matters: commit() runs only after a complete write. On a short write the QSaveFile
    // is destroyed uncommitted and an existing target keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        failStorage(QStringLiteral("Die Datei %1 konnte nicht gespeichert werden.").arg(path));
    return path;
}

// A window's minimum height comes from its layout's minimum, which knows nothing of wrapped
// text: its height at the window's width is handed up here, so every line of the text shows.
class DocumentTextDialog : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    bool event(QEvent *event) override
    {
        // The base class goes first so that the layout has handled the event before its height is
        // measured.
        const bool handled = QDialog::event(event);
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
            fitHeightToWidth();
        return handled;
    }

private:
    void fitHeightToWidth()
    {
        QLayout *column = layout();
        if (!column || !column->hasHeightForWidth())
            return;
        // Wrapped text needs less height as the window widens, so the minimum can fall as well as
        // rise. The window itself is enlarged here but never shrunk. The resize() below brings
        // another Resize event, which finds the height sufficient and stops there.
        const int needed = column->totalHeightForWidth(width());
        if (minimumHeight() != needed)
            setMinimumHeight(needed);
        if (height() < needed)
            resize(width(), needed);
    }
};

} // namespace

// Only builds the path; writeNow() creates the folder when something is saved.
QString documentFilesFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("torvana"));
}

// Nothing is awaited inside, so the write blocks the calling thread. A StorageError is kept in the
// task and reaches the caller at its co_await.
QCoro::Task<QString> writeDocumentBytes(QByteArray bytes, QString fileName)
{
    co_return writeNow(bytes, fileName);
}

QCoro::Task<bool> openDocumentBytes(QWidget *context, QByteArray bytes, QString fileName, QString label)
{
    const DocumentFileOutcome outcome =
        co_await saveAndOpenDocumentBytes(context, std::move(bytes), std::move(fileName), std::move(label));
    // savedNotOpened also answers true, because the bytes are on disk even though no application
    // took them.
    co_return outcome != DocumentFileOutcome::notSaved;
}

QCoro::Task<DocumentFileOutcome> saveAndOpenDocumentBytes(QWidget *context, QByteArray bytes,
                                                          QString fileName, QString label)
{
    // Becomes null if the context is destroyed, for example while the opener runs. Both messages
    // check it before use, and a null context simply gets no message.
    QPointer<QWidget> guard(context);
    QString path;
    try {
        path = writeNow(bytes, fileName);
    } catch (const std::exception &error) {
        if (guard && guard->isVisible())
            snack(guard, error);
        co_return DocumentFileOutcome::notSaved;
    }
    if (openWithDesktop(path))
        co_return DocumentFileOutcome::opened;
    if (guard && guard->isVisible()) {
        const QString title = label + QStringLiteral(" gespeichert");
        const QString text = label + QStringLiteral(" wurde unter ") + QDir::toNativeSeparators(path) +
                             QStringLiteral(" gespeichert, konnte aber nicht automatisch geöffnet werden.");
        co_await showTextDialog(guard, title, text);
    }
    co_return DocumentFileOutcome::savedNotOpened;
}

// The strings are taken by value because the coroutine can outlive the caller's own strings while
// the dialog is open.
QCoro::Task<void> showTextDialog(QWidget *context, QString title, QString text)
{
    auto *dialog = new DocumentTextDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("text-dialog"));
    // The dialog deletes itself on closing, so nothing may touch it after the co_await at the end.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(420);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *heading = new TextLabel(title, dialog);
    heading->setObjectName(QStringLiteral("text-dialog-title"));
    heading->setTextFont(18, 700);
    heading->setWrapping(true);
    // A message, not a field: the path can still be selected and copied with the mouse.
    auto *body = new TextLabel(text, dialog);
    body->setObjectName(QStringLiteral("text-dialog-text"));
    body->setTextFont(15, 400);
    body->setTextColor(colors::ink);
    body->setWrapping(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setFocusPolicy(Qt::NoFocus);
    QPushButton *close =
        createButton(QStringLiteral("Schließen"), ButtonVariant::filled, std::nullopt, dialog);
    close->setObjectName(QStringLiteral("text-dialog-close"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    column->addWidget(heading);
    column->addWidget(body);
    column->addStretch(1);
    column->addLayout(buttons);
    // As wide as a message reads well; as tall as its text needs at that width.
    const int width = std::clamp(dialog->sizeHint().width(), 420, 520);
    dialog->resize(width, column->totalHeightForWidth(width));
    co_await showDialog(dialog);
}

void setDocumentFileOpenerForTesting(DocumentFileOpener opener)
{
    openerOverride() = std::move(opener);
}

} // namespace torvana
