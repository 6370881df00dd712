#pragma once

#include "core/keyed_request.h"
#include "kit/confirm_dialog_summary.h"

#include <QDialog>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QCheckBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppTextField;
class ButtonBusyState;
class TextLabel;

// The page a customer opens from an offer's link: the offer read-only, its PDF, and the
// decision to accept or decline it. It needs no session, and none of its requests carries
// the signed-in user's token.
class PublicOfferDecisionPage : public QWidget
{
    Q_OBJECT

public:
    PublicOfferDecisionPage(AppController &controller, QString token, QWidget *parent = nullptr);

    QString token() const { return m_token; }
    const std::optional<QJsonObject> &shownOffer() const { return m_offer; }
    bool isLoading() const { return m_loading; }
    bool isDownloading() const { return m_downloading; }
    QString loadError() const { return m_error; }
    // The name typed in the decision dialog; it outlives a cancelled dialog.
    QString nameInput() const { return *m_name; }

    QCoro::Task<void> load();
    QCoro::Task<void> downloadPdf();
    QCoro::Task<void> openDecisionDialog(QString decision);

protected:
    bool event(QEvent *event) override;

private:
    void rebuild();
    void updateBackControl();
    QWidget *buildHeader();
    QWidget *buildErrorCard(QWidget *parent);
    void buildSections(QVBoxLayout *column, QWidget *parent);
    QWidget *buildOverviewCard(QWidget *parent);
    QWidget *buildLinesCard(QWidget *parent, const QList<QJsonObject> &lines);
    QWidget *buildBottomBar();

    AppController &m_controller;
    QString m_token;
    std::shared_ptr<QString> m_name = std::make_shared<QString>();
    std::optional<QJsonObject> m_offer;
    bool m_loading = true;
    // Counts loads: only the newest one's answer is shown.
    int m_loadSequence = 0;
    bool m_downloading = false;
    QString m_error;

    QVBoxLayout *m_column;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_bottom = nullptr;
    QPointer<QToolButton> m_back;
    bool m_shownSignedIn = false;
};

// The dialog that stores the customer's decision through the link's kept request: a retry
// after a failure is the same request, and a decision whose answer was lost is shown locked
// and repeated unchanged, also in a dialog opened later. It cannot be dismissed while a
// decision is on its way.
class PublicOfferDecisionDialog : public QDialog
{
    Q_OBJECT

public:
    PublicOfferDecisionDialog(AppController &controller, QString token, QString decision,
                              KeyedRequestPtr request, std::shared_ptr<QString> name,
                              const ConfirmDialogSummaryData &summary, QWidget *parent = nullptr);

    // The key of the request under way or held; empty before the first send.
    QString idempotencyKey() const;
    QString decision() const { return m_decision; }
    // A sent decision's answer was lost: the dialog repeats it unchanged.
    bool isHeld() const;
    bool isSubmitting() const { return m_submitting; }
    bool isReady() const;
    QString errorText() const { return m_errorText; }
    // The stored decision's answer once the dialog closed with it.
    const std::optional<QJsonObject> &reply() const { return m_reply; }

    QCoro::Task<void> submit();

protected:
    void paintEvent(QPaintEvent *event) override;
    void done(int result) override;

private:
    void refresh();

    AppController &m_controller;
    QString m_token;
    QString m_decision;
    KeyedRequestPtr m_request;
    std::shared_ptr<QString> m_name;
    QString m_heldName;
    bool m_submitting = false;
    QString m_errorText;
    std::optional<QJsonObject> m_reply;

    AppTextField *m_nameField;
    QCheckBox *m_confirm;
    QWidget *m_error;
    TextLabel *m_errorLabel;
    QWidget *m_heldNote;
    TextLabel *m_heldLabel;
    QPushButton *m_cancel;
    QPushButton *m_submit;
    ButtonBusyState *m_busy;
};

} // namespace torvana
