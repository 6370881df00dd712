#pragma once

#include "auth/two_factor_challenge.h"
#include "shell/link_page_scaffold.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;

namespace torvana {

class AppController;
class AppTextField;
class ButtonBusyState;
class InfoBox;
class PasswordVisibilityButton;
class SectionCard;
class TwoFactorChallengePanel;

// Sets a new password with the token of a reset link and signs the user in with it.
// When the account has a second factor the page asks for the code in place of the
// password form and stays there until the code is accepted or the user leaves. While an
// account is open, saving first asks, naming it; "Abbrechen" leaves with the link unspent.
class PasswordResetConfirmPage : public QWidget
{
    Q_OBJECT

public:
    using NavigateAction = LinkNavigateAction;

    static constexpr int kMinimumLength = 8;
    static inline const QString kTooShort =
        QStringLiteral("Das Passwort muss mindestens 8 Zeichen lang sein.");
    static inline const QString kMismatch = QStringLiteral("Die Passwörter stimmen nicht überein.");
    // Shown when the password was changed but the sign-in that follows failed.
    static inline const QString kChangedSignInAgain =
        QStringLiteral("Passwort wurde geändert. Bitte melde dich mit dem neuen Passwort an.");
    // Asked after "Du bist als … angemeldet." while an account is open, before the password is set.
    static inline const QString kSwitchQuestion = QStringLiteral(
        "Mit diesem Link abmelden, das neue Passwort setzen und das Konto des Links anmelden?");

    // The token must already have passed the link's format check.
    PasswordResetConfirmPage(AppController &controller, QString token, QWidget *parent = nullptr);

    // How the page goes to "/"; by default it returns to the navigator's first page.
    void setNavigate(NavigateAction navigate);

    bool isBusy() const { return m_busy; }
    bool isSubmitted() const { return m_submitted; }
    bool isChallengeInvalidated() const { return m_challengeInvalidated; }
    // Whether the question before leaving an open account is shown.
    bool isAsking() const { return m_asking; }
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<QString> &twoFactorErrorText() const { return m_twoFactorError; }
    const std::optional<TwoFactorChallenge> &pendingChallenge() const { return m_challenge; }

    LinkPageScaffold *scaffold() const { return m_scaffold; }
    SectionCard *card() const { return m_card; }
    QWidget *passwordForm() const { return m_passwordForm; }
    AppTextField *newPasswordField() const { return m_newPassword; }
    AppTextField *repeatField() const { return m_repeat; }
    // Present only while there is an error text.
    InfoBox *errorBox() const { return m_errorBox; }
    QPushButton *saveButton() const { return m_save; }
    // Present once a second factor was asked for.
    TwoFactorChallengePanel *twoFactorPanel() const { return m_panel; }

private:
    QCoro::Task<void> save();
    QCoro::Task<void> verifyTwoFactor(QString code);

    std::optional<QString> newPasswordMessage() const;
    std::optional<QString> repeatMessage() const;
    void edited();
    void refresh();
    void goTo(const QString &path);

    AppController &m_controller;
    QString m_token;
    NavigateAction m_navigate;

    bool m_busy = false;
    bool m_submitted = false;
    bool m_challengeInvalidated = false;
    bool m_asking = false;
    // The session whose user agreed to leave it for the link's account.
    std::optional<int> m_agreedSession;
    std::optional<QString> m_error;
    std::optional<QString> m_twoFactorError;
    std::optional<TwoFactorChallenge> m_challenge;

    LinkPageScaffold *m_scaffold;
    SectionCard *m_card;
    QWidget *m_passwordForm;
    AppTextField *m_newPassword;
    AppTextField *m_repeat;
    QWidget *m_errorSlot;
    InfoBox *m_errorBox = nullptr;
    QString m_shownError;
    QPushButton *m_save;
    ButtonBusyState *m_saveBusy;
    TwoFactorChallengePanel *m_panel = nullptr;
};

} // namespace torvana
