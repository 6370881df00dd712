#pragma once

#include "invoices/invoice_history_links.h"

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QWidget>

#include <functional>

namespace torvana {

class LinkedTextView;

using OpenInvoiceHistoryLink = std::function<void(const InvoiceHistoryLink &link)>;

// A history text in which the links' names open their documents.
LinkedTextView *invoiceHistoryLinkedText(const QString &text, const InvoiceHistoryLinkMatcher &matcher,
                                         const OpenInvoiceHistoryLink &onOpen, const QFont &font,
                                         const QColor &color, QWidget *parent = nullptr);

// One entry of the invoice history: its event icon on the day's line, and a card with
// the title, time and author, the description and the related document.
class InvoiceHistoryEntryTile : public QWidget
{
    Q_OBJECT

public:
    InvoiceHistoryEntryTile(const QJsonObject &entry, bool isLast, const QString &companyName,
                            const InvoiceHistoryLinkMatcher &matcher, OpenInvoiceHistoryLink onOpenLink,
                            QWidget *parent = nullptr);

    bool isPaid() const { return m_paid; }
    bool isDunning() const { return m_dunning; }
    QColor cardFill() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_paid;
    bool m_dunning;
    bool m_isLast;
    QWidget *m_iconTile;
    QWidget *m_card;
};

} // namespace torvana
