#pragma once

#include "core/keyed_request.h"
#include "kit/destination.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace torvana {

class AppController;

// The shell's open-destination callback: selects the destination and answers whether
// the shell shows it at its current width.
using OpenDestination = std::function<bool(Destination destination)>;

// The sections of the company editor, in the order of the form; each can be opened first.
enum class CompanyEditorSection {
    identity,
    businessType,
    address,
    contact,
    tax,
    bank,
    documents,
    templateChoice, // "template": the template choice inside the documents card
    branding,
    lateInterest
};

// The sections of the profile and security page that can be opened first.
enum class ProfileSecuritySection { profile, security };

// The page directory: how pages, area registrations and the shell get the pages of the
// feature areas without including each other. Declared here, implemented at the top
// (the shell), so an area's page can open another area's page. Each function builds a
// new page without a parent; the caller pushes or embeds it. `embedded` is true where
// the page sits inside the shell, which then provides its header.

// Sign-in, onboarding and account.
QWidget *createAuthScreen(AppController &controller);
QWidget *createOnboardingPage(AppController &controller);
QWidget *createProfileSecurityPage(AppController &controller,
                                   ProfileSecuritySection section = ProfileSecuritySection::profile);

// Dashboard and notifications.
QWidget *createOverviewPage(AppController &controller, OpenDestination openDestination);
QWidget *createNotificationsPage(AppController &controller);

// Invoices.
QWidget *createInvoiceListPage(AppController &controller, bool embedded);
QWidget *createInvoiceDetailPage(AppController &controller, qint64 invoiceId, bool openHeaderEdit = false,
                                 bool openEmail = false);
// A new invoice; it restores the company's unsaved draft by itself.
QWidget *createInvoiceEditorPage(AppController &controller);
// A new invoice for the customer (its data fills the recipient).
QWidget *createInvoiceEditorPageForCustomer(AppController &controller, const QJsonObject &customer);
// A saved invoice to edit.
QWidget *createInvoiceEditorPage(AppController &controller, const QJsonObject &invoice);
// A new invoice that copies the source invoice's data and lines; in recurring mode it
// sets up a recurring series from it instead.
QWidget *createInvoiceEditorPageFromSource(AppController &controller, const QJsonObject &source,
                                           bool recurring);
// Everything that happened to the invoice, by day.
QWidget *createInvoiceHistoryPage(AppController &controller, qint64 invoiceId);
QWidget *createInvoiceDesignerPage(AppController &controller);

// Customers.
QWidget *createCustomerListPage(AppController &controller, bool embedded);
QWidget *createCustomerDetailPage(AppController &controller, qint64 customerId);
// A new customer; it closes with the saved customer as its result.
QWidget *createCustomerEditorPage(AppController &controller);
// An existing customer; it closes with the saved customer, or without a result.
QWidget *createCustomerEditorPage(AppController &controller, const QJsonObject &customer);
// Lets the user choose one of the company's customers for a document (a bottom sheet on narrow
// windows, a page otherwise), or create one on the way when `allowCreate`; completes after the
// picker (and the editor) closed, with nothing when the user left without a choice.
QCoro::Task<std::optional<QJsonObject>>
pickDocumentCustomer(QWidget *context, AppController &controller, bool allowCreate = false,
                     std::optional<QJsonObject> selectedCustomer = std::nullopt);

// Offers.
QWidget *createOfferListPage(AppController &controller, bool embedded);
QWidget *createOfferDetailPage(AppController &controller, qint64 offerId);
QWidget *createOfferEditorPage(AppController &controller);
// A new offer to the customer.
QWidget *createOfferEditorPageForCustomer(AppController &controller, const QJsonObject &customer);
// A stored offer to change.
QWidget *createOfferEditorPage(AppController &controller, const QJsonObject &offer);
// A new offer that starts from the stored offer's data and lines.
QWidget *createOfferEditorPageForDuplicate(AppController &controller, qint64 sourceOfferId);
// The public page on which a customer decides on an offer; the token is already checked.
QWidget *createPublicOfferDecisionPage(AppController &controller, const QString &offerToken);

// Company settings, team and catalogues.
QWidget *createCompaniesPage(AppController &controller);
QWidget *createCompanyTeamPage(AppController &controller, qint64 companyId, const QString &companyName);
QWidget *createServiceTemplatesPage(AppController &controller);
QWidget *createCustomUnitsPage(AppController &controller);
// Without a company the editor creates one.
QWidget *createCompanyEditorPage(AppController &controller, const std::optional<QJsonObject> &company,
                                 CompanyEditorSection section, bool onboarding);

// Dunning and recurring invoices.
QWidget *createDunningPage(AppController &controller, bool embedded);
QWidget *createRecurringInvoiceListPage(AppController &controller);
QWidget *createRecurringInvoiceDetailPage(AppController &controller, qint64 seriesId);
// The invoice editor for a series' template: a new one without `series`, else the
// template of the given series.
QWidget *createRecurringInvoiceEditorPage(AppController &controller,
                                          const std::optional<QJsonObject> &series);
// Edits the recurring series (a new one without `series`) made from the invoice template;
// completes with the saved series, or nothing when the user left without saving.
// A new series' create is kept under `createName` (`keptSeriesCreationName`).
QCoro::Task<std::optional<QJsonObject>>
showRecurringInvoiceDialog(QWidget *context, AppController &controller, std::optional<QJsonObject> series,
                           QJsonObject invoiceTemplate, std::optional<KeptName> createName);

// Tools, export, analysis and support.
QWidget *createTransactionAnalysisPage(AppController &controller);
QWidget *createToolsPage(AppController &controller);
QWidget *createExportPage(AppController &controller);
QWidget *createLiveChatPage(AppController &controller);
QWidget *createFeedbackPage(AppController &controller);

} // namespace torvana
