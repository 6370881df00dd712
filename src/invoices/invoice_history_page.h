#pragma once

#include "invoices/invoice_history_links.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

namespace torvana {

class AppController;
class PageTopBar;

// Everything that happened to one invoice, newest first and grouped by day; the numbers
// and names of invoices, offers and customers in the texts open those documents.
class InvoiceHistoryPage : public QWidget
{
    Q_OBJECT

public:
    InvoiceHistoryPage(AppController &controller, qint64 invoiceId, QWidget *parent = nullptr);

    qint64 invoiceId() const { return m_invoiceId; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> errorText() const { return m_error; }
    const QList<QJsonObject> &entries() const { return m_entries; }
    const QList<InvoiceHistoryLink> &links() const { return m_links; }

    // Reads the invoice and its timeline together, then the company's customers and offers
    // for the links. Only the newest of overlapping loads is shown.
    QCoro::Task<void> load();
    // Opens the link's document and completes when it is closed; the invoice's own number
    // leads back to where the history was opened.
    QCoro::Task<void> openLink(InvoiceHistoryLink link);

private:
    void rebuild();
    QWidget *header(QWidget *parent);
    QWidget *body(QWidget *parent);
    QString subtitle() const;

    AppController &m_controller;
    qint64 m_invoiceId;
    std::optional<QJsonObject> m_invoice;
    QList<QJsonObject> m_entries;
    QList<InvoiceHistoryLink> m_links;
    InvoiceHistoryLinkMatcher m_matcher;
    bool m_loading = true;
    std::optional<QString> m_error;
    int m_loadSerial = 0;
    PageTopBar *m_bar;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_scroll;
};

} // namespace torvana
