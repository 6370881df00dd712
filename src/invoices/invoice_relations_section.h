#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

namespace torvana {

class AppController;
class ViewportTracker;

// The documents an invoice stems from or refers to.
struct InvoiceRelation
{
    enum class Kind { sourceOffer, creditedInvoice };
    Kind kind = Kind::sourceOffer;
    QString label;
    QString title;
    QString description;
    // Empty when the related document cannot be opened.
    QString linkLabel;
    // The related document's id; 0 when it is not known.
    qint64 targetId = 0;
};

bool invoiceSourceOfferVisible(const QJsonObject &invoice);
bool invoiceCreditRelationVisible(const QJsonObject &invoice);
bool hasInvoiceRelations(const QJsonObject &invoice);
QList<InvoiceRelation> invoiceRelations(const QJsonObject &invoice);

// "Bezüge": the offer the invoice was created from and the invoice a credit note cancels,
// each opening its document when its id is known. A titled card of tiles on the desktop,
// a menu group on narrower windows.
class InvoiceRelationSection : public QWidget
{
    Q_OBJECT

public:
    InvoiceRelationSection(AppController &controller, const QJsonObject &invoice, QWidget *parent = nullptr);

    const QList<InvoiceRelation> &relations() const { return m_relations; }

private:
    void rebuild();
    QWidget *buildDesktop();
    QWidget *buildHandset();
    void open(const InvoiceRelation &relation);

    AppController &m_controller;
    QList<InvoiceRelation> m_relations;
    bool m_desktop = false;
    QWidget *m_content = nullptr;
    ViewportTracker *m_viewport;
};

} // namespace torvana
