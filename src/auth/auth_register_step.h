#pragma once

#include "auth/auth_form_step.h"

namespace torvana {

class AuthConsentCheckbox;
class AuthInlineLink;
class AuthPrimaryButton;
class AuthRuleHint;
class PasswordVisibilityButton;

// The registration step of the sign-in screen: Google and Apple, or display name,
// e-mail and a new password twice, and the consent to the terms. Its key is
// "register-form".
class AuthRegisterStep : public AuthFormStep
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("register-form");
    static inline const QString kMismatch = QStringLiteral("Die Passwörter stimmen nicht überein.");
    static constexpr int kMinimumPasswordLength = 8;

    AuthRegisterStep(const AuthFormTexts &texts, bool handset, AuthStepActions actions,
                     QWidget *parent = nullptr);

    // The repeat differs once it is as long as the password; a shorter one is still being typed.
    static bool repeatMismatches(const QString &password, const QString &repeat);

    AppTextField *displayNameField() const { return m_displayName; }
    AppTextField *emailField() const { return m_email; }
    AppTextField *passwordField() const { return m_password; }
    AppTextField *repeatField() const { return m_repeat; }
    PasswordVisibilityButton *passwordVisibility() const { return m_passwordEye; }
    PasswordVisibilityButton *repeatVisibility() const { return m_repeatEye; }
    AuthRuleHint *lengthRule() const { return m_lengthRule; }
    AuthConsentCheckbox *consent() const { return m_consent; }
    AuthTextLink *termsLink() const { return m_readTerms; }
    AuthTextLink *privacyLink() const { return m_readPrivacy; }
    AuthPrimaryButton *submitButton() const { return m_submit; }
    AuthInlineLink *loginLink() const { return m_loginLink; }

protected:
    void applyView(const AuthFormView &view) override;

private:
    void updatePasswordChecks();

    AppTextField *m_displayName;
    AppTextField *m_email;
    AppTextField *m_password;
    AppTextField *m_repeat;
    PasswordVisibilityButton *m_passwordEye;
    PasswordVisibilityButton *m_repeatEye;
    AuthRuleHint *m_lengthRule;
    AuthConsentCheckbox *m_consent;
    AuthTextLink *m_readTerms;
    AuthTextLink *m_readPrivacy;
    AuthPrimaryButton *m_submit;
    AuthInlineLink *m_loginLink;
};

} // namespace torvana
