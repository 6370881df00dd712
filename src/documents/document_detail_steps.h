#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

class QWidget;

namespace torvana {

class AppController;

// Steps that the detail pages of invoices and offers take alike.

// The record with the page's id, so that requests built from it reach the right path.
QJsonObject documentWithId(QJsonObject document, qint64 documentId);

// Ends a step with a text of its own for the person (a StateError), which callers show as
// it stands.
[[noreturn]] void failDocumentStep(const QString &message);
bool isDocumentStepFailure(const std::exception_ptr &failure);

// The delivery asked for by the e-mail dialog of a page that is gone: it sends nothing, so it
// must not end as sent.
QCoro::Task<void> documentDeliveryWithoutPage(QString message);

// What a finalise during an e-mail send answered, still carrying the last delivery the page
// showed when the send started.
QJsonObject finalizedWithShownDelivery(QJsonObject finalized, const QJsonObject &atOpen);

// A version conflict ends the page's e-mail dialogs at once, answering false.
void closeDocumentEmailDialogs(QWidget *page);

// The company an e-mail of the document names: the document's own "companyName", else the
// selected company's name.
QString documentEmailCompanyName(const QJsonObject &document, const AppController &controller);

// The address the service reports as the recipient, else the one the person asked for.
QString documentSentRecipient(const QJsonObject &answer, const QString &requested);

// The conflict banner's reload: the page first, then the core data. Answers true only when
// both succeeded and the page is still there, so that the banner goes only once the current
// state is on screen.
QCoro::Task<bool> reloadDocumentThenCoreData(std::function<QCoro::Task<bool>()> loadPage,
                                             AppController &controller, QPointer<QObject> page);

// Where a page that a step replaced went.
enum class DocumentPageSwap {
    replaced,   // the replacement took the page's place; the page goes
    shownAbove, // the page sits inside a holder (a link's page): the replacement opens above it
    notShown,   // no navigator: the replacement was deleted
};

// Shows `replacement` in the page's own place on the stack. A page that a link opened is not
// a stack entry itself (the link's holder is), so the replacement opens above it instead and
// the page stays. Takes ownership of `replacement`.
DocumentPageSwap showDocumentInPlaceOf(QWidget *page, QWidget *replacement);

} // namespace torvana
