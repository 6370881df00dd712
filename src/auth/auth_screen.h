#pragma once

#include "auth/auth_form_step.h"
#include "auth/oauth_sign_in_service.h"
#include "auth/two_factor_challenge.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;

namespace torvana {

class AppController;
class AuthScreenSwitcher;
class AuthStepFrame;

// The page shown while the controller holds no token: sign in by e-mail and password,
// register, ask for a password-reset link, Google and Apple, and the second factor
// when the service asks for one. Every successful path ends in
// AppController::authenticate; the page never navigates by itself.
class AuthScreen : public QWidget
{
    Q_OBJECT

public:
    enum class Layout {
        handset, // below 600: the step fills the page
        medium,  // below 880: header and a card, centred
        wide,    // brand panel on the left, the card on the right
    };

    static constexpr int kHandsetBelow = 600;
    static constexpr int kBrandPanelFrom = 880;
    static constexpr int kScrollToTopMs = 220;

    static inline const QString kTermsUrl = QStringLiteral("https://torvana.at/agb");
    static inline const QString kPrivacyUrl = QStringLiteral("https://torvana.at/datenschutz");

    static inline const QString kLoginInvalid = QStringLiteral("Bitte E-Mail-Adresse und Passwort eingeben.");
    static inline const QString kRegisterInvalid = QStringLiteral("Bitte gültige Zugangsdaten eingeben.");
    static inline const QString kPasswordsDiffer = QStringLiteral("Die Passwörter stimmen nicht überein.");
    static inline const QString kConsentMissing =
        QStringLiteral("Bitte AGB und Datenschutzerklärung akzeptieren.");
    static inline const QString kResetEmailInvalid =
        QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein.");
    static inline const QString kResetLinkSent =
        QStringLiteral("Falls ein Konto existiert, wurde ein Link zum Zurücksetzen versendet.");
    static inline const QString kTwoFactorCancelled =
        QStringLiteral("Die Zwei-Faktor-Bestätigung wurde abgebrochen.");
    // Shown for a failure that brings no text of its own, or only an HTML page.
    static inline const QString kFailedWithoutText = QStringLiteral("Anfrage fehlgeschlagen.");

    explicit AuthScreen(AppController &controller, QWidget *parent = nullptr);
    ~AuthScreen() override;

    // Google and Apple sign-in; tests reach fake endpoints and providers through it.
    void setSignInServiceForTesting(OAuthSignInService service);

    // A system back request. While a second factor, the registration or the reset step
    // is shown the page keeps it (answers true) and, unless busy, cancels the second
    // factor or returns to the sign-in step; on the sign-in step it answers false.
    bool handleBackRequest();

    static Layout layoutForWidth(int width);
    Layout layoutMode() const { return m_layout; }

    // The view state, as the steps show it.
    bool isBusy() const { return m_busy; }
    bool isRegisterMode() const { return m_registerMode; }
    bool isResetMode() const { return m_resetMode; }
    bool hasConsent() const { return m_consent; }
    bool isPasswordHidden() const { return m_passwordHidden; }
    bool isRepeatHidden() const { return m_repeatHidden; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &notice() const { return m_notice; }
    const std::optional<QString> &twoFactorError() const { return m_twoFactorError; }
    bool isChallengeInvalidated() const { return m_challengeInvalidated; }
    const std::optional<TwoFactorChallenge> &pendingChallenge() const { return m_challenge; }
    const AuthFormTexts &texts() const { return m_texts; }

    // The step shown now (its object name is its key) and its frame.
    QWidget *currentStep() const;
    AuthStepFrame *currentFrame() const;
    AuthScreenSwitcher *switcher() const { return m_switcher; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    enum class Action { login, registerAccount, requestPasswordReset, google, apple };

    // --- Steps and layouts ---
    // Builds the arrangement for the current width and the first step; runs once.
    void arrange();
    void refresh();
    QString currentStepKey() const;
    QWidget *buildStep(const QString &key);
    AuthStepActions stepActions();
    AuthFormView formView() const;
    void applyLayout(Layout next);
    QScrollArea *attachedScrollArea() const;
    void scrollToTop();
    // The current step's banner (failure or notice) while it is shown, with its text.
    QWidget *shownBanner(QString *text = nullptr) const;
    // Brings a banner that has just appeared into view.
    void revealBanner(QWidget *banner);

    // --- Step changes ---
    void switchMode(bool reset, bool registerMode);
    void showLogin();
    void showRegister();
    void showPasswordReset();
    void cancelTwoFactor();
    void edited(AuthFormField field, const QString &text);
    void openTerms();
    void openPrivacy();

    // --- Requests ---
    void start(Action action);
    QCoro::Task<void> run(Action action);
    QCoro::Task<void> perform(Action action);
    QCoro::Task<void> login();
    QCoro::Task<void> registerAccount();
    QCoro::Task<void> requestPasswordReset();
    QCoro::Task<void> loginWithGoogle();
    QCoro::Task<void> loginWithApple();
    QCoro::Task<void> completeOAuthLogin(OAuthLoginPayload payload);
    // Takes the sign-in answer, or the second-factor challenge it raised.
    QCoro::Task<void> completeAuthenticationRequest(QCoro::Task<QJsonObject> signIn);
    void verifyTwoFactor(const QString &code);
    QCoro::Task<void> runTwoFactorCheck(QString code);

    AppController &m_controller;
    OAuthSignInService m_signIn;

    AuthFormTexts m_texts;
    bool m_busy = false;
    bool m_consent = false;
    bool m_registerMode = false;
    bool m_resetMode = false;
    bool m_passwordHidden = true;
    bool m_repeatHidden = true;
    bool m_challengeInvalidated = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    std::optional<QString> m_twoFactorError;
    std::optional<TwoFactorChallenge> m_challenge;

    Layout m_layout;
    bool m_arranged = false;
    QWidget *m_chrome = nullptr;
    AuthScreenSwitcher *m_switcher;
    QString m_shownKey;
    // The banner last brought into view and its text: each new appearance is revealed once.
    QPointer<QWidget> m_revealedBanner;
    QString m_revealedText;
};

} // namespace torvana
