/*
 * Base of the form steps: it builds the controls they share and keeps them in line with the view.
 * A derived constructor calls the builders to place the controls it wants, and the base remembers
 * them so that setView can update them later. Data comes down through setView, which stores the
 * view, updates banner and shared controls, then calls the derived applyView. Edits and taps go
 * back up through the action callbacks, and the view changes only when setView is called again.
 */
#include "auth/auth_form_step.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_icons.h"
#include "auth/auth_oauth_button.h"
#include "auth/auth_palette.h"
#include "auth/auth_status_banner.h"
#include "auth/auth_step_frame.h"
#include "auth/auth_text_link.h"
#include "auth/google_logo_mark.h"
#include "kit/app_text_field.h"
#include "kit/icon_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Return and Enter in a line edit run the step's action and go no further, so the
// field does not also move the focus on.
class ReturnKeyAction : public QObject
{
public:
    // The field is the parent, so the filter lives as long as the field and nobody else has to
    // keep or delete it.
    ReturnKeyAction(QLineEdit *field, std::function<void()> action)
        : QObject(field), m_action(std::move(action))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries the keypad modifier, so that one is allowed. With
        // another modifier, such as Shift+Return, the key goes on to the field as usual.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return QObject::eventFilter(watched, event);
        if (m_action)
            m_action();
        // The key is consumed even when there is no action to run.
        return true;
    }

private:
    std::function<void()> m_action;
};

// The dot between the legal links: drawn, not read out.
class LegalSeparator : public QWidget
{
public:
    explicit LegalSeparator(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("auth-legal-separator"));
        setFixedSize(10, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(authColors::caption);
        // In the 10x48 box the centre is (5, 25), one below the middle, and the dot is 3.2 across.
        painter.drawEllipse(QPointF(width() / 2.0, height() / 2.0 + 1), 1.6, 1.6);
    }
};

} // namespace

// No view is applied here, as applyView is pure virtual and the derived controls do not exist yet.
// A derived constructor calls setView itself once they do.
AuthFormStep::AuthFormStep(const QString &key, bool handset, AuthStepActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_frame(new AuthStepFrame(handset, this))
{
    setObjectName(key);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(m_frame);
}

void AuthFormStep::setView(const AuthFormView &view)
{
    // Stored first, because unlessBusy and the apply methods read m_view; with the old view in
    // place, the controls would follow the previous busy state.
    m_view = view;
    applyBanner();
    applySharedControls();
    applyView(m_view);
}

void AuthFormStep::setHandset(bool handset)
{
    // handsetChanged runs only on a real change, so a derived step has to set up its first layout
    // in its constructor.
    if (handset == m_frame->isHandset())
        return;
    m_frame->setHandset(handset);
    handsetChanged(handset);
}

bool AuthFormStep::isHandset() const
{
    return m_frame->isHandset();
}

bool AuthFormStep::isBannerShown() const
{
    // isHidden looks at the slot's own flag, so the answer also holds while the window is not on
    // screen yet.
    return m_bannerSlot && !m_bannerSlot->isHidden();
}

std::function<void()> AuthFormStep::unlessBusy(const std::function<void()> &action) const
{
    // Busy is judged now, not when the action runs, so the result has to be set again for each new
    // view.
    return m_view.busy ? std::function<void()>() : action;
}

// Called once, from a step's constructor; until then banner() is null. The room around the banner
// is the slot's margins, so it disappears together with the banner.
QWidget *AuthFormStep::bannerSlot(int spaceAbove, int spaceBelow)
{
    m_bannerSlot = new QWidget;
    m_bannerSlot->setObjectName(QStringLiteral("auth-banner-slot"));
    auto *layout = new QVBoxLayout(m_bannerSlot);
    layout->setContentsMargins(0, spaceAbove, 0, spaceBelow);
    m_banner = new AuthStatusBanner({}, true, std::nullopt, m_bannerSlot);
    m_banner->setObjectName(QStringLiteral("auth-status"));
    layout->addWidget(m_banner);
    m_bannerSlot->hide();
    return m_bannerSlot;
}

void AuthFormStep::applyBanner()
{
    if (!m_bannerSlot)
        return;
    // The error wins over the notice; a blank text shows nothing.
    const std::optional<QString> &text = m_view.error ? m_view.error : m_view.notice;
    // An error that is present but blank still hides the notice: error "  " with notice "Gesendet"
    // shows no banner.
    const bool shown = text && !text->trimmed().isEmpty();
    if (shown) {
        const bool failure = m_view.error.has_value();
        if (m_banner->isFailure() != failure)
            m_banner->setFailure(failure);
        // A visible banner is not given the same text twice, but one that was hidden gets its
        // message again, even when the text is unchanged.
        if (m_banner->message() != *text || m_bannerSlot->isHidden())
            m_banner->setMessage(*text);
    }
    m_bannerSlot->setVisible(shown);
}

AppTextFieldOptions AuthFormStep::fieldOptions(const QString &label, const QString &key,
                                               FieldKeyboardType keyboard, bool secret)
{
    AppTextFieldOptions options;
    options.label = label;
    options.key = key;
    options.keyboardType = keyboard;
    options.obscured = secret;
    return options;
}

AppTextField *AuthFormStep::sharedField(AuthFormField field, const QString &text, AppTextFieldOptions options,
                                        const QStringList &autofillHints)
{
    // Read before options is moved into the field on the next line.
    const bool email = options.keyboardType == FieldKeyboardType::email;
    auto *input = new AppTextField(std::move(options));
    // Set before the signal is connected, so the starting text is not reported as an edit.
    input->setText(text);
    if (email) {
        QLineEdit *line = input->lineEdit();
        // Addresses are typed as they are: no corrections, no capitals.
        line->setInputMethodHints(line->inputMethodHints() | Qt::ImhNoPredictiveText |
                                  Qt::ImhNoAutoUppercase);
    }
    setAutofillHints(input->lineEdit(), autofillHints);
    connect(input, &AppTextField::textChanged, this, [this, field](const QString &value) {
        // Edits are reported while busy too; whoever receives them decides what to do.
        if (m_actions.edited)
            m_actions.edited(field, value);
    });
    return input;
}

void AuthFormStep::onDone(AppTextField *field, std::function<void()> action)
{
    // Unlike unlessBusy, this checks busy at the key press, so the action can be handed over once
    // at construction. While busy, Return does nothing but is still consumed.
    new ReturnKeyAction(field->lineEdit(), [this, action = std::move(action)] {
        if (!m_view.busy && action)
            action();
    });
}

void AuthFormStep::applySecret(AppTextField *field, bool hidden)
{
    const QLineEdit::EchoMode mode = hidden ? QLineEdit::Password : QLineEdit::Normal;
    // Steps call this on each view, mostly with the mode already set, and then the line edit is
    // left alone.
    if (field->lineEdit()->echoMode() != mode)
        field->lineEdit()->setEchoMode(mode);
}

// The buttons get their actions from applySharedControls, so a setView has to follow before they
// can do anything. The box has no parent until the caller puts it in a layout.
QWidget *AuthFormStep::oauthButtons()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("auth-oauth-buttons"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_google = new AuthOAuthButton(new GoogleLogoMark(20), QStringLiteral("Mit Google anmelden"));
    m_google->setObjectName(QStringLiteral("auth-google"));
    m_apple = new AuthOAuthButton(new IconView(AuthIcon::apple, 22, authColors::ink),
                                  QStringLiteral("Mit Apple anmelden"));
    m_apple->setObjectName(QStringLiteral("auth-apple"));
    column->addWidget(m_google);
    column->addWidget(m_apple);
    return box;
}

QWidget *AuthFormStep::legalLinks()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("auth-legal-links"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Both links start with an empty action and receive theirs together with the provider buttons.
    m_terms = new AuthTextLink(QStringLiteral("AGB"), {}, 13, true, authColors::caption);
    m_terms->setObjectName(QStringLiteral("auth-terms"));
    m_privacy = new AuthTextLink(QStringLiteral("Datenschutz"), {}, 13, true, authColors::caption);
    m_privacy->setObjectName(QStringLiteral("auth-privacy"));
    layout->addStretch(1);
    layout->addWidget(m_terms);
    layout->addWidget(new LegalSeparator, 0, Qt::AlignVCenter);
    layout->addWidget(m_privacy);
    layout->addStretch(1);
    return row;
}

void AuthFormStep::applySharedControls()
{
    // A step that did not build a control leaves its pointer null, so each one is checked.
    if (m_google)
        m_google->setAction(unlessBusy(m_actions.loginWithGoogle));
    if (m_apple)
        m_apple->setAction(unlessBusy(m_actions.loginWithApple));
    if (m_terms)
        m_terms->setAction(unlessBusy(m_actions.openTerms));
    if (m_privacy)
        m_privacy->setAction(unlessBusy(m_actions.openPrivacy));
}

// The stretch takes up the free width and pushes the child to the right. The row becomes the
// child's parent, so the caller only has to place the row.
QWidget *AuthFormStep::alignedRight(QWidget *child)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(child);
    return row;
}

QWidget *AuthFormStep::centred(QWidget *child)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretches on both sides share the free width, which keeps the child in the middle at
    // its own width.
    layout->addStretch(1);
    layout->addWidget(child);
    layout->addStretch(1);
    return row;
}

} // namespace torvana
