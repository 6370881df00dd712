/*
 * Builds the stack of line cards and action buttons for editing an offer's lines. The shared line
 * list gets its offer-specific behaviour through callbacks in a setup object: how a new line is
 * made, which context goes along when a line's details are rewritten, and which call rewrites
 * them. The buttons add lines or pass a request on to the owner, and both edit signals of the list
 * leave through one signal. Lines drafted by the wizard enter that same list as one batch.
 */
#include "offers/offer_line_list.h"

#include "core/app_controller.h"
#include "documents/document_line_list.h"
#include "documents/line_editor_icons.h"
#include "kit/icons.h"
#include "offers/offer_api.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

OfferLineList::OfferLineList(AppController &controller, bool unsavedOffer, QWidget *parent, QWidget *host)
    : QWidget(parent), m_controller(controller)
{
    DocumentLineListSetup setup;
    setup.controller = &controller;
    setup.host = host ? host : parent;
    // The rate is looked up when a line is made, not when the list is built, so new lines follow
    // the company data of that moment.
    setup.newLine = [this](int position) { return newOfferLine(position, defaultTaxRate()); };
    // Reads m_lines, which is assigned further down, so it must not run while the setup is still
    // being filled. Without a provider the facts start from their defaults; the company's name and
    // small-business flag are set from the selected company either way.
    setup.aiContext = [this](const InvoiceLineDraft &line) {
        OfferLineAiFacts facts = m_facts ? m_facts() : OfferLineAiFacts();
        const QJsonObject company = m_controller.selectedCompany().value_or(QJsonObject());
        facts.companyName = company.value(QStringLiteral("name")).toString();
        facts.smallBusiness = company.value(QStringLiteral("smallBusiness")).toBool();
        return offerLineAiContext(facts, line, m_lines->lines());
    };
    setup.improveDetails = [controller = &controller](QString description, QString details, QString context) {
        return improveOfferLineDetails(*controller, std::move(description), std::move(details),
                                       std::move(context));
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_lines = new DocumentLineList(std::move(setup), this);
    column->addWidget(m_lines);
    column->addSpacing(4);
    if (unsavedOffer) {
        m_wizard =
            documentLineActionButton(QStringLiteral("Angebots-Assistent"), Icon(LineEditorIcon::sparkle),
                                     QStringLiteral("offer-wizard-open"), this);
        connect(m_wizard, &QPushButton::clicked, this, &OfferLineList::wizardRequested);
        column->addWidget(m_wizard);
    }
    m_template = documentLineActionButton(QStringLiteral("Aus Vorlage einfügen"), Icon(LineEditorIcon::list),
                                          QStringLiteral("offer-add-template-line"), this);
    m_add = documentLineActionButton(QStringLiteral("Position hinzufügen"), Icon(IconKind::add),
                                     QStringLiteral("offer-add-line"), this);
    connect(m_template, &QPushButton::clicked, this, [this] { m_lines->addTemplateLine(); });
    connect(m_add, &QPushButton::clicked, m_lines, &DocumentLineList::addLine);
    column->addWidget(m_template);
    column->addWidget(m_add);

    connect(m_lines, &DocumentLineList::linesChanged, this, &OfferLineList::changed);
    connect(m_lines, &DocumentLineList::lineEdited, this, &OfferLineList::changed);
}

void OfferLineList::setBusy(bool busy)
{
    // Null for an offer that is already saved, because no wizard button was made for it.
    if (m_wizard)
        m_wizard->setEnabled(!busy);
}

double OfferLineList::defaultTaxRate() const
{
    return defaultLineTaxRate(m_controller.selectedCompany().value_or(QJsonObject()));
}

void OfferLineList::takeOverWizardLines(const QList<OfferWizardDraftLine> &wizardLines)
{
    const double rate = defaultTaxRate();
    QList<InvoiceLineDraft> taken;
    // The size before the append gives the position, so the lines are numbered 1, 2, 3 in wizard
    // order.
    for (const OfferWizardDraftLine &line : wizardLines)
        taken.append(offerLineFromWizard(line, int(taken.size()) + 1, rate));
    // Picks the lines that give way. hasContent is told the rate and unit of a new line, so that
    // these defaults need not count as content.
    m_lines->takeOver(taken, [rate](const InvoiceLineDraft &line) {
        return !line.hasContent(rate, QStringLiteral("FLAT"));
    });
}

} // namespace torvana
