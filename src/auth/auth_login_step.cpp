/*
 * Builds the sign-in form from top to bottom in the constructor and afterwards only adjusts it.
 * Typed text leaves through the shared fields, while the view brings back busy, the banner texts
 * and whether the password is hidden. Most controls are created with an empty action and get the
 * real one in applyView, which runs for the first time at the end of the constructor.
 */
#include "auth/auth_login_step.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_inline_link.h"
#include "auth/auth_or_divider.h"
#include "auth/auth_palette.h"
#include "auth/auth_primary_button.h"
#include "auth/auth_step_frame.h"
#include "auth/auth_text_link.h"
#include "auth/password_visibility_button.h"
#include "kit/app_text_field.h"
#include "kit/text_label.h"
#include "kit/torvana_wordmark.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace torvana {

AuthLoginStep::AuthLoginStep(const AuthFormTexts &texts, bool handset, AuthStepActions actions,
                             QWidget *parent)
    : AuthFormStep(kKey, handset, std::move(actions), parent)
{
    frame()->setTopSpacing(32);
    QVBoxLayout *content = frame()->contentLayout();

    auto *wordmark = new TorvanaWordmark(96);
    wordmark->setObjectName(QStringLiteral("login-wordmark"));
    wordmark->setAccessibleName(QStringLiteral("Torvana"));
    m_wordmarkRow = centred(wordmark);
    // The 24 below the wordmark belongs to its row, so the gap goes away with the wordmark when
    // the row is hidden.
    m_wordmarkRow->setContentsMargins(0, 0, 0, 24);
    // Needed here because handsetChanged is called only when the value changes later.
    m_wordmarkRow->setVisible(handset);
    content->addWidget(m_wordmarkRow);

    auto *title = new TextLabel(QStringLiteral("Willkommen zurück"));
    title->setObjectName(QStringLiteral("login-title"));
    title->setTextFont(26, 700);
    title->setLineHeight(1.2);
    title->setTextColor(authColors::ink);
    title->setAlignment(Qt::AlignHCenter);
    markAsHeading(title);
    content->addWidget(title);
    content->addSpacing(4);
    auto *lead = new TextLabel(QStringLiteral("Melde dich mit deinem Konto an."));
    lead->setTextFont(15, 400);
    lead->setTextColor(authColors::muted);
    lead->setAlignment(Qt::AlignHCenter);
    content->addWidget(lead);
    // The 16 above the banner exists only while the banner is shown; the 24 that follows is there
    // in both cases.
    content->addWidget(bannerSlot(16, 0));
    content->addSpacing(24);

    auto *credentials = new QWidget;
    credentials->setObjectName(QStringLiteral("login-credentials"));
    markAutofillGroup(credentials);
    auto *fields = new QVBoxLayout(credentials);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(0);
    m_email = sharedField(AuthFormField::email, texts.email,
                          fieldOptions(QStringLiteral("E-Mail-Adresse"), QStringLiteral("auth-email"),
                                       FieldKeyboardType::email),
                          {QStringLiteral("username")});
    // The fields leave 10 below themselves.
    fields->addWidget(m_email);
    // With the 10 that the field leaves below itself, this makes 16 between the two inputs.
    fields->addSpacing(6);
    m_password = sharedField(AuthFormField::password, texts.password,
                             fieldOptions(QStringLiteral("Passwort"), QStringLiteral("auth-password"),
                                          FieldKeyboardType::text, true),
                             {QStringLiteral("password")});
    // Starts as hidden to match the field, which is created obscured; the empty action is replaced
    // by the first setView.
    m_eye = new PasswordVisibilityButton(true, {});
    m_eye->placeInside(m_password->lineEdit());
    // this-> is required: the plain name is the constructor's parameter, which was already moved
    // into the base. The login action can be fixed here for good, since onDone checks busy at each
    // key press.
    onDone(m_password, this->actions().login);
    fields->addWidget(m_password);
    content->addWidget(credentials);

    m_forgot = new AuthTextLink(QStringLiteral("Passwort vergessen?"), {}, 14, false, authColors::link);
    m_forgot->setObjectName(QStringLiteral("login-forgot-password"));
    content->addWidget(alignedRight(m_forgot));
    content->addSpacing(8);
    m_submit = new AuthPrimaryButton(QStringLiteral("Anmelden"));
    m_submit->setObjectName(QStringLiteral("login-submit"));
    content->addWidget(m_submit);
    content->addSpacing(20);
    content->addWidget(new AuthOrDivider(QStringLiteral("oder")));
    content->addSpacing(20);
    content->addWidget(oauthButtons());

    m_registerLink =
        new AuthInlineLink(QStringLiteral("Noch kein Konto?"), QStringLiteral("Konto erstellen"), {});
    m_registerLink->setObjectName(QStringLiteral("login-register"));
    frame()->addFooter(m_registerLink);
    frame()->addFooter(legalLinks());

    // Has to stay last: it leads to applyView, which uses the eye, the password field, the links
    // and the submit button without null checks. The default view is idle, without a banner and
    // with the password hidden.
    setView(AuthFormView());
}

void AuthLoginStep::applyView(const AuthFormView &view)
{
    // The eye and the field's echo mode follow the same flag in the same call, so the icon and the
    // text cannot disagree.
    m_eye->setPasswordHidden(view.passwordHidden);
    // The eye keeps its action while busy, unlike the links below, which lose theirs through
    // unlessBusy.
    m_eye->setAction(actions().togglePasswordHidden);
    applySecret(m_password, view.passwordHidden);
    m_forgot->setAction(unlessBusy(actions().showPasswordReset));
    // The submit button is told about busy directly and keeps its login action, rather than having
    // it taken away.
    m_submit->setBusy(view.busy);
    m_submit->setAction(actions().login);
    m_registerLink->setAction(unlessBusy(actions().showRegister));
}

void AuthLoginStep::handsetChanged(bool handset)
{
    // Only the wordmark row depends on the form factor in this step; its space closes up when it
    // is hidden.
    m_wordmarkRow->setVisible(handset);
}

} // namespace torvana
