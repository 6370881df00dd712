#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace torvana {

class AppController;

// Fetches the notice's letter and opens it with the system's PDF viewer; a failure shows
// a snack while the context exists.
QCoro::Task<void> openDunningNoticePdf(QWidget *context, AppController &controller, QJsonObject notice);

// Dunning notices already created, one card each; the parent loads them and hands in
// what opening a letter or an invoice does.
class DunningNoticeList : public QWidget
{
    Q_OBJECT

public:
    struct Options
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

    DunningNoticeList(const QList<QJsonObject> &notices, Options options, QWidget *parent = nullptr);
};

} // namespace torvana
