#pragma once

#include "auth/profile_rules.h"
#include "kit/page_directory.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace torvana {

class AppController;
class ButtonBusyState;
class TextLabel;
class ViewportTracker;

// The signed-in user's account page: profile, password, authenticator, passkeys,
// recent sign-ins and the deletion of the account. A desktop-wide window shows all of
// it on one page; narrower ones show the half of the section it was opened on.
class ProfileSecurityPage : public QWidget
{
    Q_OBJECT

public:
    ProfileSecurityPage(AppController &controller, ProfileSecuritySection section, QWidget *parent = nullptr);
    ~ProfileSecurityPage() override;

    ProfileSecuritySection section() const { return m_section; }
    // True until the first loads (profile, security, deletion impact) have ended.
    bool isLoading() const { return m_loadsRunning > 0; }

signals:
    void loadFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // --- Loads ---
    QCoro::Task<void> load();
    QCoro::Task<void> loadProfile();
    QCoro::Task<void> loadSecurity();
    // True when this load is the newest and its figures arrived.
    QCoro::Task<bool> loadDeletionImpact(bool showError);
    void applyUserProfile(const QJsonObject &user);

    // --- Profile and password ---
    QJsonObject currentUser() const;
    bool profileDirty() const;
    QString previewName() const;
    QString accountSubtitle() const;
    QCoro::Task<void> saveProfile();
    QCoro::Task<void> changePassword();
    bool passwordSet() const;
    bool passwordChangeAvailable() const;

    // --- Authenticator and passkeys ---
    QCoro::Task<void> setupAuthenticator();
    QCoro::Task<void> confirmAuthenticator();
    QCoro::Task<void> openAuthenticatorApp();
    void cancelAuthenticatorSetup();
    QCoro::Task<void> openAuthenticatorDisableSheet();
    QCoro::Task<void> disableAuthenticator(bool confirmed);
    QCoro::Task<void> removePasskey(QJsonObject passkey);

    // --- Deletion and ownership transfer ---
    QCoro::Task<void> transferCompanyOwnership(QJsonObject company);
    QCoro::Task<void> confirmDeleteAccount();
    QCoro::Task<void> deleteAccount();

    // --- Layout ---
    // The parts a load refreshes on its own, in place, so that the rest of the page and
    // the field being typed in stay as they are.
    enum class Part { profile, password, twoFactor, passkeys, history, deletion };
    bool desktop() const;
    void rebuild();
    QWidget *partHolder(Part part);
    QWidget *buildPart(Part part);
    void refreshPart(Part part);
    void refreshProfileChrome();
    void updateBackButton();
    QWidget *buildTopBar(const QString &title);
    void buildDesktop(QVBoxLayout *column);
    void buildProfileHandset(QVBoxLayout *column);
    void buildSecurityHandset(QVBoxLayout *column);
    QWidget *profileSummary(bool handset);
    QWidget *profileFormDesktop();
    QWidget *personalDataCardHandset();
    QPushButton *profileSaveButton(bool handset);
    QWidget *passwordSection(bool handset);
    QWidget *twoFactorSection(bool handset);
    QWidget *authenticatorSetupPanel(bool handset);
    QWidget *authenticatorDisablePanel();
    QWidget *passkeySection(bool handset);
    QWidget *passkeyRow(const QJsonObject &passkey, bool handset);
    QWidget *loginHistorySection(bool handset);
    QWidget *deletionSection(bool handset);
    QWidget *deletionCompany(const QJsonObject &company, bool handset);
    QWidget *deletionButton(bool handset);
    bool showsPasskeys() const;

    AppController &m_controller;
    const ProfileSecuritySection m_section;

    // What the user typed; the fields are rebuilt from these.
    QString m_displayName;
    ProfileNames m_names;
    QString m_email;
    QString m_salutation;
    QString m_currentPassword;
    QString m_newPassword;
    QString m_repeatPassword;
    QString m_authenticatorCode;
    QString m_disablePassword;
    QString m_disableCode;
    QString m_deletionEmail;
    QString m_deletionPassword;
    QString m_deletionConfirmation;
    // Field messages of a refused profile save, by the service's field name.
    QMap<QString, QString> m_profileFieldErrors;

    std::optional<QJsonObject> m_security;
    std::optional<QJsonObject> m_deletionImpact;
    QList<QJsonObject> m_loginHistory;
    QList<QJsonObject> m_passkeys;
    std::optional<qint64> m_removingPasskeyId;
    // Holds the set-up secret only while the set-up panel is open.
    std::optional<QJsonObject> m_authenticatorSetup;

    bool m_loadingProfile = true;
    bool m_savingProfile = false;
    bool m_changingPassword = false;
    // An authenticator set-up or confirmation is waiting for the service.
    bool m_authenticatorBusy = false;
    bool m_deleting = false;
    bool m_loadingDeletionImpact = true;
    int m_deletionImpactSerial = 0;
    std::optional<qint64> m_transferringCompanyId;
    int m_loadsRunning = 0;

    ViewportTracker *m_viewport;
    QVBoxLayout *m_outer;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_backButton = nullptr;
    QHash<int, QPointer<QWidget>> m_partHolders;
    // Parts that follow the typing without a rebuild.
    QList<QPointer<TextLabel>> m_previewLabels;
    QList<QPointer<TextLabel>> m_subtitleLabels;
    QList<QPointer<QWidget>> m_avatars;
    QList<QPointer<QPushButton>> m_saveButtons;
};

} // namespace torvana
