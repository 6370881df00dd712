#pragma once

#include "customers/customer_detail_state.h"
#include "kit/icons.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QScrollArea;
class QVBoxLayout;

namespace torvana {

class AppSegmented;

class AppController;
class EntityActivitySection;
class ViewportTracker;

// One customer with its invoices, offers and dunning notices, the figures about them,
// and the actions on the customer (edit, mail, call, delete). Desktop windows get a
// header card and document cards with charts; narrower ones one scrolling column with
// the document buttons docked at the bottom and the rest in a menu.
class CustomerDetailPage : public QWidget
{
    Q_OBJECT

public:
    CustomerDetailPage(AppController &controller, qint64 customerId, QWidget *parent = nullptr);
    ~CustomerDetailPage() override;

    qint64 customerId() const { return m_customerId; }
    const CustomerDetailState &state() const { return m_state; }
    bool isDeleting() const { return m_deleting; }
    bool isHandsetLook() const { return m_handset; }

    // Reads the customer, then the company's invoices and offers together, then the
    // customer's dunning notices. Only the newest of overlapping loads is shown.
    QCoro::Task<void> load();
    QCoro::Task<void> editCustomer(QJsonObject customer);
    // Asks first; closes the page once the service removed the customer, or shows that it
    // is gone where the page cannot close (a link opened it).
    QCoro::Task<void> deleteCustomer();
    // Whether a change of this customer runs now (its deletion, or a save on another page).
    bool customerChanging() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildDesktop();
    QWidget *buildHandset();
    QWidget *desktopContent(const QJsonObject &customer, QWidget *parent);
    QWidget *handsetContent(const QJsonObject &customer, QWidget *parent);

    QWidget *desktopHeader(const QJsonObject &customer, QWidget *parent);
    QWidget *contactActions(const QJsonObject &customer, QWidget *parent);
    QWidget *missingMasterDataHint(const QJsonObject &customer, QWidget *parent);
    QWidget *quickActions(const QJsonObject &customer, QWidget *parent);
    QWidget *documentControls(QWidget *parent);
    // How a list of one kind of document reads: its card and its empty state.
    struct DocumentListLook
    {
        QString title;
        QString objectName;
        Icon icon;
        QString emptyTitle;
        QString emptyMessage;
    };
    AppSegmented *documentSections(bool countInParentheses, QWidget *parent);
    QWidget *documentList(const DocumentListLook &look, const QList<QJsonObject> &documents,
                          QWidget *(CustomerDetailPage::*tile)(const QJsonObject &, QWidget *),
                          QWidget *parent);
    QWidget *invoiceTile(const QJsonObject &invoice, QWidget *parent);
    QWidget *offerTile(const QJsonObject &offer, QWidget *parent);
    QWidget *showMoreDocumentsButton(qsizetype total, QWidget *parent);
    QWidget *dunningSection(QWidget *parent);
    QWidget *dunningList(QWidget *parent);

    QWidget *handsetHero(const QJsonObject &customer, QWidget *parent);
    QWidget *handsetActionBar(const QJsonObject &customer, bool inlineBar, QWidget *parent);
    QWidget *handsetMissingDataHint(const QJsonObject &customer, QWidget *parent);
    QWidget *handsetDocuments(QWidget *parent);
    QWidget *handsetInvoiceCard(const QJsonObject &invoice, QWidget *parent);
    QWidget *handsetOfferCard(const QJsonObject &offer, QWidget *parent);
    QWidget *handsetMasterData(const QJsonObject &customer, QWidget *parent);
    QWidget *handsetLoadError(QWidget *parent);
    // The activity timeline, last on both layouts.
    QWidget *activitySection(QWidget *parent);

    void chooseYear(const QString &year);
    void chooseSection(CustomerDocumentSection section);
    void showMore();
    QCoro::Task<void> chooseYearFromSheet();
    QCoro::Task<void> showHandsetMoreActions(QJsonObject customer);
    QCoro::Task<void> openDocument(QWidget *page);
    QCoro::Task<void> mailCustomer(QString address);
    QCoro::Task<void> callCustomer(QString number);
    QCoro::Task<bool> showDeleteCustomerDialog(QJsonObject customer);

    AppController &m_controller;
    qint64 m_customerId;
    CustomerDetailState m_state;
    bool m_deleting = false;
    // The customer was deleted while the page could not go (a link opened it).
    bool m_deleted = false;
    bool m_handset = false;
    bool m_docked = false;
    int m_loadSerial = 0;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_frame;
    QPointer<QScrollArea> m_scroll;
    ViewportTracker *m_viewport;
    QPointer<EntityActivitySection> m_activity;
};

} // namespace torvana
