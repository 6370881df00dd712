#pragma once

#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QList>

#include <QCoro/QCoroTask>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppTextField;
class InvoiceBatchSendRowView;
class InvoiceBatchSendRun;
class LiveAnnouncer;
class TextLabel;
class ViewportTracker;
class DocumentEmailAlert;
struct InvoiceBatchSendRow;

// Sends several invoices by e-mail in one go: one row per invoice with its address, one
// personal message for all, then drafts finalised and e-mails sent one after the other,
// each row with its state and error; failed rows can be sent again. It closes with the
// number of invoices sent. Below 600 pixels it fills the window.
class InvoiceBatchSendDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Layout { wide, narrow };

    InvoiceBatchSendDialog(AppController &controller, const QList<QJsonObject> &invoices,
                           QWidget *parent = nullptr);
    ~InvoiceBatchSendDialog() override;

    InvoiceBatchSendRun *run() const { return m_run; }
    Layout currentLayout() const { return m_layout; }
    AppTextField *emailField(qint64 invoiceId) const;
    AppTextField *messageField() const { return m_message; }
    QList<InvoiceBatchSendRowView *> rowViews() const { return m_rowViews; }
    TextLabel *progressLabel() const { return m_progressText; }
    DocumentEmailAlert *draftNotice() const { return m_draftNotice; }

    // Starts a run of all rows, or with retry of the failed ones, as the buttons do.
    void startRun(bool retry = false);
    // Closes with the number of rows sent; not while a run goes on.
    void closeWithCount();
    // Escape and the window's close: as the close button.
    void reject() override;

    static constexpr int maxWidth = 760;
    static constexpr int maxHeight = 820;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void finishWith(int result);
    void onRunChanged();
    void takeAddresses();
    void showAddressErrors();
    QString structureKey() const;
    void rebuild();
    void updateInPlace();
    void updateAttention(AppTextField *field);
    void buildWide(QVBoxLayout *column);
    void buildNarrow(QVBoxLayout *column);
    QWidget *buildProgress();
    QWidget *buildForm(bool narrow);
    QPushButton *buildSubmit();
    QPushButton *buildRetry();
    QPushButton *buildDone();
    Layout layoutForWindow() const;

    InvoiceBatchSendRun *m_run;
    QHash<const InvoiceBatchSendRow *, AppTextField *> m_emailFields;
    AppTextField *m_message;
    bool m_addressesTaken = false;
    bool m_closed = false;
    int m_result = 0;

    Layout m_layout = Layout::wide;
    ViewportTracker *m_viewport;
    QVBoxLayout *m_outer;
    QWidget *m_root = nullptr;
    QScrollArea *m_scroll = nullptr;
    QString m_builtKey;
    QList<InvoiceBatchSendRowView *> m_rowViews;
    TextLabel *m_progressText = nullptr;
    QWidget *m_progressBar = nullptr;
    LiveAnnouncer *m_announcer = nullptr;
    DocumentEmailAlert *m_draftNotice = nullptr;
};

// Shows the dialog over the context's window (a tap beside it does not close it) and
// answers the number of invoices sent, 0 when it closed without one.
QCoro::Task<int> showInvoiceBatchSendDialog(QWidget *context, AppController &controller,
                                            QList<QJsonObject> invoices);

} // namespace torvana
