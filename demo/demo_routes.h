#pragma once

#include <QString>

namespace torvana::demo {

class DemoService;

// One registration per area; each lives in its own *_routes.cpp. A new area adds its
// file and one line in DemoService's constructor.
void registerAuthRoutes(DemoService &service);
void registerAccountRoutes(DemoService &service);
void registerPresenceRoutes(DemoService &service);
void registerCompanyRoutes(DemoService &service);
void registerCustomerRoutes(DemoService &service);
// Before the document routes: "next-number" would otherwise be read as an invoice id.
void registerInvoiceEditorRoutes(DemoService &service);
// Before the document routes: "preview" would otherwise be read as an invoice id.
void registerInvoiceSaveRoutes(DemoService &service);
// Before the document routes: "status" would otherwise be read as an offer id.
void registerOfferStatusRoutes(DemoService &service);
void registerOfferSaveRoutes(DemoService &service);
// Before the document routes: "preview" would otherwise be read as an offer id.
void registerOfferEditorRoutes(DemoService &service);
void registerDocumentRoutes(DemoService &service);
// The link token of an offer's public decision page.
QString offerStatusToken(qint64 offerId);
void registerInvoiceListRoutes(DemoService &service);
void registerCatalogueRoutes(DemoService &service);
void registerDunningRoutes(DemoService &service);
void registerEmailRoutes(DemoService &service);
void registerInvoiceDetailRoutes(DemoService &service);
// The offer detail page's steps: finalise, unlock, invoice, PDF and delete.
void registerOfferDetailRoutes(DemoService &service);

// The invoice timeline and the activities of invoices, offers and customers.
void registerActivityRoutes(DemoService &service);
void registerDesignerRoutes(DemoService &service);
void registerRecurringRoutes(DemoService &service);
// The bank-export analysis: a PDF report of the uploaded transactions.
void registerTransactionAnalysisRoutes(DemoService &service);
// The offer wizard's catalogue and the draft it computes from the answers.
void registerOfferWizardRoutes(DemoService &service);
// The live chat's conversation, its messages and its socket with a scripted support agent.
void registerLiveChatRoutes(DemoService &service);
// Feedback and bug reports; kept in the store.
void registerFeedbackRoutes(DemoService &service);

} // namespace torvana::demo
