#include "auth/two_factor_form.h"

#include "auth/two_factor_countdown.h"

#include <QRegularExpression>

namespace torvana {

TwoFactorForm::TwoFactorForm(TwoFactorChallenge challenge, SubmitAction submit, CancelAction cancel,
                             QWidget *parent)
    : QWidget(parent), m_challenge(std::move(challenge)), m_submit(std::move(submit)),
      m_cancel(std::move(cancel)), m_countdown(new TwoFactorCountdown(this))
{
    m_countdown->reset(m_challenge.expiresInSeconds);
    // Connected after the first reset: the subclass is not built yet.
    connect(m_countdown, &TwoFactorCountdown::changed, this, [this] { refresh(); });
}

void TwoFactorForm::setChallenge(const TwoFactorChallenge &challenge)
{
    const bool fresh = challenge.challengeId != m_challenge.challengeId;
    m_challenge = challenge;
    if (fresh) {
        clearCode();
        m_submitted = false;
        m_countdown->reset(m_challenge.expiresInSeconds);
    }
    refresh();
}

void TwoFactorForm::setHostState(bool busy, std::optional<QString> error, bool invalidated)
{
    const bool checkEnded = m_busy && !busy;
    m_busy = busy;
    m_error = std::move(error);
    m_invalidated = invalidated;
    refresh();
    // The input was disabled during the check and lost the focus with it; after a
    // failure the user types the next code straight away. A refused code is gone, so
    // Enter cannot spend another attempt on it; a code that never reached the service
    // stays, selected, for another try or to be typed over.
    if (checkEnded && hasHostError() && !isExpired()) {
        const bool keep = twoFactorFailureKeepsCode(*m_error);
        if (!keep)
            clearCode();
        focusCode();
        if (keep)
            selectCode();
    }
}

bool TwoFactorForm::isExpired() const
{
    return m_invalidated || m_countdown->remainingSeconds() < 1;
}

std::optional<QString> TwoFactorForm::validationMessage() const
{
    if (m_submitted && !isValidCode(normalizeCode(currentCode())))
        return kInvalidCode;
    return std::nullopt;
}

QString TwoFactorForm::countdownText() const
{
    return TwoFactorCountdown::text(m_countdown->remainingSeconds(), isExpired());
}

QString TwoFactorForm::normalizeCode(const QString &code)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return QString(code).remove(whitespace);
}

bool TwoFactorForm::isValidCode(const QString &normalized)
{
    static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
    return sixDigits.match(normalized).hasMatch();
}

void TwoFactorForm::submit()
{
    if (m_busy || isExpired())
        return;
    m_submitted = true;
    refresh();
    const QString code = normalizeCode(currentCode());
    if (isValidCode(code) && m_submit)
        m_submit(code);
}

void TwoFactorForm::cancel()
{
    if (m_busy)
        return;
    if (m_cancel)
        m_cancel();
}

void TwoFactorForm::handleCodeChanged()
{
    m_submitted = false;
    refresh();
}

} // namespace torvana
