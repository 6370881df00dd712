#include "kit/page_directory.h"

#include "auth/auth_screen.h"
#include "auth/onboarding_page.h"
#include "auth/profile_security_page.h"
#include "company/custom_units_page.h"
#include "company/service_templates_page.h"
#include "core/json_readers.h"
#include "customers/customer_detail_page.h"
#include "customers/customer_editor_page.h"
#include "customers/customer_list_page.h"
#include "customers/customer_picker.h"
#include "invoices/invoice_designer_page.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "invoices/invoice_history_page.h"
#include "invoices/invoice_list_page.h"
#include "offers/offer_list_page.h"
#include "offers/public_offer_status_page.h"
#include "platform/navigator.h"
#include "shell/placeholder_page.h"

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

QWidget *createOverviewPage(AppController &, OpenDestination)
{
    return new PlaceholderPage(QStringLiteral("Übersicht"));
}

QWidget *createNotificationsPage(AppController &)
{
    return new PlaceholderPage(QStringLiteral("Benachrichtigungen"));
}

QWidget *createInvoiceListPage(AppController &controller, bool embedded)
{
    return new InvoiceListPage(controller, embedded);
}

QWidget *createInvoiceDetailPage(AppController &controller, qint64 invoiceId, bool openHeaderEdit,
                                 bool openEmail)
{
    return new InvoiceDetailPage(controller, invoiceId, openHeaderEdit, openEmail);
}

QWidget *createInvoiceEditorPage(AppController &controller)
{
    return new InvoiceEditorPage(controller);
}

QWidget *createInvoiceEditorPageForCustomer(AppController &controller, const QJsonObject &customer)
{
    InvoiceEditorStart start;
    start.initialCustomer = customer;
    return new InvoiceEditorPage(controller, start);
}

QWidget *createInvoiceEditorPage(AppController &controller, const QJsonObject &invoice)
{
    InvoiceEditorStart start;
    start.invoice = invoice;
    return new InvoiceEditorPage(controller, start);
}

QWidget *createInvoiceEditorPageFromSource(AppController &controller, const QJsonObject &source,
                                           bool recurring)
{
    // The editor loads the invoice itself, so the copy has the service's current state.
    InvoiceEditorStart start;
    start.duplicateInvoiceId = asInt(source.value(QStringLiteral("id")));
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

QWidget *createCustomerEditorPage(AppController &controller, const QJsonObject &customer)
{
    return new CustomerEditorPage(controller, customer);
}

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

QWidget *createOfferDetailPage(AppController &, qint64)
{
    return new PlaceholderPage(QStringLiteral("Angebot"));
}

QWidget *createOfferEditorPage(AppController &)
{
    return new PlaceholderPage(QStringLiteral("Neues Angebot"));
}

QWidget *createPublicOfferDecisionPage(AppController &controller, const QString &offerToken)
{
    return new PublicOfferDecisionPage(controller, offerToken);
}

QWidget *createCompaniesPage(AppController &)
{
    return new PlaceholderPage(QStringLiteral("Unternehmen"));
}

QWidget *createCompanyTeamPage(AppController &, qint64, const QString &companyName)
{
    return new PlaceholderPage(QStringLiteral("Team & Rollen"), companyName.trimmed());
}

QWidget *createServiceTemplatesPage(AppController &controller)
{
    return new ServiceTemplatesPage(controller);
}

QWidget *createCustomUnitsPage(AppController &controller)
{
    return new CustomUnitsPage(controller);
}

QWidget *createCompanyEditorPage(AppController &, const std::optional<QJsonObject> &company,
                                 CompanyEditorSection, bool)
{
    return new PlaceholderPage(company ? QStringLiteral("Unternehmen bearbeiten")
                                       : QStringLiteral("Unternehmen anlegen"));
}

QWidget *createDunningPage(AppController &, bool)
{
    return new PlaceholderPage(QStringLiteral("Mahnungen"));
}

QWidget *createRecurringInvoiceListPage(AppController &)
{
    return new PlaceholderPage(QStringLiteral("Wiederkehrende Rechnungen"));
}

QWidget *createRecurringInvoiceDetailPage(AppController &, qint64)
{
    return new PlaceholderPage(QStringLiteral("Wiederkehrende Rechnung"));
}

QCoro::Task<std::optional<QJsonObject>> showRecurringInvoiceDialog(QWidget *context, AppController &,
                                                                   std::optional<QJsonObject>, QJsonObject)
{
    // Until the series editor exists its place says so, and nothing is saved.
    if (Navigator *navigator = context ? Navigator::of(context) : nullptr)
        co_await navigator->push(new PlaceholderPage(QStringLiteral("Wiederkehrende Rechnung")));
    co_return std::nullopt;
}

QWidget *createTransactionAnalysisPage(AppController &)
{
    return new PlaceholderPage(QStringLiteral("Transaktionsanalyse"));
}

QWidget *createToolsPage(AppController &)
{
    return new PlaceholderPage(QStringLiteral("Rechner"));
}

QWidget *createExportPage(AppController &)
{
    return new PlaceholderPage(QStringLiteral("Export"));
}

QWidget *createLiveChatPage(AppController &)
{
    return new PlaceholderPage(QStringLiteral("Live-Chat"));
}

QWidget *createFeedbackPage(AppController &)
{
    return new PlaceholderPage(QStringLiteral("Feedback"));
}

} // namespace torvana
