#pragma once

#include "auth/auth_form_step.h"

namespace torvana {

class AuthInlineLink;
class AuthPrimaryButton;
class PasswordVisibilityButton;
class TextLabel;

// The first step of the sign-in screen: e-mail and password, the way to a reset link
// and to a new account, Google and Apple. Its key is "login-form".
class AuthLoginStep : public AuthFormStep
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("login-form");

    AuthLoginStep(const AuthFormTexts &texts, bool handset, AuthStepActions actions,
                  QWidget *parent = nullptr);

    AppTextField *emailField() const { return m_email; }
    AppTextField *passwordField() const { return m_password; }
    PasswordVisibilityButton *passwordVisibility() const { return m_eye; }
    AuthTextLink *forgotPasswordLink() const { return m_forgot; }
    AuthPrimaryButton *submitButton() const { return m_submit; }
    AuthInlineLink *registerLink() const { return m_registerLink; }
    // The wordmark above the title, shown on handsets only.
    QWidget *wordmark() const { return m_wordmarkRow; }

protected:
    void applyView(const AuthFormView &view) override;
    void handsetChanged(bool handset) override;

private:
    QWidget *m_wordmarkRow;
    AppTextField *m_email;
    AppTextField *m_password;
    PasswordVisibilityButton *m_eye;
    AuthTextLink *m_forgot;
    AuthPrimaryButton *m_submit;
    AuthInlineLink *m_registerLink;
};

} // namespace torvana
