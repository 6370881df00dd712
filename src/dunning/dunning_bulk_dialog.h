#pragma once

#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace torvana {

class AppController;

// What every notice of one bulk run shares, as typed.
struct DunningBulkSettings
{
    QString deadline; // "dd.MM.yyyy" as typed
    QString fee;
    bool interestEnabled = false;
};

// The level of the next notice of a candidate: its "nextLevel" when it is a known level, else
// the one after its last.
QString dunningCandidateNextLevel(const QJsonObject &candidate);
// The body that creates the candidate's notice by e-mail with the default text of its level.
QJsonObject dunningBulkRequestBody(const QJsonObject &candidate, const DunningBulkSettings &settings);
// The sum of the candidates' gross amounts in their one currency; empty for mixed currencies.
QString dunningCandidatesTotal(const QList<QJsonObject> &candidates);
// "2 Mahnungen gesendet (Zahlungserinnerung, 1. Mahnung), 1 fehlgeschlagen.": the count of the
// notices sent, the levels they carried (`sentLevels`, one per notice, in the service's words;
// several of one level as "2 × …") and the count of those that failed.
QString dunningBulkResultText(const QStringList &sentLevels, int failed);

// Sends one notice by e-mail per chosen overdue invoice, one after the other, with one
// deadline, fee and interest choice for all. Invoices without an e-mail address are
// skipped. Each invoice's notice goes through its kept request, so that a row whose answer
// was lost is repeated unchanged (a retry here, or the next dialog for that invoice) and
// cannot dun it twice.
class DunningBulkDialog : public QDialog
{
    Q_OBJECT

public:
    // unknown: an answer was lost, the notice may exist; the next attempt repeats it.
    enum class RowState { ready, skipped, waiting, sending, sent, failed, unknown };

    DunningBulkDialog(AppController &controller, QList<QJsonObject> candidates, QWidget *parent = nullptr);
    ~DunningBulkDialog() override;

    void send();
    // Sends the failed rows again, and repeats those whose answer was lost.
    void retryFailed();
    // Closes with the number sent, unless a run is under way.
    void reject() override;

    bool isRunning() const { return m_running; }
    bool isDone() const { return m_done; }
    int sentCount() const;
    // The levels of the notices sent, one per notice, in the rows' order.
    QStringList sentLevels() const;
    int failedCount() const;
    int unknownCount() const;
    RowState rowState(qint64 invoiceId) const;
    // The row's failure, or the note of a request that waits to be repeated.
    QString rowError(qint64 invoiceId) const;
    // The level of the row's notice: the one it was sent with, else that of the request that
    // waits to be repeated (whatever the candidate offers now), else the candidate's next.
    QString rowLevel(const QJsonObject &candidate) const;
    QList<QJsonObject> sendable() const;
    QList<QJsonObject> skipped() const;
    QString title() const;
    DunningBulkSettings settings() const { return m_settings; }
    bool isDialogFrame() const { return m_dialogFrame; }

    static constexpr int maxWidth = 620;
    static constexpr int maxHeight = 760;

signals:
    // The row's state changed (for tests and assistive technology).
    void rowChanged(qint64 invoiceId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> run(QList<QJsonObject> rows);
    bool stillShown(int sessionGeneration) const;
    void closeWithCount();
    void rebuild();
    QWidget *buildContent();
    QWidget *buildSettingsCard();
    QWidget *buildRow(const QJsonObject &candidate);
    QWidget *buildSkipNotice();
    QWidget *buildActionRow();
    QWidget *buildDialogHeader();

    AppController &m_controller;
    QList<QJsonObject> m_candidates;
    DunningBulkSettings m_settings;
    QString m_today;
    bool m_running = false;
    bool m_done = false;
    bool m_closed = false;
    QHash<qint64, RowState> m_states;
    QHash<qint64, QString> m_errors;
    // The level each notice sent from this dialog carried.
    QHash<qint64, QString> m_sentLevels;

    bool m_dialogFrame = true;
    QVBoxLayout *m_outer;
    QPointer<QWidget> m_root;
    QPointer<QScrollArea> m_scroll;
};

// Opens the dialog over the context's window and answers the number of notices sent (0
// when it was closed before sending).
QCoro::Task<int> showDunningBulkDialog(QWidget *context, AppController &controller,
                                       QList<QJsonObject> candidates);

} // namespace torvana
