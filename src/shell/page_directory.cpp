/*
 * Creates the application's pages behind plain functions, so that callers need neither the page
 * classes nor their headers. Most functions pass their arguments straight to a constructor and
 * give the page no parent, which leaves it to the caller to take it over. The document editors are
 * the exception: a start struct tells one editor class whether to begin with a customer, a stored
 * document, a duplicate or a recurring series. Stored invoices and offers must first pass
 * isEditableStoredDocument(). Two functions return the task of a dialog or picker instead of a
 * page.
 */
#include "kit/page_directory.h"

#include "auth/auth_screen.h"
#include "auth/onboarding_page.h"
#include "auth/profile_security_page.h"
#include "company/companies_page.h"
#include "company/company_editor_page.h"
#include "company/company_team_page.h"
#include "company/custom_units_page.h"
#include "company/service_templates_page.h"
#include "core/json_readers.h"
#include "customers/customer_detail_page.h"
#include "customers/customer_editor_page.h"
#include "customers/customer_list_page.h"
#include "customers/customer_picker.h"
#include "dashboard/notifications_page.h"
#include "dashboard/overview_page.h"
#include "documents/document_editor_refusal.h"
#include "dunning/dunning_page.h"
#include "invoices/invoice_designer_page.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "invoices/invoice_history_page.h"
#include "invoices/invoice_list_page.h"
#include "offers/offer_detail_page.h"
#include "offers/offer_editor_page.h"
#include "offers/offer_list_page.h"
#include "offers/public_offer_status_page.h"
#include "platform/navigator.h"
#include "recurring/recurring_invoice_detail_page.h"
#include "recurring/recurring_invoice_dialog.h"
#include "recurring/recurring_invoice_list_page.h"
#include "shell/placeholder_page.h"
#include "tools/export_page.h"
#include "tools/feedback_page.h"
#include "tools/live_chat_page.h"
#include "tools/tools_page.h"
#include "tools/transaction_analysis_page.h"

namespace torvana {

// Every area not built yet shows a placeholder with its title; building an area
// replaces its function here and nothing else.

QWidget *createAuthScreen(AppController &controller)
{
    return new AuthScreen(controller);
}

QWidget *createOnboardingPage(AppController &controller)
{
    return new OnboardingPage(controller);
}

QWidget *createProfileSecurityPage(AppController &controller, ProfileSecuritySection section)
{
    return new ProfileSecurityPage(controller, section);
}

QWidget *createOverviewPage(AppController &controller, OpenDestination openDestination)
{
    // The callback arrives by value and is moved on, so it must not be used here after this line.
    return new OverviewPage(controller, std::move(openDestination));
}

QWidget *createNotificationsPage(AppController &controller)
{
    return new NotificationsPage(controller);
}

QWidget *createInvoiceListPage(AppController &controller, bool embedded)
{
    return new InvoiceListPage(controller, embedded);
}

// The two flags are adjacent bools; swapping them would still compile, so their order has to match
// the constructor's.
QWidget *createInvoiceDetailPage(AppController &controller, qint64 invoiceId, bool openHeaderEdit,
                                 bool openEmail)
{
    return new InvoiceDetailPage(controller, invoiceId, openHeaderEdit, openEmail);
}

QWidget *createInvoiceEditorPage(AppController &controller)
{
    return new InvoiceEditorPage(controller);
}

// Has a name of its own because the overload taking a QJsonObject reads that object as a stored
// invoice. Both take the same types, so passing a customer to the wrong one would compile.
QWidget *createInvoiceEditorPageForCustomer(AppController &controller, const QJsonObject &customer)
{
    InvoiceEditorStart start;
    start.initialCustomer = customer;
    return new InvoiceEditorPage(controller, start);
}

QWidget *createInvoiceEditorPage(AppController &controller, const QJsonObject &invoice)
{
    // Checked before a start struct is filled, so a refused invoice never reaches the editor. The
    // caller still receives a page to show and needs no special case.
    if (!isEditableStoredDocument(invoice))
        return createRefusedDocumentEditorPage(QStringLiteral("Rechnung"), true, QStringLiteral("invoice"));
    InvoiceEditorStart start;
    // Sets the stored document only; initialCustomer and duplicateId keep their defaults, which is
    // what sets this apart from the other ways into the editor.
    start.document = invoice;
    return new InvoiceEditorPage(controller, start);
}

QWidget *createInvoiceEditorPageFromSource(AppController &controller, const QJsonObject &source,
                                           bool recurring)
{
    // The editor loads the invoice itself, so the copy has the service's current state.
    InvoiceEditorStart start;
    // Only the id is read from the source: with an id of 42, duplicateId becomes 42 and the other
    // fields of the object are ignored, however old they are.
    start.duplicateId = asInt(source.value(QStringLiteral("id")));
    // The same copy can start as a single invoice or as a recurring one; only this flag differs.
    start.recurringMode = recurring;
    return new InvoiceEditorPage(controller, start);
}

QWidget *createInvoiceHistoryPage(AppController &controller, qint64 invoiceId)
{
    return new InvoiceHistoryPage(controller, invoiceId);
}

QWidget *createInvoiceDesignerPage(AppController &controller)
{
    return new InvoiceDesignerPage(controller);
}

QWidget *createCustomerListPage(AppController &controller, bool embedded)
{
    return new CustomerListPage(controller, embedded);
}

QWidget *createCustomerDetailPage(AppController &controller, qint64 customerId)
{
    return new CustomerDetailPage(controller, customerId);
}

QWidget *createCustomerEditorPage(AppController &controller)
{
    return new CustomerEditorPage(controller);
}

// The overload without a customer leaves the argument out altogether instead of passing an empty
// object, so the page class can tell the two apart by constructor.
QWidget *createCustomerEditorPage(AppController &controller, const QJsonObject &customer)
{
    return new CustomerEditorPage(controller, customer);
}

// Not a coroutine itself: it returns the picker's own task, and the result comes from awaiting
// that. The controller travels on as a reference, so it has to outlive the task.
QCoro::Task<std::optional<QJsonObject>> pickDocumentCustomer(QWidget *context, AppController &controller,
                                                             bool allowCreate,
                                                             std::optional<QJsonObject> selectedCustomer)
{
    return openCustomerPicker(context, controller, allowCreate, std::move(selectedCustomer));
}

QWidget *createOfferListPage(AppController &controller, bool embedded)
{
    return new OfferListPage(controller, embedded);
}

QWidget *createOfferDetailPage(AppController &controller, qint64 offerId)
{
    return new OfferDetailPage(controller, offerId);
}

QWidget *createOfferEditorPage(AppController &controller)
{
    return new OfferEditorPage(controller);
}

// Named apart from createOfferEditorPage() for the same reason as with invoices: there a
// QJsonObject means a stored offer, here a customer.
QWidget *createOfferEditorPageForCustomer(AppController &controller, const QJsonObject &customer)
{
    OfferEditorStart start;
    start.initialCustomer = customer;
    return new OfferEditorPage(controller, start);
}

QWidget *createOfferEditorPage(AppController &controller, const QJsonObject &offer)
{
    // The same gate as for invoices; the two should stay in step, with only the label, flag and
    // key differing.
    if (!isEditableStoredDocument(offer))
        return createRefusedDocumentEditorPage(QStringLiteral("Angebot"), false, QStringLiteral("offer"));
    OfferEditorStart start;
    start.document = offer;
    return new OfferEditorPage(controller, start);
}

// Takes the bare id, where the invoice counterpart takes the source object and reads the id from
// it. There is no recurring choice for offers.
QWidget *createOfferEditorPageForDuplicate(AppController &controller, qint64 offerId)
{
    OfferEditorStart start;
    start.duplicateId = offerId;
    return new OfferEditorPage(controller, start);
}

QWidget *createPublicOfferDecisionPage(AppController &controller, const QString &offerToken)
{
    return new PublicOfferDecisionPage(controller, offerToken);
}

QWidget *createCompaniesPage(AppController &controller)
{
    return new CompaniesPage(controller);
}

// Id and name come separately and are passed on as given; nothing here checks that they belong
// together.
QWidget *createCompanyTeamPage(AppController &controller, qint64 companyId, const QString &companyName)
{
    return new CompanyTeamPage(controller, companyId, companyName);
}

QWidget *createServiceTemplatesPage(AppController &controller)
{
    return new ServiceTemplatesPage(controller);
}

QWidget *createCustomUnitsPage(AppController &controller)
{
    return new CustomUnitsPage(controller);
}

// An empty optional is passed on unchanged, so it is the editor page that decides what a missing
// company means.
QWidget *createCompanyEditorPage(AppController &controller, const std::optional<QJsonObject> &company,
                                 CompanyEditorSection section, bool onboarding)
{
    return new CompanyEditorPage(controller, company, section, onboarding);
}

QWidget *createDunningPage(AppController &controller, bool embedded)
{
    return new DunningPage(controller, embedded);
}

QWidget *createRecurringInvoiceListPage(AppController &controller)
{
    return new RecurringInvoiceListPage(controller);
}

QWidget *createRecurringInvoiceDetailPage(AppController &controller, qint64 seriesId)
{
    return new RecurringInvoiceDetailPage(controller, seriesId);
}

// Recurring invoices use the ordinary invoice editor in its recurring mode. The mode is set even
// when no series is given, so an empty optional still opens the recurring form. Unlike
// createInvoiceEditorPageFromSource(), this hands over the series itself and sets no duplicateId.
QWidget *createRecurringInvoiceEditorPage(AppController &controller, const std::optional<QJsonObject> &series)
{
    InvoiceEditorStart start;
    start.recurringMode = true;
    start.recurringInvoice = series;
    return new InvoiceEditorPage(controller, start);
}

QCoro::Task<std::optional<QJsonObject>>
showRecurringInvoiceDialog(QWidget *context, AppController &controller, std::optional<QJsonObject> series,
                           QJsonObject invoiceTemplate, std::optional<KeptName> createName)
{
    // Series, template and name were taken by value and are moved on, so the dialog's task does
    // not depend on the caller's objects. As with the customer picker, the controller is only
    // referenced and must outlive the task.
    return openRecurringInvoiceDialog(context, controller, std::move(series), std::move(invoiceTemplate),
                                      std::move(createName));
}

QWidget *createTransactionAnalysisPage(AppController &controller)
{
    return new TransactionAnalysisPage(controller);
}

QWidget *createToolsPage(AppController &controller)
{
    return new ToolsPage(controller);
}

QWidget *createExportPage(AppController &controller)
{
    return new ExportPage(controller);
}

QWidget *createLiveChatPage(AppController &controller)
{
    return new LiveChatPage(controller);
}

QWidget *createFeedbackPage(AppController &controller)
{
    return new FeedbackPage(controller);
}

} // namespace torvana
