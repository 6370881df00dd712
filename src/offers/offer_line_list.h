#pragma once

#include "offers/offer_editor_lines.h"

#include <QList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace torvana {

class AppController;
class DocumentLineList;

// The "Positionen" of the offer editor: one card per line, then the wizard (for an offer not
// saved yet), "Aus Vorlage einfügen" and "Position hinzufügen". New lines are flat-rate lines
// with the company's default tax rate; the list never runs out of lines.
class OfferLineList : public QWidget
{
    Q_OBJECT

public:
    // `host` is the page the template picker and the line sheets open on (the parent when none):
    // the list itself may be folded away in a closed section.
    OfferLineList(AppController &controller, bool unsavedOffer, QWidget *parent = nullptr,
                  QWidget *host = nullptr);

    DocumentLineList *lines() const { return m_lines; }
    QPushButton *wizardButton() const { return m_wizard; }
    QPushButton *templateButton() const { return m_template; }
    QPushButton *addButton() const { return m_add; }

    // What the editor knows about the offer, asked for when a line's details are rewritten.
    void setFactsProvider(std::function<OfferLineAiFacts()> facts) { m_facts = std::move(facts); }
    // The wizard waits while the editor is busy.
    void setBusy(bool busy);
    double defaultTaxRate() const;
    // Lines without content give way to the wizard's lines, appended in their order.
    void takeOverWizardLines(const QList<OfferWizardDraftLine> &wizardLines);

signals:
    // Any change of the lines: through the list or typed into a card.
    void changed();
    void wizardRequested();

private:
    AppController &m_controller;
    std::function<OfferLineAiFacts()> m_facts;
    DocumentLineList *m_lines;
    QPushButton *m_wizard = nullptr;
    QPushButton *m_template;
    QPushButton *m_add;
};

} // namespace torvana
