/*
 * Builds the registration form and keeps its password hints in step with the typing. Two paths
 * change it after construction: edits in either password field run updatePasswordChecks, while
 * applyView carries over busy, consent and the visibility of both passwords. The eyes, links and
 * checkbox start without callbacks and get them in applyView from the step's stored actions. The
 * password checks only steer the hint and the error text, not the submit button.
 */
#include "auth/auth_register_step.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_consent_checkbox.h"
#include "auth/auth_inline_link.h"
#include "auth/auth_or_divider.h"
#include "auth/auth_palette.h"
#include "auth/auth_primary_button.h"
#include "auth/auth_rule_hint.h"
#include "auth/auth_step_frame.h"
#include "auth/auth_text_link.h"
#include "auth/password_visibility_button.h"
#include "kit/app_text_field.h"
#include "kit/text_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace torvana {

AuthRegisterStep::AuthRegisterStep(const AuthFormTexts &texts, bool handset, AuthStepActions actions,
                                   QWidget *parent)
    : AuthFormStep(kKey, handset, std::move(actions), parent)
{
    frame()->setTitle(QStringLiteral("Konto erstellen"));
    frame()->setTopSpacing(16);
    QVBoxLayout *content = frame()->contentLayout();
    content->addWidget(bannerSlot(0, 16));
    content->addWidget(oauthButtons());
    content->addSpacing(16);
    content->addWidget(new AuthOrDivider(QStringLiteral("oder mit E-Mail")));
    content->addSpacing(16);

    auto *group = new QWidget;
    group->setObjectName(QStringLiteral("register-fields"));
    markAutofillGroup(group);
    auto *fields = new QVBoxLayout(group);
    // Margins and spacing are zeroed so that the explicit addSpacing calls, plus the room a field
    // leaves itself, make up the whole distance: 10 + 6 = 16 between fields.
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(0);

    AppTextFieldOptions name =
        fieldOptions(QStringLiteral("Anzeigename (optional)"), QStringLiteral("auth-display-name"));
    name.helperText = QStringLiteral("Ohne Angabe verwenden wir den Teil vor dem @ deiner E-Mail-Adresse.");
    name.capitalization = FieldCapitalization::words;
    m_displayName =
        sharedField(AuthFormField::displayName, texts.displayName, name, {QStringLiteral("name")});
    m_displayName->helperLabel()->setMaxLines(3);
    // The fields leave 10 below themselves.
    fields->addWidget(m_displayName);
    fields->addSpacing(6);

    m_email = sharedField(AuthFormField::email, texts.email,
                          fieldOptions(QStringLiteral("E-Mail-Adresse"), QStringLiteral("auth-email"),
                                       FieldKeyboardType::email),
                          {QStringLiteral("email")});
    fields->addWidget(m_email);
    fields->addSpacing(6);

    m_password = sharedField(AuthFormField::password, texts.password,
                             fieldOptions(QStringLiteral("Passwort"), QStringLiteral("auth-password"),
                                          FieldKeyboardType::text, true),
                             {QStringLiteral("newPassword")});
    // The hidden state and the empty action are starting values; applyView replaces both.
    m_passwordEye = new PasswordVisibilityButton(true, {});
    m_passwordEye->placeInside(m_password->lineEdit());
    // The rule sits right under the field, not after the field's usual room.
    m_password->layout()->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(m_password);
    m_lengthRule = new AuthRuleHint(QStringLiteral("Mindestens 8 Zeichen"), false);
    m_lengthRule->setObjectName(QStringLiteral("register-password-rule"));
    fields->addWidget(m_lengthRule);
    // The rule hint has no margin below it, so the full 16 stands here instead of 6.
    fields->addSpacing(16);

    m_repeat =
        sharedField(AuthFormField::passwordRepeat, texts.passwordRepeat,
                    fieldOptions(QStringLiteral("Passwort wiederholen"),
                                 QStringLiteral("auth-password-repeat"), FieldKeyboardType::text, true),
                    {QStringLiteral("newPassword")});
    m_repeat->errorLabel()->setMaxLines(2);
    m_repeatEye = new PasswordVisibilityButton(true, {});
    m_repeatEye->placeInside(m_repeat->lineEdit());
    // The constructor's parameter hides the method and was moved from, so this-> is needed to
    // reach the stored actions. The repeat is the last field in the group, which is why finishing
    // it leads to registration.
    onDone(m_repeat, this->actions().registerAccount);
    fields->addWidget(m_repeat);
    content->addWidget(group);
    // Both fields are watched, because a change to the first password can create or clear a
    // mismatch just as well as a change to the repeat.
    connect(m_password, &AppTextField::textChanged, this, [this] { updatePasswordChecks(); });
    connect(m_repeat, &AppTextField::textChanged, this, [this] { updatePasswordChecks(); });

    content->addSpacing(2);
    m_consent = new AuthConsentCheckbox(
        false, QStringLiteral("Ich akzeptiere die AGB und die Datenschutzerklärung."));
    m_consent->setObjectName(QStringLiteral("register-consent"));
    content->addWidget(m_consent);
    auto *readLinks = new QWidget;
    auto *readRow = new QHBoxLayout(readLinks);
    // The left margin indents the links below the checkbox.
    readRow->setContentsMargins(40, 0, 0, 0);
    readRow->setSpacing(12);
    m_readTerms = new AuthTextLink(QStringLiteral("AGB lesen"), {}, 14, true, authColors::link);
    m_readTerms->setObjectName(QStringLiteral("register-read-terms"));
    m_readPrivacy = new AuthTextLink(QStringLiteral("Datenschutz lesen"), {}, 14, true, authColors::link);
    m_readPrivacy->setObjectName(QStringLiteral("register-read-privacy"));
    readRow->addWidget(m_readTerms);
    readRow->addWidget(m_readPrivacy);
    readRow->addStretch(1);
    content->addWidget(readLinks);

    m_submit = new AuthPrimaryButton(QStringLiteral("Registrieren"));
    m_submit->setObjectName(QStringLiteral("register-submit"));
    frame()->setPrimaryButton(m_submit);
    m_loginLink =
        new AuthInlineLink(QStringLiteral("Du hast schon ein Konto?"), QStringLiteral("Anmelden"), {});
    m_loginLink->setObjectName(QStringLiteral("register-login"));
    frame()->addFooter(m_loginLink);

    // The connections above report later edits only, so one direct call brings the hint and the
    // error in line with whatever the fields already hold.
    updatePasswordChecks();
    // Must follow the creation of the widgets, since applyView dereferences nearly all of them.
    setView(AuthFormView());
}

// For the password "abcdefgh", the repeat "abcx" gives false, as 4 is less than 8, and "abcdefgx"
// gives true. An empty repeat never counts as a mismatch, not even against an empty password. A
// repeat that is complete but shorter than the password also gives false, so false does not mean
// that the two are equal.
bool AuthRegisterStep::repeatMismatches(const QString &password, const QString &repeat)
{
    return !repeat.isEmpty() && repeat.size() >= password.size() && repeat != password;
}

void AuthRegisterStep::updatePasswordChecks()
{
    const QString password = m_password->text();
    // QString::size counts UTF-16 units, so a character such as an emoji counts as two towards the
    // 8.
    m_lengthRule->setMet(password.size() >= kMinimumPasswordLength);
    const QString mismatch = repeatMismatches(password, m_repeat->text()) ? kMismatch : QString();
    // Comparing first avoids setting the same error again on each keystroke. A match gives an
    // empty text, which removes the message.
    if (m_repeat->shownError() != mismatch)
        m_repeat->setErrorText(mismatch);
}

void AuthRegisterStep::applyView(const AuthFormView &view)
{
    // Each eye and its field take the same flag, so the icon cannot disagree with what the field
    // shows. The two passwords have separate flags and can be revealed independently.
    m_passwordEye->setPasswordHidden(view.passwordHidden);
    m_passwordEye->setAction(actions().togglePasswordHidden);
    applySecret(m_password, view.passwordHidden);
    m_repeatEye->setPasswordHidden(view.repeatHidden);
    m_repeatEye->setAction(actions().toggleRepeatHidden);
    applySecret(m_repeat, view.repeatHidden);

    // The tick is set from the view, so a consent change has to come back in a new view to persist
    // through the next call.
    m_consent->setValue(view.consent);
    // While busy the checkbox gets an empty callback, so a click cannot change the consent during
    // a running registration.
    m_consent->setOnChanged(view.busy ? std::function<void(bool)>() : actions().setConsent);
    m_readTerms->setAction(unlessBusy(actions().openTerms));
    m_readPrivacy->setAction(unlessBusy(actions().openPrivacy));
    // The button blocks clicks by itself while busy, so its action is passed on unconditionally,
    // unlike those of the links.
    m_submit->setBusy(view.busy);
    m_submit->setAction(actions().registerAccount);
    m_loginLink->setAction(unlessBusy(actions().showLogin));
    frame()->setBackAction(unlessBusy(actions().showLogin));
}

} // namespace torvana
