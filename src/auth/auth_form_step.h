#pragma once

#include "kit/app_text_field.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace torvana {

class AuthOAuthButton;
class AuthStatusBanner;
class AuthStepFrame;
class AuthTextLink;

// The texts the sign-in steps share: typed in one step, still there in the next.
struct AuthFormTexts
{
    QString email;
    QString password;
    QString displayName;
    QString passwordRepeat;
};

enum class AuthFormField { email, password, displayName, passwordRepeat };

// What the sign-in screen shows in its form steps; handed over after every change.
struct AuthFormView
{
    bool busy = false;
    std::optional<QString> error;
    std::optional<QString> notice;
    bool passwordHidden = true;
    bool repeatHidden = true;
    bool consent = false;
};

// What the form steps ask the sign-in screen to do. The screen ignores them while busy.
struct AuthStepActions
{
    std::function<void()> login;
    std::function<void()> registerAccount;
    std::function<void()> requestPasswordReset;
    std::function<void()> showLogin;
    std::function<void()> showRegister;
    std::function<void()> showPasswordReset;
    std::function<void()> loginWithGoogle;
    std::function<void()> loginWithApple;
    std::function<void()> openTerms;
    std::function<void()> openPrivacy;
    std::function<void()> togglePasswordHidden;
    std::function<void()> toggleRepeatHidden;
    std::function<void(bool)> setConsent;
    // Every edit of a shared text.
    std::function<void(AuthFormField, const QString &)> edited;
};

// One form step of the sign-in screen (sign-in, registration, reset request): a step
// frame with the screen's banner, built from the shared texts and driven by the view.
// The step's object name is its key.
class AuthFormStep : public QWidget
{
    Q_OBJECT

public:
    void setView(const AuthFormView &view);
    const AuthFormView &view() const { return m_view; }
    void setHandset(bool handset);
    bool isHandset() const;

    AuthStepFrame *frame() const { return m_frame; }
    // The failure or notice of the step; hidden while there is none.
    AuthStatusBanner *banner() const { return m_banner; }
    bool isBannerShown() const;

protected:
    AuthFormStep(const QString &key, bool handset, AuthStepActions actions, QWidget *parent);

    virtual void applyView(const AuthFormView &view) = 0;
    virtual void handsetChanged(bool handset) { Q_UNUSED(handset) }

    const AuthStepActions &actions() const { return m_actions; }
    bool isBusy() const { return m_view.busy; }
    // The action while idle, none (a disabled control) while busy.
    std::function<void()> unlessBusy(const std::function<void()> &action) const;

    // The banner with the room the step keeps around it; shown only with a text.
    QWidget *bannerSlot(int spaceAbove, int spaceBelow);

    // A field bound to one of the shared texts, starting with its text.
    AppTextField *sharedField(AuthFormField field, const QString &text, AppTextFieldOptions options,
                              const QStringList &autofillHints);
    static AppTextFieldOptions fieldOptions(const QString &label, const QString &key,
                                            FieldKeyboardType keyboard = FieldKeyboardType::text,
                                            bool secret = false);
    // Return in the field runs the action (when idle) instead of moving on.
    void onDone(AppTextField *field, std::function<void()> action);
    static void applySecret(AppTextField *field, bool hidden);

    // "Mit Google anmelden" and, 12 below, "Mit Apple anmelden".
    QWidget *oauthButtons();
    // "AGB" · "Datenschutz".
    QWidget *legalLinks();
    // Leaves a row with the link at its right.
    static QWidget *alignedRight(QWidget *child);
    static QWidget *centred(QWidget *child);

    AuthOAuthButton *googleButton() const { return m_google; }
    AuthOAuthButton *appleButton() const { return m_apple; }

    // Brings the provider buttons and legal links in line with busy.
    void applySharedControls();

private:
    void applyBanner();

    AuthStepActions m_actions;
    AuthFormView m_view;
    AuthStepFrame *m_frame;
    QWidget *m_bannerSlot = nullptr;
    AuthStatusBanner *m_banner = nullptr;
    AuthOAuthButton *m_google = nullptr;
    AuthOAuthButton *m_apple = nullptr;
    AuthTextLink *m_terms = nullptr;
    AuthTextLink *m_privacy = nullptr;
};

} // namespace torvana
