#pragma once

#include "auth/two_factor_form.h"

namespace torvana {

class AuthCodeField;
class AuthPrimaryButton;
class AuthStatusBanner;
class AuthStepFrame;
class AuthTextLink;
class TextLabel;
class TwoFactorCountdownRow;

// The two-factor step of the sign-in screen: the challenge's message, the six-box
// code field, the countdown, "Code bestätigen" and the way back. Its key is
// "two-factor-" and the challenge id.
class AuthTwoFactorStep : public TwoFactorForm
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Zwei-Faktor-Bestätigung");
    static inline const QString kErrorTitle = QStringLiteral("Code konnte nicht bestätigt werden");

    AuthTwoFactorStep(TwoFactorChallenge challenge, bool handset, SubmitAction submit, CancelAction cancel,
                      QWidget *parent = nullptr);

    void setHandset(bool handset);

    AuthStepFrame *frame() const { return m_frame; }
    TextLabel *messageLabel() const { return m_message; }
    // Shown only while the host has an error.
    AuthStatusBanner *errorBanner() const { return m_banner; }
    AuthCodeField *codeField() const { return m_code; }
    TwoFactorCountdownRow *countdownRow() const { return m_countdownRow; }
    AuthTextLink *cancelLink() const { return m_cancelLink; }
    AuthPrimaryButton *confirmButton() const { return m_confirm; }

protected:
    QString currentCode() const override;
    void clearCode() override;
    void focusCode() override;
    void selectCode() override;
    void refresh() override;

private:
    AuthStepFrame *m_frame;
    TextLabel *m_message;
    QWidget *m_bannerSlot;
    AuthStatusBanner *m_banner;
    AuthCodeField *m_code;
    TwoFactorCountdownRow *m_countdownRow;
    AuthTextLink *m_cancelLink;
    AuthPrimaryButton *m_confirm;
    bool m_built = false;
};

} // namespace torvana
