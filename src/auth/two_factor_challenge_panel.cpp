/*
 * Lays out a two-factor challenge as one column of widgets and keeps them in step with the state
 * that TwoFactorForm holds. Typing, a countdown change and new host state end in refresh, which
 * rewrites the controls from the base class's getters instead of from values passed to it. Enter
 * and the confirm button both lead to TwoFactorForm::submit, so its busy, expiry and six-digit
 * checks cover either way in. The base class reaches the input only through the hooks for reading,
 * clearing, focusing and selecting the code.
 */
#include "auth/two_factor_challenge_panel.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_icons.h"
#include "auth/auth_palette.h"
#include "auth/digit_code_validator.h"
#include "auth/two_factor_countdown_row.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/info_box.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QString kErrorTitle = QStringLiteral("Code konnte nicht bestätigt werden");

} // namespace

// The base constructor has already started the countdown when the controls here are created. The
// countdown row gets weight 700 for both of its states, so in this panel expiry changes the icon,
// colour and text but not the boldness.
TwoFactorChallengePanel::TwoFactorChallengePanel(TwoFactorChallenge challenge, SubmitAction submit,
                                                 CancelAction cancel, const QString &cancelLabel,
                                                 QWidget *parent)
    : TwoFactorForm(std::move(challenge), std::move(submit), std::move(cancel), parent),
      m_cancelLabel(cancelLabel), m_heading(new TextLabel(QStringLiteral("Zwei-Faktor-Bestätigung"), this)),
      m_message(new TextLabel({}, this)),
      m_countdownRow(new TwoFactorCountdownRow({20, 8, 14, 700, 700, colors::red}, this)),
      m_errorSlot(new QWidget(this)), m_caption(new TextLabel(kLabel, this)), m_input(new QLineEdit(this)),
      m_validation(new TextLabel({}, this)),
      m_confirm(createButton(QStringLiteral("Code bestätigen"), ButtonVariant::filled, std::nullopt, this)),
      m_cancelButton(createButton(cancelLabel, ButtonVariant::text, std::nullopt, this)),
      m_confirmBusy(new ButtonBusyState(m_confirm))
{
    markAutofillGroup(this);
    m_heading->setObjectName(QStringLiteral("two-factor-heading"));
    m_heading->setTextFont(24, 700);
    m_heading->setTextColor(colors::ink);
    markAsHeading(m_heading);
    m_message->setObjectName(QStringLiteral("two-factor-message"));
    m_message->setTextFont(14, 700);
    m_message->setTextColor(colors::muted);

    // The slot's layout carries the 10 pixels above the error box, so hiding the slot takes that
    // gap out of the column along with the box.
    auto *errorLayout = new QVBoxLayout(m_errorSlot);
    errorLayout->setContentsMargins(0, 10, 0, 0);
    m_errorSlot->hide();

    m_caption->setTextFont(13, 600);
    m_caption->setTextColor(authColors::caption);
    m_input->setObjectName(QStringLiteral("two-factor-code"));
    m_input->setAccessibleName(kLabel);
    m_input->setPlaceholderText(QStringLiteral("000000"));
    m_input->setValidator(new DigitCodeValidator(6, m_input));
    m_input->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    m_input->addAction(kitIcon(AuthIcon::lock, colors::muted), QLineEdit::LeadingPosition);
    setAutofillHints(m_input, {QStringLiteral("oneTimeCode")});
    // Clearing a non-empty input from code fires this signal too. When TwoFactorForm::setHostState
    // drops a refused code, the submitted flag is therefore taken back as well, and the emptied
    // field does not show the six-digit message.
    connect(m_input, &QLineEdit::textChanged, this, [this] { handleCodeChanged(); });
    connect(m_input, &QLineEdit::returnPressed, this, &TwoFactorForm::submit);
    m_validation->setObjectName(QStringLiteral("two-factor-code-error"));
    m_validation->setTextFont(13, 600);
    m_validation->setTextColor(colors::red);
    m_validation->hide();

    m_confirm->setObjectName(QStringLiteral("two-factor-submit"));
    m_confirm->setIconSize(QSize(18, 18));
    connect(m_confirm, &QPushButton::clicked, this, &TwoFactorForm::submit);
    m_cancelButton->setObjectName(QStringLiteral("two-factor-cancel"));
    connect(m_cancelButton, &QPushButton::clicked, this, &TwoFactorForm::cancel);

    m_confirmBusy->setIdleIcon(kitIcon(IconKind::shield, Qt::white));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_heading);
    column->addSpacing(6);
    column->addWidget(m_message);
    column->addSpacing(10);
    column->addWidget(m_countdownRow);
    column->addWidget(m_errorSlot);
    column->addSpacing(14);
    column->addWidget(m_caption);
    column->addSpacing(6);
    column->addWidget(m_input);
    column->addSpacing(4);
    column->addWidget(m_validation);
    column->addSpacing(10);
    column->addWidget(m_confirm);
    column->addSpacing(8);
    column->addWidget(m_cancelButton);

    // Must be set before the call below, since refresh returns at once without it. That first call
    // fills in what the constructor leaves open: the message, the countdown text and the enabled
    // states.
    m_built = true;
    refresh();
}

QString TwoFactorChallengePanel::currentCode() const
{
    return m_input->text();
}

void TwoFactorChallengePanel::clearCode()
{
    m_input->clear();
}

void TwoFactorChallengePanel::focusCode()
{
    m_input->setFocus(Qt::OtherFocusReason);
}

void TwoFactorChallengePanel::selectCode()
{
    m_input->selectAll();
}

void TwoFactorChallengePanel::showEvent(QShowEvent *event)
{
    TwoFactorForm::showEvent(event);
    // Only the first show moves the focus into the input; when the panel is hidden and shown
    // again, the focus is left as it is.
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        m_input->setFocus(Qt::OtherFocusReason);
    }
}

void TwoFactorChallengePanel::refresh()
{
    if (!m_built)
        return;
    // Set on every refresh because setChallenge can bring in another id: for the id "abc" the name
    // becomes "two-factor-abc".
    setObjectName(QStringLiteral("two-factor-") + challenge().challengeId);
    const bool busy = isBusy();
    const bool expired = isExpired();
    m_message->setText(challenge().message);
    m_countdownRow->setState(countdownText(), expired);

    const QString error = hasHostError() ? *hostError() : QString();
    // The countdown triggers a refresh about once a second, so the box is rebuilt only when its
    // text differs; otherwise the same error would be announced again on every tick. A host error
    // of blanks alone counts as none and removes the box.
    if (error != m_shownError) {
        m_shownError = error;
        delete m_errorBox;
        m_errorBox = nullptr;
        if (!error.isEmpty()) {
            m_errorBox = new InfoBox(IconKind::errorOutline, kErrorTitle, error, nullptr, m_errorSlot);
            m_errorBox->setObjectName(QStringLiteral("two-factor-error"));
            m_errorSlot->layout()->addWidget(m_errorBox);
            announceLiveRegion(m_errorBox, QStringLiteral("Fehler: ") + error);
        }
    }
    m_errorSlot->setVisible(m_errorBox != nullptr);

    m_input->setEnabled(!busy && !expired);
    const std::optional<QString> validation = validationMessage();
    m_validation->setText(validation.value_or(QString()));
    m_validation->setVisible(validation.has_value());
    // A style sheet rule that depends on a dynamic property is not evaluated again when the
    // property changes, hence the unpolish and polish. The comparison limits that work to real
    // changes of the validation state.
    if (m_input->property("error").toBool() != validation.has_value()) {
        m_input->setProperty("error", validation.has_value());
        m_input->style()->unpolish(m_input);
        m_input->style()->polish(m_input);
    }

    m_confirm->setText(busy ? QStringLiteral("Code wird geprüft...") : QStringLiteral("Code bestätigen"));
    m_confirmBusy->setAvailable(!expired);
    m_confirmBusy->setBusy(busy);

    // After expiry the input is disabled and submit does nothing, so this button stays usable as
    // the way out and is relabelled to say so. It is blocked only while a code is being checked,
    // which matches the busy test in TwoFactorForm::cancel.
    m_cancelButton->setText(expired ? QStringLiteral("Zurück zur Anmeldung") : m_cancelLabel);
    m_cancelButton->setEnabled(!busy);
}

} // namespace torvana
