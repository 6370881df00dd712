#pragma once

#include "kit/card.h"

#include <QJsonObject>

#include <functional>

class QPushButton;

namespace torvana {

class TextLabel;

// The payment wording of a list card: "Überfällig" for an overdue invoice, else the
// label of its payment status, the value itself when unknown, "-" when missing.
QString invoiceListPaymentText(const QJsonObject &invoice);
// Whether the list offers "Bezahlt setzen" for the invoice.
bool canMarkInvoicePaid(const QJsonObject &invoice);
// The due wording of a desktop card: the date, "Ohne Fälligkeit", or the invoice date of a credit note.
QString invoiceListDueLabel(const QJsonObject &invoice);

// An invoice on the desktop list: status strip and icon, number and customer, amount
// and status chip, the due and payment facts, delivery chips and "Bezahlt setzen".
class InvoiceListCard : public Card
{
    Q_OBJECT

public:
    InvoiceListCard(const QJsonObject &invoice, std::function<void()> onOpen,
                    std::function<void()> onMarkPaid, QWidget *parent = nullptr);

    TextLabel *numberLabel() const { return m_number; }
    TextLabel *dueLabel() const { return m_due; }
    // Absent when the payment adds nothing to the status.
    TextLabel *paymentLabel() const { return m_payment; }
    QPushButton *markPaidButton() const { return m_markPaid; }
    QColor statusColor() const { return m_statusColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_statusColor;
    TextLabel *m_number = nullptr;
    TextLabel *m_due = nullptr;
    TextLabel *m_payment = nullptr;
    QPushButton *m_markPaid = nullptr;
};

} // namespace torvana
