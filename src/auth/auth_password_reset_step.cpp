/*
 * Builds the form that asks for a reset link: one e-mail field, a numbered outlook on what
 * follows, a submit button and a way back to the login. The constructor lays out the widgets and
 * leaves the links without actions. applyView supplies these from the step's stored actions, and
 * it can run again for each new view.
 */
#include "auth/auth_password_reset_step.h"

#include "auth/auth_inline_link.h"
#include "auth/auth_palette.h"
#include "auth/auth_primary_button.h"
#include "auth/auth_step_frame.h"
#include "auth/auth_step_list.h"
#include "kit/app_text_field.h"
#include "kit/text_label.h"

#include <QVBoxLayout>

namespace torvana {

AuthPasswordResetStep::AuthPasswordResetStep(const AuthFormTexts &texts, bool handset,
                                             AuthStepActions actions, QWidget *parent)
    : AuthFormStep(kKey, handset, std::move(actions), parent)
{
    frame()->setTitle(QStringLiteral("Passwort zurücksetzen"));
    frame()->setTopSpacing(24);
    QVBoxLayout *content = frame()->contentLayout();
    content->addWidget(bannerSlot(0, 16));
    auto *lead = new TextLabel(QStringLiteral("Gib die E-Mail-Adresse deines Kontos ein."));
    lead->setTextFont(15, 400);
    lead->setTextColor(authColors::ink);
    content->addWidget(lead);
    content->addSpacing(24);

    m_email = sharedField(AuthFormField::email, texts.email,
                          fieldOptions(QStringLiteral("E-Mail-Adresse"), QStringLiteral("auth-email"),
                                       FieldKeyboardType::email),
                          {QStringLiteral("email")});
    // The parameter named actions hides the method and has already been moved into the base class,
    // so the stored copy must be reached through this. The submit button gets the same action in
    // applyView.
    onDone(m_email, this->actions().requestPasswordReset);
    content->addWidget(m_email);
    // The field leaves 10 below itself.
    content->addSpacing(14);
    // The 8 in the last sentence is plain text and has to be changed together with
    // AuthRegisterStep::kMinimumPasswordLength.
    m_steps =
        new AuthStepList(QStringLiteral("So geht es weiter"),
                         {QStringLiteral("Wir senden dir einen Link an diese Adresse."),
                          QStringLiteral("Du öffnest den Link in der E-Mail."),
                          QStringLiteral("Du legst ein neues Passwort mit mindestens 8 Zeichen fest.")});
    m_steps->setObjectName(QStringLiteral("password-reset-steps"));
    content->addWidget(m_steps);

    m_submit = new AuthPrimaryButton(QStringLiteral("Link anfordern"));
    m_submit->setObjectName(QStringLiteral("password-reset-submit"));
    frame()->setPrimaryButton(m_submit);
    m_loginLink =
        new AuthInlineLink(QStringLiteral("Du kennst dein Passwort?"), QStringLiteral("Zur Anmeldung"), {});
    m_loginLink->setObjectName(QStringLiteral("password-reset-login"));
    frame()->addFooter(m_loginLink);

    // Stays last, because applyView uses the button and the link, and these pointers hold nothing
    // valid until the lines above have run.
    setView(AuthFormView());
}

void AuthPasswordResetStep::applyView(const AuthFormView &view)
{
    // The submit button keeps its action while busy, since AuthPrimaryButton itself ignores clicks
    // then. The link and the back action have no such state and go through unlessBusy.
    m_submit->setBusy(view.busy);
    m_submit->setAction(actions().requestPasswordReset);
    m_loginLink->setAction(unlessBusy(actions().showLogin));
    frame()->setBackAction(unlessBusy(actions().showLogin));
}

} // namespace torvana
