/*
 * Sets a new password with the token from a link and then signs the user in. save() checks the two
 * fields, waits for a session still being restored, asks before leaving an open account and then
 * sends token and password. The answer leads to a sign-in, to a two-factor step finished by
 * verifyTwoFactor(), or to an error shown in the form. refresh() draws the page from the member
 * state, so code that changes the state calls it afterwards. The page can be destroyed while a
 * coroutine waits, so members are touched after a wait only once the QPointer has been checked.
 */
#include "shell/password_reset_confirm_page.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_api.h"
#include "auth/password_visibility_button.h"
#include "auth/two_factor_challenge_panel.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/json_readers.h"
#include "kit/app_text_field.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/feedback.h"
#include "kit/info_box.h"
#include "kit/section_card.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "shell/link_sign_in.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QString kSaveLabel = QStringLiteral("Passwort speichern");
const QString kSavingLabel = QStringLiteral("Passwort wird gespeichert...");

AppTextField *passwordField(const QString &label, const QString &key, QWidget *parent)
{
    AppTextFieldOptions options;
    options.label = label;
    options.obscured = true;
    options.key = key;
    auto *field = new AppTextField(options, parent);
    setAutofillHints(field->lineEdit(), {QStringLiteral("newPassword")});

    // The eye lets the user check a new password before it is saved.
    QLineEdit *input = field->lineEdit();
    // Starts as hidden to match the obscured field. The action is set afterwards because it needs
    // the button's own pointer.
    auto *eye = new PasswordVisibilityButton(true, {});
    eye->setAction([input, eye] {
        // This is the state to switch to, not the current one: a field in Password mode gives
        // false and becomes readable, a readable one gives true and is hidden again.
        const bool hide = input->echoMode() != QLineEdit::Password;
        input->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
        eye->setPasswordHidden(hide);
    });
    eye->placeInside(input);
    return field;
}

} // namespace

// Members are initialised in the order the class declares them, whatever the order here. The card
// must therefore be declared before the form, the form before the fields, error slot and button,
// and the button before its busy state.
PasswordResetConfirmPage::PasswordResetConfirmPage(AppController &controller, QString token, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_token(std::move(token)),
      m_scaffold(new LinkPageScaffold(QStringLiteral("Passwort zurücksetzen"), this)),
      m_card(new SectionCard(QStringLiteral("Neues Passwort"))), m_passwordForm(new QWidget(m_card)),
      m_newPassword(passwordField(QStringLiteral("Neues Passwort"), QStringLiteral("password-reset-new"),
                                  m_passwordForm)),
      m_repeat(passwordField(QStringLiteral("Passwort wiederholen"), QStringLiteral("password-reset-repeat"),
                             m_passwordForm)),
      m_errorSlot(new QWidget(m_passwordForm)),
      m_save(createButton(kSaveLabel, ButtonVariant::filled, IconKind::check, m_passwordForm)),
      m_saveBusy(new ButtonBusyState(m_save))
{
    setObjectName(QStringLiteral("password-reset-page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scaffold);

    m_card->setObjectName(QStringLiteral("password-reset-card"));
    m_passwordForm->setObjectName(QStringLiteral("password-reset-form"));
    markAutofillGroup(m_passwordForm);

    auto *intro = createGlyphInfoBox(
        LinkGlyph::lockReset, QStringLiteral("Passwort sicher erneuern"),
        QStringLiteral("Lege ein neues Passwort mit mindestens acht Zeichen fest."), m_passwordForm);
    intro->setObjectName(QStringLiteral("password-reset-intro"));

    connect(m_newPassword, &AppTextField::textChanged, this, [this] { edited(); });
    connect(m_repeat, &AppTextField::textChanged, this, [this] { edited(); });
    // Return in the first field moves on; in the repeat it saves, as the button would.
    connect(m_newPassword->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { m_repeat->lineEdit()->setFocus(Qt::TabFocusReason); });
    connect(m_repeat->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // Both ways into save() check m_busy, because save() itself only guards against m_asking.
        if (!m_busy)
            save();
    });

    // refresh() adds the error box through this layout, so it has to exist before an error can be
    // shown. The bottom margin takes no room while the slot is hidden.
    auto *errorLayout = new QVBoxLayout(m_errorSlot);
    errorLayout->setContentsMargins(0, 0, 0, 10);
    errorLayout->setSpacing(0);

    m_save->setObjectName(QStringLiteral("password-reset-save"));
    m_save->setIconSize(QSize(18, 18));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            save();
    });

    m_saveBusy->setIdleIcon(kitIcon(IconKind::check, colors::white));

    auto *form = new QVBoxLayout(m_passwordForm);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(intro);
    form->addSpacing(12);
    form->addWidget(m_newPassword);
    form->addWidget(m_repeat);
    form->addWidget(m_errorSlot);
    form->addWidget(m_save);
    m_card->addWidget(m_passwordForm);

    m_scaffold->setContent(m_card);
    // The first call hides the empty error slot and sets the idle label.
    refresh();
}

// Optional: without a callback, goTo() returns to the first page instead.
void PasswordResetConfirmPage::setNavigate(NavigateAction navigate)
{
    m_navigate = std::move(navigate);
}

// Stays silent until the first attempt to save, then follows the typing through edited(). The
// length counts UTF-16 units, so a character outside the basic plane, such as most emoji, counts
// as two.
std::optional<QString> PasswordResetConfirmPage::newPasswordMessage() const
{
    if (m_submitted && m_newPassword->text().size() < kMinimumLength)
        return kTooShort;
    return std::nullopt;
}

// Two empty fields match, so an empty form reports only the length.
std::optional<QString> PasswordResetConfirmPage::repeatMessage() const
{
    if (m_submitted && m_repeat->text() != m_newPassword->text())
        return kMismatch;
    return std::nullopt;
}

void PasswordResetConfirmPage::edited()
{
    // A new attempt is on its way: the last refusal no longer applies.
    m_error.reset();
    refresh();
}

QCoro::Task<void> PasswordResetConfirmPage::save()
{
    // m_busy is false while the account question is open, so this is what stops a second Return or
    // click from opening another one.
    if (m_asking)
        co_return;
    m_submitted = true;
    m_error.reset();
    // Copied before the first wait: later typing does not change what is sent.
    const QString password = m_newPassword->text();
    // The same conditions as in the two message functions, which then give refresh() the texts to
    // show. They must be kept in step, or a save could be refused without a message.
    if (password.size() < kMinimumLength || m_repeat->text() != password) {
        refresh();
        co_return;
    }

    // The locals live in the coroutine's frame and outlast the page. The controller is taken as a
    // reference to the outside object, so it can be used even when this page is gone.
    QPointer<PasswordResetConfirmPage> self(this);
    AppController &controller = m_controller;
    const QString token = m_token;

    // The new password signs in the link's account: an open account is left only when its user
    // says so, and the link stays unspent until then. Once agreed for a session, a second try
    // (after a refused password) does not ask again.
    if (controller.booting()) {
        m_busy = true;
        refresh();
        const QPointer<QObject> waiter(this);
        const bool restored = co_await waitUntilSessionRestored(controller, waiter);
        if (!self || !restored)
            co_return;
        m_busy = false;
        refresh();
    }
    // Read only after the restore above; earlier, an account about to be reopened would look like
    // none.
    const std::optional<QString> account = signedInAccountLabel(controller);
    // If session 3 was agreed to and the password was refused, the next try finds 3 again and goes
    // on. Once the generation is 4, the question returns.
    if (account && m_agreedSession != controller.sessionGeneration()) {
        // Taken before the question, so the consent belongs to the session it named and not to one
        // that began meanwhile.
        const int session = controller.sessionGeneration();
        const QString question = linkSignInQuestion(*account, kSwitchQuestion);
        m_asking = true;
        const bool switchAccount = co_await confirmLinkSignIn(this, question);
        if (!self)
            co_return;
        m_asking = false;
        if (!switchAccount) {
            if (!leaveLinkPage(this))
                goTo(QStringLiteral("/"));
            co_return;
        }
        m_agreedSession = session;
    }

    m_busy = true;
    refresh();
    // Must be read before the sign-in replaces the user, so that the notice can compare the two.
    const std::optional<QJsonObject> before = userBeforeLinkSignIn(controller);
    // The notice after the sign-in needs a window even if the page has gone by then.
    const QPointer<QWidget> window(this->window());

    // The outcome is carried out of the try block, so that a later error from authenticate() is
    // not taken for a refused password.
    std::optional<QJsonValue> confirmed;
    std::optional<TwoFactorChallenge> challenge;
    std::optional<QString> failure;
    try {
        const QJsonObject answer = co_await confirmPasswordReset(controller, token, password);
        confirmed = QJsonValue(answer);
    } catch (const ApiError &error) {
        // A demand for a second factor arrives as an ApiError too; only an error that is no such
        // challenge counts as a failure.
        challenge = TwoFactorChallenge::fromError(error);
        if (!challenge)
            failure = error.message;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;

    if (confirmed) {
        // The password is changed from here on, whatever the sign-in does: a failed
        // sign-in sends the user to the sign-in screen instead of offering the
        // (now used) link again.
        const QJsonValue result = *confirmed;
        bool signedIn = false;
        try {
            co_await controller.authenticate(result);
            signedIn = true;
        } catch (...) {
        }
        // Comes before the check of self, because a successful sign-in may already have taken the
        // page away.
        if (signedIn)
            sayWhoseAccountIsOpen(window, before, controller);
        if (!self)
            co_return;
        m_busy = false;
        refresh();
        // Shown before goTo(), which may destroy the page it is attached to.
        if (!signedIn)
            snack(this, kChangedSignInAgain, FeedbackSeverity::warning);
        goTo(QStringLiteral("/"));
        co_return;
    }

    if (challenge) {
        m_challenge = challenge;
        // A new challenge starts clean: the error and the invalid mark of an earlier one do not
        // apply to it.
        m_twoFactorError.reset();
        m_challengeInvalidated = false;
        // Has to happen before refresh(), which uses the panel as soon as a challenge is set. The
        // panel is made once and given any later challenge.
        if (!m_panel) {
            m_panel = new TwoFactorChallengePanel(
                *m_challenge, [this](const QString &code) { verifyTwoFactor(code); },
                [this] { goTo(QStringLiteral("/")); }, QStringLiteral("Zur Anmeldung"), m_card);
            m_card->addWidget(m_panel);
        } else {
            m_panel->setChallenge(*m_challenge);
        }
    }
    if (failure)
        m_error = failure;
    m_busy = false;
    refresh();
}

// The code is taken by value, since a reference from the panel's callback might not last beyond
// the first wait.
QCoro::Task<void> PasswordResetConfirmPage::verifyTwoFactor(QString code)
{
    if (!m_challenge || m_busy)
        co_return;
    m_busy = true;
    m_twoFactorError.reset();
    refresh();

    QPointer<PasswordResetConfirmPage> self(this);
    AppController &controller = m_controller;
    // A copy in the frame, so the request does not depend on the page's member while it runs.
    const TwoFactorChallenge challenge = *m_challenge;
    const std::optional<QJsonObject> before = userBeforeLinkSignIn(controller);
    const QPointer<QWidget> window(this->window());
    const TwoFactorOutcome outcome = co_await submitTwoFactorCode(controller, challenge, code);
    if (outcome.signedIn)
        sayWhoseAccountIsOpen(window, before, controller);
    if (!self)
        co_return;
    if (!outcome.signedIn) {
        m_twoFactorError = outcome.error;
        // Once invalid, a challenge stays so, even if a later answer does not repeat it; only a
        // new challenge from save() clears the mark.
        m_challengeInvalidated = m_challengeInvalidated || outcome.invalidated;
    }
    m_busy = false;
    refresh();
    // Comes last because the page may not survive it.
    if (outcome.signedIn)
        goTo(QStringLiteral("/"));
}

// A stored challenge switches the page from the password form to the code panel. That branch
// returns early, so the form's messages and button are left as they were.
void PasswordResetConfirmPage::refresh()
{
    const bool coding = m_challenge.has_value();
    m_card->titleLabel()->setText(coding ? QStringLiteral("Anmeldung bestätigen")
                                         : QStringLiteral("Neues Passwort"));
    m_card->setAccessibleName(m_card->titleLabel()->text());

    if (coding) {
        m_passwordForm->hide();
        m_panel->setHostState(m_busy, m_twoFactorError, m_challengeInvalidated);
        m_panel->show();
        return;
    }

    // A missing message becomes an empty text, which replaces one left from an earlier attempt.
    m_newPassword->setErrorText(newPasswordMessage().value_or(QString()));
    m_repeat->setErrorText(repeatMessage().value_or(QString()));

    const QString error = m_error.value_or(QString());
    // A box with the same text stays, so repeated refreshes neither rebuild nor announce it again.
    // save() clears the error before it sends, so a second refusal with the same words does get a
    // new box and a new announcement.
    if (m_errorBox && (!m_error || error != m_shownError)) {
        delete m_errorBox;
        m_errorBox = nullptr;
    }
    if (m_error && !m_errorBox) {
        m_shownError = error;
        m_errorBox =
            new InfoBox(IconKind::errorOutline, QStringLiteral("Passwort konnte nicht geändert werden"),
                        error, nullptr, m_errorSlot);
        m_errorBox->setObjectName(QStringLiteral("password-reset-error"));
        m_errorSlot->layout()->addWidget(m_errorBox);
        announceLiveRegion(m_errorBox, QStringLiteral("Fehler: ") + error);
    }
    m_errorSlot->setVisible(m_errorBox != nullptr);

    m_save->setText(m_busy ? kSavingLabel : kSaveLabel);
    m_saveBusy->setBusy(m_busy);
}

void PasswordResetConfirmPage::goTo(const QString &path)
{
    // The callback may take this page down; it must not run from a member that goes with it.
    const NavigateAction navigate = m_navigate;
    if (navigate)
        navigate(path);
    else
        popToFirstPage(this);
}

} // namespace torvana
