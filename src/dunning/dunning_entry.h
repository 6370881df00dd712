#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace torvana {

class AppController;

// What other areas may open of the dunning area besides its service calls: the dialog
// for one overdue invoice and the list of notices already created.

// Opens the dunning dialog for an overdue invoice's candidate over the context's window
// and answers the created notice, or nothing when it was closed without one. A notice
// made as PDF is downloaded and opened here.
QCoro::Task<std::optional<QJsonObject>> openInvoiceDunningDialog(QWidget *context, AppController &controller,
                                                                 QJsonObject candidate);

// Fetches the notice's letter and opens it with the system's PDF viewer; a failure shows
// a snack while the context exists.
QCoro::Task<void> openDunningNoticePdf(QWidget *context, AppController &controller, QJsonObject notice);

// What a list of notices does and says; the parent loads the notices.
struct DunningNoticeListOptions
{
    std::function<void(const QJsonObject &notice)> openPdf;
    std::function<void(qint64 invoiceId)> openInvoice;
    // Offered on notices of a claim (no invoice) only; optional.
    std::function<void(const QJsonObject &notice)> remindAgain;
    // Cards name the invoice or claim instead of the customer.
    bool titledByDocument = false;
    QString emptyTitle;
    QString emptyText;
};

// Dunning notices already created, one card each.
QWidget *createDunningNoticeList(const QList<QJsonObject> &notices, DunningNoticeListOptions options,
                                 QWidget *parent = nullptr);

} // namespace torvana
