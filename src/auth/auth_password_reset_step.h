#pragma once

#include "auth/auth_form_step.h"

namespace torvana {

class AuthInlineLink;
class AuthPrimaryButton;
class AuthStepList;

// The step of the sign-in screen that asks for a password-reset link. Its key is
// "password-reset-form".
class AuthPasswordResetStep : public AuthFormStep
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("password-reset-form");

    AuthPasswordResetStep(const AuthFormTexts &texts, bool handset, AuthStepActions actions,
                          QWidget *parent = nullptr);

    AppTextField *emailField() const { return m_email; }
    AuthStepList *stepList() const { return m_steps; }
    AuthPrimaryButton *submitButton() const { return m_submit; }
    AuthInlineLink *loginLink() const { return m_loginLink; }

protected:
    void applyView(const AuthFormView &view) override;

private:
    AppTextField *m_email;
    AuthStepList *m_steps;
    AuthPrimaryButton *m_submit;
    AuthInlineLink *m_loginLink;
};

} // namespace torvana
