/*
 * Drives the sign-in page from a few fields: the pending challenge, the reset flag and the
 * register flag decide which step is shown, and refresh() builds that step or updates it. The
 * steps report back through callbacks that change these fields or start a request. run() wraps the
 * requests of the form steps: it sets the busy flag, turns whatever perform() throws into the
 * error text and shows the result, while the two-factor check handles its own flag and error. The
 * width alone picks the arrangement around the step. A request can outlive the page, so code that
 * touches members after a wait first checks a QPointer.
 */
#include "auth/auth_screen.h"

#include "auth/auth_api.h"
#include "auth/auth_brand_panel.h"
#include "auth/auth_login_step.h"
#include "auth/auth_password_reset_step.h"
#include "auth/auth_register_step.h"
#include "auth/auth_screen_switcher.h"
#include "auth/auth_status_banner.h"
#include "auth/auth_step_frame.h"
#include "auth/auth_two_factor_step.h"
#include "auth/mobile_auth_header.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/json_readers.h"
#include "kit/card.h"
#include "kit/error_messages.h"
#include "kit/navigation.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kMaxContentWidth = 520;
// Room kept above and below a banner that is scrolled into view.
constexpr int kBannerRevealMargin = 24;

// Local checks fail like the service does, so that one failure path shows both.
// Coroutines throw through this plain function: g++ 12 mishandles temporaries in
// throw expressions of coroutine bodies.
[[noreturn]] void failLocally(const QString &message)
{
    throw ApiError(message, 0);
}

// The classic "ease" curve: a gentle start and a long settle.
QEasingCurve easeCurve()
{
    // The start point (0, 0) is implied, and the segment has to end at (1, 1) for the animated
    // value to land on its target.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

// The layout gets a provisional value from the default width, so that painting never reads an
// unset one; applyLayout() replaces it as soon as arrange() runs.
AuthScreen::AuthScreen(AppController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_layout(layoutForWidth(width())),
      m_switcher(new AuthScreenSwitcher(this))
{
    setObjectName(QStringLiteral("auth"));
    // A click on an empty part of the page moves the keyboard focus here, so Escape and Alt+Left
    // reach keyPressEvent() even when no field is focused.
    setFocusPolicy(Qt::ClickFocus);
    // This has to stay a QVBoxLayout: applyLayout() casts layout() back to that type without a
    // check.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The arrangement and the step wait for the screen's real width (its first resize,
    // at the latest when it is shown): a new widget is 640 wide, and building the medium
    // arrangement only to replace it with the wide one cost the start a layout.
    m_switcher->hide();
    // Sent here because the service no longer accepts the session: say so, not an empty form.
    if (m_controller.sessionExpired())
        m_error = sessionExpiredMessage();
}

AuthScreen::~AuthScreen()
{
    // The steps call back into this page: they go while its state is still here.
    delete m_switcher;
    // Deleting the switcher has already removed it from the chrome's children, so nothing is freed
    // twice. Before arrange() has run this is null, which delete accepts.
    delete m_chrome;
}

void AuthScreen::setSignInServiceForTesting(OAuthSignInService service)
{
    m_signIn = std::move(service);
}

// Both limits belong to the larger layout: 599 gives handset, 600 and 879 give medium, 880 gives
// wide.
AuthScreen::Layout AuthScreen::layoutForWidth(int width)
{
    if (width < kHandsetBelow)
        return Layout::handset;
    if (width < kBrandPanelFrom)
        return Layout::medium;
    return Layout::wide;
}

QWidget *AuthScreen::currentStep() const
{
    return m_switcher->current();
}

// Before the first step is built the current step is null; both casts then fail and the answer is
// null, so callers have to check it.
AuthStepFrame *AuthScreen::currentFrame() const
{
    QWidget *step = currentStep();
    if (auto *form = qobject_cast<AuthFormStep *>(step))
        return form->frame();
    if (auto *twoFactor = qobject_cast<AuthTwoFactorStep *>(step))
        return twoFactor->frame();
    return nullptr;
}

// --- Steps and layouts ---

QString AuthScreen::currentStepKey() const
{
    // A challenge outranks both modes and leaves their flags alone, so cancelling it leads back to
    // the step that was open before. Its id is part of the key, so a new challenge gets a freshly
    // built step instead of reusing the old one.
    if (m_challenge)
        return QStringLiteral("two-factor-") + m_challenge->challengeId;
    if (m_resetMode)
        return AuthPasswordResetStep::kKey;
    if (m_registerMode)
        return AuthRegisterStep::kKey;
    return AuthLoginStep::kKey;
}

QWidget *AuthScreen::buildStep(const QString &key)
{
    const bool handset = m_layout == Layout::handset;
    // Made inside the switcher: moving a built step to its parent afterwards would restyle
    // every widget in it once more.
    QWidget *parent = m_switcher;
    // The two-factor key changes with the challenge id, so the challenge itself is tested here. It
    // cannot disagree with the key, because refresh() derives the key from the same state.
    if (m_challenge) {
        return new AuthTwoFactorStep(
            *m_challenge, handset, [this](const QString &code) { verifyTwoFactor(code); },
            [this] { cancelTwoFactor(); }, parent);
    }
    // The form steps all receive m_texts, which belongs to the page, so what was typed in one step
    // is still at hand when the next is built.
    if (key == AuthPasswordResetStep::kKey)
        return new AuthPasswordResetStep(m_texts, handset, stepActions(), parent);
    if (key == AuthRegisterStep::kKey)
        return new AuthRegisterStep(m_texts, handset, stepActions(), parent);
    return new AuthLoginStep(m_texts, handset, stepActions(), parent);
}

AuthStepActions AuthScreen::stepActions()
{
    AuthStepActions actions;
    actions.login = [this] { start(Action::login); };
    actions.registerAccount = [this] { start(Action::registerAccount); };
    actions.requestPasswordReset = [this] { start(Action::requestPasswordReset); };
    actions.showLogin = [this] { showLogin(); };
    actions.showRegister = [this] { showRegister(); };
    actions.showPasswordReset = [this] { showPasswordReset(); };
    actions.loginWithGoogle = [this] { start(Action::google); };
    actions.loginWithApple = [this] { start(Action::apple); };
    actions.openTerms = [this] { openTerms(); };
    actions.openPrivacy = [this] { openPrivacy(); };
    // The two hide toggles only affect the view, so they keep working while a request runs; the
    // consent further down is frozen for that time.
    actions.togglePasswordHidden = [this] {
        m_passwordHidden = !m_passwordHidden;
        refresh();
    };
    actions.toggleRepeatHidden = [this] {
        m_repeatHidden = !m_repeatHidden;
        refresh();
    };
    actions.setConsent = [this](bool value) {
        if (m_busy)
            return;
        m_consent = value;
        refresh();
    };
    actions.edited = [this](AuthFormField field, const QString &text) { edited(field, text); };
    return actions;
}

AuthFormView AuthScreen::formView() const
{
    AuthFormView view;
    view.busy = m_busy;
    view.error = m_error;
    view.notice = m_notice;
    view.passwordHidden = m_passwordHidden;
    view.repeatHidden = m_repeatHidden;
    view.consent = m_consent;
    return view;
}

// Brings the widgets in line with the page's fields, so a change to those fields shows only after
// this call. An unchanged key keeps the existing step and merely hands it new values; a changed
// key replaces the step.
void AuthScreen::refresh()
{
    const QString key = currentStepKey();
    if (key != m_shownKey || !m_switcher->current()) {
        m_shownKey = key;
        m_switcher->setCurrent(buildStep(key));
    }
    QWidget *step = m_switcher->current();
    if (auto *form = qobject_cast<AuthFormStep *>(step))
        form->setView(formView());
    else if (auto *twoFactor = qobject_cast<AuthTwoFactorStep *>(step))
        twoFactor->setHostState(m_busy, m_twoFactorError, m_challengeInvalidated);

    QString text;
    QWidget *banner = shownBanner(&text);
    if (!banner) {
        // Forgetting a vanished banner lets the same message be revealed again. run() clears the
        // messages and refreshes before each request, so failing the same check twice scrolls to
        // the banner twice, while a refresh from a password toggle in between does not scroll.
        m_revealedBanner = nullptr;
        m_revealedText.clear();
    } else if (banner != m_revealedBanner || text != m_revealedText) {
        m_revealedBanner = banner;
        m_revealedText = text;
        revealBanner(banner);
    }
}

QWidget *AuthScreen::shownBanner(QString *text) const
{
    QWidget *step = currentStep();
    if (auto *form = qobject_cast<AuthFormStep *>(step)) {
        if (!form->isBannerShown())
            return nullptr;
        if (text)
            *text = form->banner()->message();
        return form->banner();
    }
    if (auto *twoFactor = qobject_cast<AuthTwoFactorStep *>(step)) {
        AuthStatusBanner *banner = twoFactor->errorBanner();
        // The element around the banner is what gets hidden. isHidden() reads only that widget's
        // own flag, so the answer does not depend on whether the page itself is on screen yet, as
        // isVisible() would.
        if (banner->parentWidget()->isHidden())
            return nullptr;
        if (text)
            *text = banner->message();
        return banner;
    }
    return nullptr;
}

void AuthScreen::applyLayout(Layout next)
{
    m_layout = next;
    // The switcher and its step outlive the old arrangement.
    m_switcher->hide();
    // Deleting the chrome also deletes its children, so the switcher has to move out first. On the
    // first call there is no chrome yet and the delete does nothing.
    m_switcher->setParent(this);
    delete m_chrome;

    m_chrome = new QWidget(this);
    const bool handset = next == Layout::handset;
    if (handset) {
        m_chrome->setObjectName(QStringLiteral("auth-handset"));
        auto *page = new QVBoxLayout(m_chrome);
        page->setContentsMargins(0, 0, 0, 0);
        page->setSpacing(0);
        page->addWidget(m_switcher);
    } else {
        const bool wide = next == Layout::wide;
        m_chrome->setObjectName(wide ? QStringLiteral("auth-wide") : QStringLiteral("auth-medium"));
        auto *row = new QHBoxLayout(m_chrome);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The panel and the scroll area both have stretch 1 and share the width evenly as far as
        // their size limits allow: 500 each on a page 1000 wide.
        if (wide)
            row->addWidget(new AuthBrandPanel, 1);

        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("auth-scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // Lets the body grow to the height of the viewport. Without it the body would keep its
        // preferred size and the stretches above and below the column would have no room to centre
        // it.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto *body = new QWidget;
        auto *outer = new QVBoxLayout(body);
        const int sides = wide ? 34 : 24;
        const int ends = wide ? 28 : 20;
        outer->setContentsMargins(sides, ends, sides, ends);
        outer->setSpacing(0);

        auto *column = new QWidget;
        column->setObjectName(QStringLiteral("auth-column"));
        column->setMaximumWidth(kMaxContentWidth);
        auto *stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        if (!wide) {
            stack->addWidget(new MobileAuthHeader);
            stack->addSpacing(12);
        }
        auto *card = new Card;
        card->setObjectName(QStringLiteral("auth-card"));
        auto *inside = new QVBoxLayout(card);
        const int padding = wide ? 22 : 18;
        inside->setContentsMargins(padding, padding, padding, padding);
        inside->addWidget(m_switcher);
        stack->addWidget(card);

        // Centred across, up to the content's width; centred down while it fits.
        auto *across = new QHBoxLayout;
        across->setSpacing(0);
        across->addStretch(1);
        // The large stretch gives the column nearly all the width until its maximum stops it. On a
        // medium page 600 wide the margins leave 552: the column takes 520 and the outer stretches
        // get 16 each.
        across->addWidget(column, 1000);
        across->addStretch(1);
        outer->addStretch(1);
        outer->addLayout(across);
        outer->addStretch(1);
        scroll->setWidget(body);
        // setWidget() switches the automatic background on, so this has to come after it;
        // otherwise the body would cover the colour painted by paintEvent().
        body->setAutoFillBackground(false);
        row->addWidget(scroll, 1);
    }
    static_cast<QVBoxLayout *>(layout())->addWidget(m_chrome);
    // The switcher was hidden explicitly, and adding it to a layout does not undo that.
    m_switcher->show();

    // On the first call there is no step yet and both casts give null; buildStep() then passes the
    // handset flag to the constructor instead.
    QWidget *step = m_switcher->current();
    if (auto *form = qobject_cast<AuthFormStep *>(step))
        form->setHandset(handset);
    else if (auto *twoFactor = qobject_cast<AuthTwoFactorStep *>(step))
        twoFactor->setHandset(handset);
    // The background colour depends on the layout, so the whole page is repainted.
    update();
}

QScrollArea *AuthScreen::attachedScrollArea() const
{
    // Null in the card layouts and for the two-factor step. scrollToTop() then does nothing, and
    // revealBanner() searches the banner's parents for a scroll area instead.
    if (m_layout != Layout::handset)
        return nullptr;
    auto *form = qobject_cast<AuthFormStep *>(currentStep());
    return form ? form->frame()->scrollArea() : nullptr;
}

void AuthScreen::scrollToTop()
{
    QScrollArea *area = attachedScrollArea();
    if (!isVisible() || !area)
        return;
    QScrollBar *bar = area->verticalScrollBar();
    if (DisplaySettings::instance().reduceMotion() || bar->value() == bar->minimum()) {
        bar->setValue(bar->minimum());
        return;
    }
    // Without a start value the animation begins at the bar's present position. The bar owns it,
    // so replacing the step in mid-scroll ends the animation too; otherwise it deletes itself when
    // it stops.
    auto *animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(kScrollToTopMs);
    animation->setEasingCurve(easeCurve());
    animation->setEndValue(bar->minimum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AuthScreen::revealBanner(QWidget *banner)
{
    if (!isVisible())
        return;
    // A form step on a handset scrolls back to its top, where the banner sits.
    if (attachedScrollArea()) {
        scrollToTop();
        return;
    }
    // Takes the nearest scroll area around the banner and stops at this page, so an area outside
    // the page is never scrolled.
    QScrollArea *area = nullptr;
    for (QWidget *parent = banner->parentWidget(); parent && parent != this;
         parent = parent->parentWidget()) {
        if ((area = qobject_cast<QScrollArea *>(parent)))
            break;
    }
    if (!area)
        return;
    // The banner was hidden a moment ago: its place is known only once the pending
    // layout work is done.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    area->ensureWidgetVisible(banner, 0, kBannerRevealMargin);

    // The step's title stays in sight as well when it fits together with the banner.
    QWidget *content = area->widget();
    QWidget *step = currentStep();
    // mapTo() requires the target to be an ancestor of the widget, so a step outside this scroll
    // area ends the work here.
    if (!content || !step || !content->isAncestorOf(step))
        return;
    const int stepTop = step->mapTo(content, QPoint(0, 0)).y();
    const int bannerBottom = banner->mapTo(content, QPoint(0, banner->height())).y();
    QScrollBar *bar = area->verticalScrollBar();
    // With the step's top at 100, the banner's bottom at 300 and a viewport 400 high, 200 + 48
    // fits, so a bar at 120 moves up to 76 and leaves 24 above the step. A bar already at 50
    // stays, since the minimum only ever scrolls upwards.
    if (bannerBottom - stepTop + 2 * kBannerRevealMargin <= area->viewport()->height())
        bar->setValue(std::min(bar->value(), std::max(0, stepTop - kBannerRevealMargin)));
}

void AuthScreen::arrange()
{
    if (m_arranged)
        return;
    // Set before the work starts, so a resize that arrives during it cannot enter this method's
    // body a second time.
    m_arranged = true;
    // The arrangement comes first because buildStep(), called from refresh(), reads m_layout to
    // choose the handset form.
    applyLayout(layoutForWidth(width()));
    refresh();
}

void AuthScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_arranged) {
        arrange();
        return;
    }
    // The arrangement is rebuilt only when a limit is crossed: going from 610 to 700 keeps it,
    // going from 610 to 590 replaces it around the same step.
    const Layout next = layoutForWidth(width());
    if (next != m_layout)
        applyLayout(next);
}

void AuthScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_layout == Layout::handset ? colors::white : colors::pageBackground);
}

// --- Step changes ---

bool AuthScreen::handleBackRequest()
{
    if (!m_challenge && !m_registerMode && !m_resetMode)
        return false;
    if (!m_busy) {
        if (m_challenge)
            cancelTwoFactor();
        else
            showLogin();
    }
    return true;
}

void AuthScreen::keyPressEvent(QKeyEvent *event)
{
    const bool back = event->key() == Qt::Key_Back || event->key() == Qt::Key_Escape ||
                      (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
    // On the sign-in step the request is declined and the key goes to the base class, which leaves
    // it unaccepted so that a parent widget can still act on it.
    if (back && handleBackRequest()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AuthScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton && handleBackRequest()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Drops the messages but keeps the typed texts and the consent. The callers never pass true for
// both; if they did, currentStepKey() would pick the reset step.
void AuthScreen::switchMode(bool reset, bool registerMode)
{
    m_resetMode = reset;
    m_registerMode = registerMode;
    m_error.reset();
    m_notice.reset();
    refresh();
}

void AuthScreen::showLogin()
{
    // A running request writes its error or notice into the page when it ends, so the step must
    // not change before that.
    if (!m_busy)
        switchMode(false, false);
}

void AuthScreen::showRegister()
{
    if (!m_busy)
        switchMode(false, true);
}

void AuthScreen::showPasswordReset()
{
    if (!m_busy)
        switchMode(true, false);
}

void AuthScreen::cancelTwoFactor()
{
    if (m_busy)
        return;
    // The error and the invalidated mark belong to this challenge and go with it, so the next one
    // starts without them.
    m_challenge.reset();
    m_twoFactorError.reset();
    m_challengeInvalidated = false;
    m_error.reset();
    m_notice = kTwoFactorCancelled;
    refresh();
}

// Only records the text. No refresh follows, so a message on display stays until the next request
// or step change.
void AuthScreen::edited(AuthFormField field, const QString &text)
{
    switch (field) {
    case AuthFormField::email:
        m_texts.email = text;
        break;
    case AuthFormField::password:
        m_texts.password = text;
        break;
    case AuthFormField::displayName:
        m_texts.displayName = text;
        break;
    case AuthFormField::passwordRepeat:
        m_texts.passwordRepeat = text;
        break;
    }
}

void AuthScreen::openTerms()
{
    launchExternalUrl(this, kTermsUrl);
}

void AuthScreen::openPrivacy()
{
    launchExternalUrl(this, kPrivacyUrl);
}

// --- Requests ---

void AuthScreen::start(Action action)
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. run() sets the busy flag before its first wait, so a second click is already refused
    // here.
    if (!m_busy)
        run(action);
}

QCoro::Task<void> AuthScreen::run(Action action)
{
    QPointer<AuthScreen> self(this);
    m_busy = true;
    m_error.reset();
    m_notice.reset();
    refresh();

    // Nobody awaits this task, so an exception leaving it would go unnoticed. It is only stored in
    // the handler, and success and failure then share the check that the page still exists.
    std::exception_ptr failure;
    try {
        co_await perform(action);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        m_error = userFacingFailureText(failure, kFailedWithoutText);
    // A challenge stored during perform() becomes visible through the refresh that follows: the
    // key has changed, so the two-factor step replaces the form.
    m_busy = false;
    // The failure's banner appears and is brought into view.
    refresh();
}

QCoro::Task<void> AuthScreen::perform(Action action)
{
    // This is a plain function, not a coroutine. It passes on the chosen task, and whatever that
    // task throws surfaces at the co_await in run().
    switch (action) {
    case Action::registerAccount:
        return registerAccount();
    case Action::requestPasswordReset:
        return requestPasswordReset();
    case Action::google:
        return loginWithGoogle();
    case Action::apple:
        return loginWithApple();
    case Action::login:
        break;
    }
    return login();
}

QCoro::Task<void> AuthScreen::login()
{
    // Only a rough check before the service is asked: an @ somewhere and a password that is not
    // empty.
    if (!m_texts.email.contains(QLatin1Char('@')) || m_texts.password.isEmpty())
        failLocally(kLoginInvalid);
    // The address is trimmed but the password is not, because spaces count as part of it.
    QCoro::Task<QJsonObject> signIn =
        signInWithEmail(m_controller, m_texts.email.trimmed(), m_texts.password);
    co_await completeAuthenticationRequest(std::move(signIn));
}

QCoro::Task<void> AuthScreen::registerAccount()
{
    // Local copies live in the coroutine's frame and stay valid for the whole request, even if the
    // page is destroyed meanwhile.
    const QString email = m_texts.email;
    const QString password = m_texts.password;
    // The order of the checks decides which message appears, one at a time: a short password is
    // reported before a mismatch, and a mismatch before the missing consent.
    if (!email.contains(QLatin1Char('@')) || password.size() < AuthRegisterStep::kMinimumPasswordLength)
        failLocally(kRegisterInvalid);
    if (password != m_texts.passwordRepeat)
        failLocally(kPasswordsDiffer);
    if (!m_consent)
        failLocally(kConsentMissing);

    const QString trimmedEmail = email.trimmed();
    QString displayName = m_texts.displayName.trimmed();
    // The check above guarantees an @, so indexOf() cannot return -1 here. With the @ at index 5,
    // left(5) takes the five characters before it as the name.
    if (displayName.isEmpty())
        displayName = trimmedEmail.left(trimmedEmail.indexOf(QLatin1Char('@')));

    // A second factor is not offered here: any failure, that one too, ends in the banner.
    AppController &controller = m_controller;
    const QJsonObject result = co_await registerWithEmail(controller, trimmedEmail, displayName, password);
    // After the first wait only locals are used, never a member, so this method needs no QPointer
    // check.
    co_await controller.authenticate(result);
}

QCoro::Task<void> AuthScreen::requestPasswordReset()
{
    // Stricter than the sign-in check: a dot with text on both sides has to follow the @. The
    // Unicode option makes \S refuse spaces such as the non-breaking one too. Being static, the
    // pattern is built once.
    static const QRegularExpression address(QStringLiteral("^\\S+@\\S+\\.\\S+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString email = m_texts.email.trimmed();
    if (!address.match(email).hasMatch())
        failLocally(kResetEmailInvalid);

    QPointer<AuthScreen> self(this);
    AppController &controller = m_controller;
    // The answer says nothing: whether an account exists stays the service's secret.
    co_await torvana::requestPasswordReset(controller, email);
    if (!self)
        co_return;
    // The notice's banner appears and is brought into view.
    m_notice = kResetLinkSent;
    // The page is still busy at this point. run() clears the flag and refreshes once more, and
    // since the banner and its text are unchanged by then, it is not scrolled to again.
    refresh();
}

QCoro::Task<void> AuthScreen::loginWithGoogle()
{
    // Needed because completeOAuthLogin() is a member call made after the wait, when the page may
    // already be gone.
    QPointer<AuthScreen> self(this);
    QCoro::Task<std::optional<OAuthLoginPayload>> signIn = m_signIn.signInWithGoogle();
    const std::optional<OAuthLoginPayload> payload = co_await std::move(signIn);
    // Cancelled by the user: nothing to report.
    if (!payload || !self)
        co_return;
    co_await completeOAuthLogin(*payload);
}

QCoro::Task<void> AuthScreen::loginWithApple()
{
    QPointer<AuthScreen> self(this);
    QCoro::Task<std::optional<OAuthLoginPayload>> signIn = m_signIn.signInWithApple();
    const std::optional<OAuthLoginPayload> payload = co_await std::move(signIn);
    // An empty payload returns normally, so run() just clears the busy flag and the step stays
    // without a message.
    if (!payload || !self)
        co_return;
    co_await completeOAuthLogin(*payload);
}

// The payload is taken by value, so the coroutine keeps its own copy while the request runs; the
// caller's object need not last.
QCoro::Task<void> AuthScreen::completeOAuthLogin(OAuthLoginPayload payload)
{
    QCoro::Task<QJsonObject> signIn = signInWithOAuth(m_controller, payload);
    co_await completeAuthenticationRequest(std::move(signIn));
}

QCoro::Task<void> AuthScreen::completeAuthenticationRequest(QCoro::Task<QJsonObject> signIn)
{
    QPointer<AuthScreen> self(this);
    AppController &controller = m_controller;
    std::optional<TwoFactorChallenge> challenge;
    try {
        const QJsonObject result = co_await std::move(signIn);
        // Inside the try as well, so an ApiError thrown here is examined for a challenge just like
        // one from the sign-in request.
        co_await controller.authenticate(result);
    } catch (const ApiError &error) {
        // An error that carries no challenge gives an empty result and is rethrown unchanged, to
        // end as the banner text in run().
        challenge = TwoFactorChallenge::fromError(error);
        if (!challenge)
            throw;
    }
    if (!challenge || !self)
        co_return;
    // Only the state is set; the step itself changes with the refresh at the end of run(), so this
    // method relies on being awaited from there.
    m_challenge = challenge;
    m_twoFactorError.reset();
    m_challengeInvalidated = false;
    m_error.reset();
}

void AuthScreen::verifyTwoFactor(const QString &code)
{
    // runTwoFactorCheck() dereferences the challenge without a test, so this is the place that
    // makes sure there is one.
    if (m_challenge && !m_busy)
        runTwoFactorCheck(code);
}

// The code is taken by value because a reference from the step could dangle after the first wait.
QCoro::Task<void> AuthScreen::runTwoFactorCheck(QString code)
{
    QPointer<AuthScreen> self(this);
    AppController &controller = m_controller;
    const TwoFactorChallenge challenge = *m_challenge;
    m_busy = true;
    m_twoFactorError.reset();
    refresh();

    // Code-check failures stay inside the two-factor step.
    QCoro::Task<TwoFactorOutcome> check = submitTwoFactorCode(controller, challenge, code);
    const TwoFactorOutcome outcome = co_await std::move(check);
    if (!self)
        co_return;
    if (!outcome.signedIn) {
        m_twoFactorError = outcome.error;
        // Once invalidated, a challenge stays so, even if a later attempt fails for another
        // reason; only cancelling or a new challenge clears the mark.
        m_challengeInvalidated = m_challengeInvalidated || outcome.invalidated;
    }
    m_busy = false;
    refresh();
}

} // namespace torvana
