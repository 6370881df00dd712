#pragma once

#include "auth/two_factor_challenge.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace torvana {

class TwoFactorCountdown;

// What both two-factor code forms share: the host's state (challenge, busy, error,
// invalidated), the countdown, the code validation and the submit rule. The forms
// never send a request; they hand a valid code to the host's submit action.
class TwoFactorForm : public QWidget
{
    Q_OBJECT

public:
    using SubmitAction = std::function<void(const QString &code)>;
    using CancelAction = std::function<void()>;

    static inline const QString kInvalidCode = QStringLiteral("Bitte gib den 6-stelligen Code ein.");

    // Passing a challenge with another id clears the code and restarts the countdown.
    void setChallenge(const TwoFactorChallenge &challenge);
    const TwoFactorChallenge &challenge() const { return m_challenge; }
    // The host's state, passed again whenever it changes.
    void setHostState(bool busy, std::optional<QString> error, bool invalidated);
    bool isBusy() const { return m_busy; }
    std::optional<QString> hostError() const { return m_error; }
    bool isInvalidated() const { return m_invalidated; }

    // The host marked the challenge void, or its time ran out.
    bool isExpired() const;
    bool isSubmitted() const { return m_submitted; }
    // Shown under the input only after a submit with a code that is not six digits.
    std::optional<QString> validationMessage() const;
    QString countdownText() const;
    TwoFactorCountdown *countdown() const { return m_countdown; }

    // The code without any whitespace.
    static QString normalizeCode(const QString &code);
    static bool isValidCode(const QString &normalized);

public slots:
    void submit();
    void cancel();

protected:
    TwoFactorForm(TwoFactorChallenge challenge, SubmitAction submit, CancelAction cancel, QWidget *parent);

    virtual QString currentCode() const = 0;
    virtual void clearCode() = 0;
    // Puts the keyboard focus into the code input.
    virtual void focusCode() = 0;
    // Selects the whole code, so that typing replaces it.
    virtual void selectCode() = 0;
    // Brings every control in line with the state.
    virtual void refresh() = 0;

    // Any change of the code takes back a submit's validation message.
    void handleCodeChanged();
    bool hasHostError() const { return m_error && !m_error->trimmed().isEmpty(); }

private:
    TwoFactorChallenge m_challenge;
    SubmitAction m_submit;
    CancelAction m_cancel;
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_invalidated = false;
    bool m_submitted = false;
    TwoFactorCountdown *m_countdown;
};

} // namespace torvana
