#pragma once

#include "auth/two_factor_form.h"

class QLineEdit;
class QPushButton;

namespace torvana {

class ButtonBusyState;
class InfoBox;
class TextLabel;
class TwoFactorCountdownRow;

// The two-factor form of the password-reset page: a plain column inside the host's
// card with its own heading, a single code input and a filled confirm button. Its
// key is "two-factor-" and the challenge id.
class TwoFactorChallengePanel : public TwoFactorForm
{
    Q_OBJECT

public:
    static inline const QString kLabel = QStringLiteral("6-stelliger Authenticator-Code");

    TwoFactorChallengePanel(TwoFactorChallenge challenge, SubmitAction submit, CancelAction cancel,
                            const QString &cancelLabel, QWidget *parent = nullptr);

    TextLabel *heading() const { return m_heading; }
    TextLabel *messageLabel() const { return m_message; }
    TwoFactorCountdownRow *countdownRow() const { return m_countdownRow; }
    // Shown only while the host has an error.
    InfoBox *errorBox() const { return m_errorBox; }
    QLineEdit *codeInput() const { return m_input; }
    TextLabel *validationLabel() const { return m_validation; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    QString currentCode() const override;
    void clearCode() override;
    void focusCode() override;
    void selectCode() override;
    void refresh() override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_cancelLabel;
    TextLabel *m_heading;
    TextLabel *m_message;
    TwoFactorCountdownRow *m_countdownRow;
    QWidget *m_errorSlot;
    InfoBox *m_errorBox = nullptr;
    QString m_shownError;
    TextLabel *m_caption;
    QLineEdit *m_input;
    TextLabel *m_validation;
    QPushButton *m_confirm;
    QPushButton *m_cancelButton;
    ButtonBusyState *m_confirmBusy;
    bool m_built = false;
    bool m_focusedOnce = false;
};

} // namespace torvana
