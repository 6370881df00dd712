#pragma once

#include "shell/link_page_scaffold.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;

namespace torvana {

class AppController;
class InfoBox;
class SectionCard;
class TextLabel;

// Signs in with the one-time token of a QR code scanned on another device. The token
// is redeemed once, as soon as the page exists; success goes to the start, a failure
// stays on the page with its reason and a way back to the start. While an account is
// open the page first asks, naming it, and redeems only when the user agrees; otherwise
// it leaves with the token unspent.
class QrLoginPage : public QWidget
{
    Q_OBJECT

public:
    using NavigateAction = LinkNavigateAction;

    static inline const QString kSigningIn = QStringLiteral("Du wirst angemeldet …");
    static inline const QString kInvalidCode =
        QStringLiteral("Dieser QR-Code ist ungültig oder abgelaufen. Erzeuge am Computer einen neuen Code.");
    // Asked after "Du bist als … angemeldet." while an account is open.
    static inline const QString kSwitchQuestion =
        QStringLiteral("Mit diesem QR-Code abmelden und ein anderes Konto anmelden?");

    // The token must already have passed the link's format check.
    QrLoginPage(AppController &controller, QString token, QWidget *parent = nullptr);

    // How the page goes to "/"; by default it returns to the navigator's first page.
    void setNavigate(NavigateAction navigate);

    const std::optional<QString> &errorText() const { return m_error; }
    // Whether the question before leaving an open account is shown.
    bool isAsking() const { return m_asking; }

    LinkPageScaffold *scaffold() const { return m_scaffold; }
    // Present while the sign-in runs (not while the page asks first).
    QWidget *progressView() const { return m_progress; }
    // Present once the sign-in failed.
    SectionCard *errorCard() const { return m_errorCard; }
    InfoBox *errorBox() const { return m_errorBox; }
    QPushButton *startPageButton() const { return m_startButton; }

private:
    QCoro::Task<void> redeem();
    void showError(const QString &text);
    void goTo(const QString &path);

    AppController &m_controller;
    QString m_token;
    std::optional<QString> m_error;
    bool m_asking = false;
    NavigateAction m_navigate;

    LinkPageScaffold *m_scaffold;
    QWidget *m_progress = nullptr;
    SectionCard *m_errorCard = nullptr;
    InfoBox *m_errorBox = nullptr;
    QPushButton *m_startButton = nullptr;
};

} // namespace torvana
