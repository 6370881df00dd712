/*
 * Lays out the code entry step inside an AuthStepFrame and keeps it in line with the state held by
 * TwoFactorForm. The constructor builds the widgets once; after that refresh() derives their texts
 * and enabled states from the challenge, busy, expired and error values. Input flows the other
 * way: the code field, confirm button, cancel link and back arrow call into the base form, which
 * reaches the field through the small overrides.
 */
#include "auth/auth_two_factor_step.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_code_field.h"
#include "auth/auth_palette.h"
#include "auth/auth_primary_button.h"
#include "auth/auth_status_banner.h"
#include "auth/auth_step_frame.h"
#include "auth/auth_text_link.h"
#include "auth/two_factor_countdown_row.h"
#include "kit/text_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace torvana {

// The cancel link and confirm button start without a parent. The footer row adopts the first and
// setPrimaryButton() the second further down.
AuthTwoFactorStep::AuthTwoFactorStep(TwoFactorChallenge challenge, bool handset, SubmitAction submit,
                                     CancelAction cancel, QWidget *parent)
    : TwoFactorForm(std::move(challenge), std::move(submit), std::move(cancel), parent),
      m_frame(new AuthStepFrame(handset, this)), m_message(new TextLabel({}, m_frame)),
      m_bannerSlot(new QWidget(m_frame)), m_banner(new AuthStatusBanner({}, true, kErrorTitle, m_bannerSlot)),
      m_code(new AuthCodeField(QStringLiteral("6-stelliger Authenticator-Code"), m_frame)),
      m_countdownRow(new TwoFactorCountdownRow({18, 6, 13, 400, 600, authColors::failure}, m_frame)),
      m_cancelLink(new AuthTextLink({}, {}, 15, false, authColors::link)),
      m_confirm(new AuthPrimaryButton(QStringLiteral("Code bestätigen")))
{
    markAutofillGroup(this);
    m_frame->setTitle(kTitle);
    m_frame->setTopSpacing(24);

    m_message->setObjectName(QStringLiteral("two-factor-message"));
    m_message->setTextFont(16, 400);
    m_message->setTextColor(authColors::ink);

    auto *bannerLayout = new QVBoxLayout(m_bannerSlot);
    // The gap above the banner belongs to the slot, so hiding the slot removes the 16 pixels
    // together with the banner.
    bannerLayout->setContentsMargins(0, 16, 0, 0);
    bannerLayout->addWidget(m_banner);
    m_banner->setObjectName(QStringLiteral("two-factor-error"));

    m_code->setObjectName(QStringLiteral("two-factor-code"));
    m_code->setAutofocus(true);
    connect(m_code, &AuthCodeField::codeChanged, this, [this] { handleCodeChanged(); });
    // Submitting from the field ends in the same submit() as the confirm button.
    connect(m_code, &AuthCodeField::submitted, this, &TwoFactorForm::submit);

    QVBoxLayout *content = m_frame->contentLayout();
    content->addWidget(m_message);
    content->addWidget(m_bannerSlot);
    content->addSpacing(24);
    content->addWidget(m_code);
    content->addSpacing(10);
    content->addWidget(m_countdownRow);

    m_cancelLink->setObjectName(QStringLiteral("two-factor-cancel"));
    auto *footer = new QWidget;
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->addStretch(1);
    footerRow->addWidget(m_cancelLink);
    footerRow->addStretch(1);
    m_frame->addFooter(footer);

    m_confirm->setObjectName(QStringLiteral("two-factor-submit"));
    m_confirm->setBusyLabel(QStringLiteral("Code wird geprüft …"));
    m_frame->setPrimaryButton(m_confirm);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_frame);

    // Until this is set, refresh() returns at once, so it cannot run on a half-assembled step. The
    // call below then fills in the first state.
    m_built = true;
    refresh();
}

void AuthTwoFactorStep::setHandset(bool handset)
{
    // Only the frame is rearranged. The code field and the other content widgets are the same
    // objects afterwards, so pointers to them stay valid.
    m_frame->setHandset(handset);
}

QString AuthTwoFactorStep::currentCode() const
{
    return m_code->code();
}

void AuthTwoFactorStep::clearCode()
{
    m_code->setCode({});
}

void AuthTwoFactorStep::focusCode()
{
    m_code->input()->setFocus(Qt::OtherFocusReason);
}

void AuthTwoFactorStep::selectCode()
{
    m_code->input()->selectAll();
}

void AuthTwoFactorStep::refresh()
{
    if (!m_built)
        return;
    // The object name follows the current challenge: the id "abc" gives "two-factor-abc".
    setObjectName(QStringLiteral("two-factor-") + challenge().challengeId);
    const bool busy = isBusy();
    const bool expired = isExpired();
    m_message->setText(challenge().message);

    const bool showError = hasHostError();
    // The error is dereferenced only when there is one. Otherwise the banner keeps its old text,
    // unseen in the hidden slot.
    if (showError)
        m_banner->setMessage(*hostError());
    m_bannerSlot->setVisible(showError);

    m_code->setEnabled(!busy && !expired);
    m_code->setErrorText(validationMessage());
    m_countdownRow->setState(countdownText(), expired);

    const QString cancelText =
        expired ? QStringLiteral("Zurück zur Anmeldung") : QStringLiteral("Anderen Anmeldeweg wählen");
    m_cancelLink->setText(cancelText);
    m_cancelLink->setAccessibleName(cancelText);
    // An empty action disables both the link and the back arrow, so the step cannot be left while
    // a code is being checked. An expired challenge that is not busy keeps both, as they are then
    // the way out.
    const CancelAction back = busy ? CancelAction() : CancelAction([this] { cancel(); });
    m_cancelLink->setAction(back);
    m_frame->setBackAction(back);

    m_confirm->setBusy(busy);
    // Expiry withdraws the action. While busy the action stays set, and setBusy() alone tells the
    // button about that state.
    m_confirm->setAction(expired ? std::function<void()>() : std::function<void()>([this] { submit(); }));
}

} // namespace torvana
