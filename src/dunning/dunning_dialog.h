#pragma once

#include "core/keyed_request.h"
#include "dunning/dunning_dialog_rules.h"

#include <QDialog>
#include <QJsonObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace torvana {

class AppController;
class DocumentEmailPreview;
class DocumentEmailSendProgress;
class EmailSuggestionField;
class RichNotesController;
class TextLabel;
class ViewportTracker;

// The dialog that writes one dunning notice, for an overdue invoice (its candidate) or a
// claim without an invoice: the letter ("Mahnung") and the delivery ("Versand"), then the
// service creates the notice. One state behind two frames: a centred dialog from 600
// pixels of window width, a full-window flow below. The notice's request is the invoice's
// (or the claim's) kept request of the controller: when an answer was lost it is held, the
// letter that formed it is shown and locked, and the next send, in this dialog or in one
// opened later for the same invoice, repeats it unchanged.
class DunningDialog : public QDialog
{
    Q_OBJECT

public:
    DunningDialog(AppController &controller, std::optional<QJsonObject> candidate, DunningClaimDraft draft,
                  QWidget *parent = nullptr);
    ~DunningDialog() override;

    // The actions behind the buttons, as a person starts them.
    void next();
    void back();
    void send();
    void showPdfPreview();
    void changeLevel(const QString &level);
    void chooseDelivery(const QString &delivery);
    void pickCustomer();
    // Closes without a result, unless a notice is being created.
    void reject() override;

    int step() const { return m_step; }
    bool isClaim() const { return !m_candidate.has_value(); }
    bool isSending() const { return m_sending; }
    bool isSent() const { return m_sent; }
    bool isAttempted() const { return m_attempted; }
    bool isPdfLoading() const { return m_pdfLoading; }
    // The key of the notice's request while one is under way or held.
    std::optional<QString> idempotencyKey() const;
    // The request of a send whose answer was lost waits to be repeated: the letter is locked.
    bool isLocked() const;
    std::optional<QString> errorText() const { return m_error; }
    // The service refused the notice as made on an older state of the invoice.
    bool metNewerState() const { return m_metNewerState; }
    QString level() const { return m_level; }
    QString delivery() const { return m_delivery; }
    std::optional<qint64> claimCustomerId() const { return m_claimCustomerId; }
    std::optional<QJsonObject> claimCustomer() const { return m_claimCustomer; }
    // The created notice once the service answered.
    std::optional<QJsonObject> result() const { return m_result; }

    bool isDialogFrame() const { return m_dialogFrame; }
    bool isWide() const { return m_wide; }
    bool isCompact() const { return m_compact; }

    bool letterStepValid() const;
    QJsonObject requestBody() const;
    QString currency() const;
    QString salutation() const;
    QString headerSubtitle() const;
    QString overdueText() const;
    // The running summary as plain text ("1.013,50 € bis 24.03.2026 an …").
    QString runningSummary(bool withRecipient) const;
    QString sendButtonText() const;

    DocumentEmailPreview *preview() const { return m_preview; }
    DocumentEmailSendProgress *progress() const;

    static constexpr int previewDebounceMs = 400;
    static constexpr int successHoldMs = 1100;
    static constexpr int maxWidth = 880;

signals:
    // The service created the notice; emitted as the dialog closes with it.
    void created(const QJsonObject &notice);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // --- behaviour (dunning_dialog.cpp) ---
    void fillIn(const DunningClaimDraft &draft);
    QCoro::Task<void> loadClaimCustomer(qint64 customerId);
    DunningLetterInput letterInput() const;
    std::optional<double> grossAmount() const;
    void letterEdited();
    void showKeptLetter(const QJsonObject &body);
    void onRecipientNameChanged(const QString &text);
    void onRecipientEmailChanged(const QString &text);
    void schedulePreview(bool now);
    QCoro::Task<void> loadPreview();
    QCoro::Task<void> runPdfPreview();
    QCoro::Task<void> runSend();
    QCoro::Task<void> runPickCustomer();
    void closeWith(std::optional<QJsonObject> notice);
    void showLetterAfterFailedCheck();

    // --- view (dunning_dialog_view.cpp) ---
    bool layoutChanged() const;
    void rebuild();
    void refreshDerived();
    void buildDialogFrame(QVBoxLayout *column);
    void buildFullScreenFrame(QVBoxLayout *column);
    QWidget *buildDialogHeader();
    QWidget *buildStepper();
    QWidget *buildDialogActions();
    QWidget *buildBottomBar();
    QWidget *buildContent();
    QWidget *buildLetterStep();
    QWidget *buildDeliveryStep();
    QWidget *buildSummaryPanel();
    QWidget *buildSendProgress();
    QPushButton *buildSendButton();
    QPushButton *buildPdfPreviewButton();
    QScrollArea *buildScroll(QWidget *body, const QMargins &margins);
    void scrollToTopLater();
    void showAllMessages();

    AppController &m_controller;
    std::optional<QJsonObject> m_candidate;

    int m_step = 0;
    bool m_attempted = false;
    bool m_metNewerState = false;
    std::optional<QString> m_error;
    QString m_level;
    QString m_deadline;
    QString m_today;
    QString m_openAmount;
    QString m_fee;
    bool m_interestEnabled = false;
    QString m_interestRate;
    RichNotesController *m_message;
    QString m_delivery;
    QString m_recipientEmail;
    bool m_emailEdited = false;
    std::optional<QJsonObject> m_claimCustomer;
    std::optional<qint64> m_claimCustomerId;
    QString m_recipientName;
    QString m_recipientAddress;
    QString m_claimTitle;
    QString m_claimDueDate;
    bool m_sending = false;
    bool m_sent = false;
    bool m_pdfLoading = false;
    KeyedRequestPtr m_request;
    std::optional<QJsonObject> m_previewAnswer;
    bool m_previewLoading = false;
    std::optional<QString> m_previewError;
    QTimer *m_previewTimer;
    int m_previewRequest = 0;
    bool m_closed = false;
    std::optional<QJsonObject> m_result;

    bool m_dialogFrame = true;
    bool m_wide = true;
    bool m_compact = false;
    bool m_built = false;
    ViewportTracker *m_viewport;
    QVBoxLayout *m_outer;
    QWidget *m_root = nullptr;
    QScrollArea *m_scroll = nullptr;
    int m_scrollValue = 0;
    DocumentEmailPreview *m_preview;
    // Kept across rebuilds, with its completion list.
    EmailSuggestionField *m_emailField;
    QPointer<DocumentEmailSendProgress> m_progress;
    // Shown texts that follow every edit without a rebuild.
    QList<QPointer<QLabel>> m_summaryLabels;
    QPointer<QWidget> m_summaryHost;
    QPointer<TextLabel> m_grossHint;
    QPointer<TextLabel> m_interestDays;
    QPointer<TextLabel> m_salutation;
    QPointer<TextLabel> m_barAmount;
    QPointer<TextLabel> m_barRecipient;
    QPointer<TextLabel> m_subject;
    QPointer<TextLabel> m_customerAddress;
};

// Opens the dialog over the context's window and answers the created notice, or nothing
// when it was closed without one. A notice made as PDF is downloaded and opened here.
QCoro::Task<std::optional<QJsonObject>>
showDunningDialog(QWidget *context, AppController &controller, std::optional<QJsonObject> candidate,
                  std::optional<DunningClaimDraft> draft = std::nullopt);

} // namespace torvana
