#pragma once

#include "core/keyed_request.h"
#include "documents/document_email.h"

#include <QDialog>
#include <QJsonObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppTextField;
class DocumentEmailPreview;
class DocumentEmailSendProgress;
class DocumentFlowAppBar;
class EmailSuggestionField;
class TextLabel;
class ViewportTracker;

struct DocumentEmailDialogInputs
{
    // Required: the dialog's delivery is the document's kept e-mail request of this controller.
    AppController *controller = nullptr;
    DocumentEmailKind kind = DocumentEmailKind::invoice;
    qint64 documentId = 0;
    // As shown; callers pass "Rechnung" for an invoice without a number.
    QString documentNumber;
    QString customerName;
    // The gross amount, formatted with its currency.
    QString amountText;
    QString companyName;
    std::optional<QString> initialRecipient;
    // The document may be sent as it is.
    bool canSend = false;
    // The document may be finalised and then sent.
    bool canFinalize = false;
    // Delivers one attempt; completes once the service accepted the e-mail.
    std::function<QCoro::Task<void>(DocumentEmailRequest)> onSend;
    std::function<void()> onOpenPdf;
};

// The dialog that sends one invoice, credit note or offer by e-mail: recipient and
// personal message, the facts of the e-mail, the service's preview, and a progress panel
// while the page's callback delivers. The delivery is the document's kept e-mail request
// of the controller: after a lost answer the recipient and the message that formed it are
// locked, and the next send, here or in a dialog opened later for the same document,
// repeats it unchanged. When a delivery finalised the document on its way, the dialog
// offers only the sending from then on.
class DocumentEmailDialog : public QDialog
{
    Q_OBJECT

public:
    enum class SendState { sending, sent };
    enum class Layout { desktop, handsetDialog, fullScreen };

    explicit DocumentEmailDialog(DocumentEmailDialogInputs inputs, QWidget *parent = nullptr);
    ~DocumentEmailDialog() override;

    // Starts a send, as the send button and Ctrl+Enter do.
    void send();
    // Closes with the given result whatever the state; for callbacks that end the dialog.
    void closeWith(bool result);
    // Closes with false, but only while no send runs or has succeeded.
    void reject() override;

    std::optional<SendState> sendState() const { return m_sendState; }
    // The key of the delivery while one is under way or held.
    std::optional<QString> idempotencyKey() const;
    // A delivery whose answer was lost waits to be repeated: recipient and message are locked.
    bool isLocked() const;
    std::optional<QString> errorText() const { return m_error; }
    Layout currentLayout() const { return m_layout; }
    QString title() const;
    QString subtitle() const;
    QString subject() const;
    QString replyToAddress() const;
    bool previewExpanded() const { return m_previewExpanded; }
    DocumentEmailPreview *preview() const { return m_preview; }
    DocumentEmailSendProgress *progress() const;
    EmailSuggestionField *recipientField() const { return m_recipient; }
    AppTextField *messageField() const { return m_message; }

    // The widest the dialog gets in each layout, and its free room around.
    static constexpr int desktopMaxWidth = 900;
    static constexpr int handsetDialogMaxWidth = 640;
    // Tall enough for the desktop form with its preview; the window may cap it. The
    // height stays put while the form gives way to the progress panel.
    static constexpr int dialogHeight = 720;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool canSubmit() const;
    bool autoFinalize() const;
    void onRecipientChanged(const QString &text);
    void onMessageChanged(const QString &text);
    void schedulePreview();
    QCoro::Task<void> loadPreview(QString message, bool showLoading);
    QCoro::Task<void> runSend();
    void applyPreview();
    void applyLock();
    void updateLengthLine();
    void fitMessageHeight();

    Layout layoutForWindow() const;
    void rebuild();
    void buildDesktop(QVBoxLayout *column);
    void buildHandset(QVBoxLayout *column);
    QWidget *buildAlerts(int spacing);
    QPushButton *buildSendButton();
    QWidget *buildProgress();
    QWidget *buildDesktopForm();
    QWidget *buildHandsetForm();
    QScrollArea *buildScroll(QWidget *body, const QMargins &margins);

    DocumentEmailDialogInputs m_in;

    EmailSuggestionField *m_recipient;
    AppTextField *m_message;
    TextLabel *m_lengthLine;
    DocumentEmailPreview *m_preview;
    QPointer<DocumentEmailSendProgress> m_progress;
    QString m_lastRecipient;
    QString m_lastMessage;
    KeyedRequestPtr m_request;
    // The last attempt's answer was lost (its own or that of the finalising on its way).
    bool m_outcomeUnknown = false;
    // The note it shows meanwhile, with the service's own words when its answer had some.
    QString m_outcomeNote;
    bool m_submitted = false;
    std::optional<SendState> m_sendState;
    bool m_autoFinalizing = false;
    std::optional<QString> m_error;
    std::optional<int> m_formHeight;
    bool m_previewExpanded = true;
    bool m_closed = false;
    int m_messageChrome = 0;

    std::optional<QJsonObject> m_previewRecord;
    bool m_previewLoading = false;
    std::optional<QString> m_previewError;
    std::optional<QString> m_previewMessage;
    int m_previewRequest = 0;
    QTimer *m_previewTimer;
    QString m_pendingPreviewMessage;
    bool m_pendingShowLoading = false;

    Layout m_layout = Layout::desktop;
    ViewportTracker *m_viewport;
    QVBoxLayout *m_outer;
    QWidget *m_root = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_form = nullptr;
    TextLabel *m_subjectValue = nullptr;
};

// Shows the dialog over the context's window and answers true only when it closed
// itself after a successful send.
QCoro::Task<bool> showDocumentEmailDialog(QWidget *context, DocumentEmailDialogInputs inputs);

} // namespace torvana
