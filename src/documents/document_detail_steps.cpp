/*
 * Supplies the records, failures, dialogs and page swaps that surround the actions of a detail
 * page. A step refuses by throwing StateError, and isDocumentStepFailure later recognises that
 * error in a captured exception. Work that waits watches the page through a QPointer, because the
 * page can be deleted before the answer arrives.
 */
#include "documents/document_detail_steps.h"

#include "core/app_controller.h"
#include "core/json_readers.h"
#include "core/state_error.h"
#include "documents/document_email_dialog.h"
#include "platform/navigator.h"

#include <QWidget>

namespace torvana {

QJsonObject documentWithId(QJsonObject document, qint64 documentId)
{
    document.insert(QStringLiteral("id"), documentId);
    return document;
}

void failDocumentStep(const QString &message)
{
    throw StateError(message);
}

bool isDocumentStepFailure(const std::exception_ptr &failure)
{
    // Rethrowing a null exception_ptr is undefined, so the empty case is answered before the try.
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const StateError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QCoro::Task<void> documentDeliveryWithoutPage(QString message)
{
    failDocumentStep(message);
    // The co_return makes this a coroutine: the throw above is stored in the task and reaches
    // whoever awaits it, not the plain call.
    co_return;
}

QJsonObject finalizedWithShownDelivery(QJsonObject finalized, const QJsonObject &atOpen)
{
    const QJsonValue delivery = atOpen.value(QLatin1String("latestEmailDelivery"));
    // An empty delivery is not copied, so it cannot overwrite one that the finalise answer brought
    // along.
    if (!asMap(delivery).isEmpty())
        finalized.insert(QStringLiteral("latestEmailDelivery"), delivery);
    return finalized;
}

void closeDocumentEmailDialogs(QWidget *page)
{
    // The search starts at the window, so it also finds dialogs that are not children of the page.
    for (DocumentEmailDialog *dialog : page->window()->findChildren<DocumentEmailDialog *>())
        dialog->closeWith(false);
}

QString documentEmailCompanyName(const QJsonObject &document, const AppController &controller)
{
    const QJsonValue companyName = document.value(QLatin1String("companyName"));
    if (!isAbsent(companyName))
        return asString(companyName);
    if (const std::optional<QJsonObject> company = controller.selectedCompany())
        return text(*company, "name");
    return QString();
}

QString documentSentRecipient(const QJsonObject &answer, const QString &requested)
{
    const QString reported = text(answer, "recipientEmail");
    return reported.isEmpty() ? requested : reported;
}

QCoro::Task<bool> reloadDocumentThenCoreData(std::function<QCoro::Task<bool>()> loadPage,
                                             AppController &controller, QPointer<QObject> page)
{
    // The callable stays in this frame until the load has ended, since a coroutine lambda reads
    // its captures from it.
    const std::function<QCoro::Task<bool>()> load = std::move(loadPage);
    const QPointer<QObject> watched = page;
    const bool loaded = co_await load();
    if (!watched || !loaded)
        co_return false;
    bool coreLoaded = false;
    try {
        co_await controller.loadCoreData();
        coreLoaded = true;
    } catch (...) {
        // The banner stays with its button; the person may try again.
    }
    // The page is checked a second time because it may have gone while the core data loaded.
    co_return coreLoaded &&watched;
}

namespace {

bool isDocumentStackEntry(const Navigator &navigator, const QWidget *page)
{
    for (int index = 0; index < navigator.depth(); ++index) {
        if (navigator.pageAt(index) == page)
            return true;
    }
    return false;
}

} // namespace

DocumentPageSwap showDocumentInPlaceOf(QWidget *page, QWidget *replacement)
{
    Navigator *navigator = page ? Navigator::of(page) : nullptr;
    // Deleting a null replacement does nothing, so one branch serves a missing page, navigator or
    // replacement.
    if (!navigator || !replacement) {
        delete replacement;
        return DocumentPageSwap::notShown;
    }
    // replacePage deletes the replacement when the page is no entry, so it is asked only for one.
    if (isDocumentStackEntry(*navigator, page))
        return navigator->replacePage(page, replacement) ? DocumentPageSwap::replaced
                                                         : DocumentPageSwap::notShown;
    // The pushed page's result is not awaited; the caller learns at once where the replacement
    // went.
    Q_UNUSED(navigator->push(replacement));
    return DocumentPageSwap::shownAbove;
}

} // namespace torvana
