/*
 * Shows a typed code as painted boxes while an unseen line edit on top of them does the editing.
 * The input's text, the focus, the enabled state and the error text all meet in refresh(), which
 * passes them to the boxes and updates the error row, so a change to one of these must end there.
 * The boxes keep a start look and a target look for each position, and one animation moves a
 * shared progress value between the two. The digits themselves are not animated.
 */
#include "auth/auth_code_field.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_icons.h"
#include "auth/auth_palette.h"
#include "auth/digit_code_validator.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace torvana {

namespace {

constexpr int kAreaHeight = 56;
constexpr int kBoxGap = 8;
constexpr int kGlow = 3;
constexpr int kCodeFieldRadius = 10;
constexpr int kAnimationMs = 140;
constexpr int kGlowAlpha = 0x29;

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

AuthCodeBoxes::AuthCodeBoxes(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("auth-code-boxes"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(kAreaHeight);
    // Leaves 24 pixels for each box: 6 * 24 + 5 * 8 + 2 * 3 = 190.
    setMinimumWidth(AuthCodeField::kLength * 24 + (AuthCodeField::kLength - 1) * kBoxGap + 2 * kGlow);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kAnimationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
    // Start and target are equal, so an idle, enabled field without an error starts with no fade.
    for (int i = 0; i < AuthCodeField::kLength; ++i)
        m_from[i] = m_to[i] = Look{authColors::border, Qt::white, 0};
}

AuthCodeBoxes::Look AuthCodeBoxes::currentLook(int index) const
{
    const Look &from = m_from[index];
    const Look &to = m_to[index];
    if (m_progress >= 1.0)
        return to;
    return Look{mix(from.border, to.border, m_progress), mix(from.ground, to.ground, m_progress),
                from.glow + (to.glow - from.glow) * m_progress};
}

void AuthCodeBoxes::setState(const QString &code, std::optional<int> active, bool error, bool enabled)
{
    m_code = code;
    m_enabled = enabled;
    std::array<Look, AuthCodeField::kLength> next{};
    for (int i = 0; i < AuthCodeField::kLength; ++i) {
        const bool isActive = active && *active == i;
        // An error colours all borders and outranks the active blue. The glow ignores it, so the
        // place of the next digit stays visible in a field with an error.
        next[i].border =
            error ? authColors::fieldError : (isActive ? authColors::brandBlue : authColors::border);
        next[i].ground = enabled ? QColor(Qt::white) : authColors::disabledGround;
        next[i].glow = isActive ? 1.0 : 0.0;
    }
    // Compares with the targets, not with the blend on screen, so a repeated call with the same
    // state does not restart a running fade.
    bool changed = false;
    for (int i = 0; i < AuthCodeField::kLength; ++i)
        changed = changed || next[i].border != m_to[i].border || next[i].ground != m_to[i].ground ||
                  next[i].glow != m_to[i].glow;
    if (changed) {
        if (DisplaySettings::instance().reduceMotion()) {
            m_animation->stop();
            // With reduced motion the new look applies at once; stopping the animation keeps a
            // late tick from moving m_progress back.
            m_from = next;
            m_progress = 1.0;
        } else {
            // Freezes what is on screen as the new start, which needs the old m_progress and m_to,
            // so both are replaced only afterwards. A glow halfway from 0 to 1 that must go out
            // again fades from 0.5 to 0 without a jump.
            for (int i = 0; i < AuthCodeField::kLength; ++i)
                m_from[i] = currentLook(i);
            m_progress = 0.0;
            // start() does nothing on a running animation, so it has to be stopped first to begin
            // again at zero.
            m_animation->stop();
            m_animation->start();
        }
        m_to = next;
    }
    // Needed even when no look changed: the sixth digit leaves the last box active, so only m_code
    // differs.
    update();
}

QRectF AuthCodeBoxes::boxRect(int index) const
{
    // The glow needs room around the boxes, so they sit a little inside the area.
    const double inner = width() - 2.0 * kGlow;
    // At a width of 300, inner is 294 and each box gets (294 - 40) / 6, about 42.3 pixels; at the
    // minimum width of 190 it gets 24.
    const double boxWidth = (inner - (AuthCodeField::kLength - 1) * kBoxGap) / AuthCodeField::kLength;
    return {kGlow + index * (boxWidth + kBoxGap), double(kGlow), boxWidth, height() - 2.0 * kGlow};
}

void AuthCodeBoxes::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = kitFont(24, 700);
    const QColor digitColor = m_enabled ? authColors::ink : authColors::muted;
    for (int i = 0; i < AuthCodeField::kLength; ++i) {
        const Look look = currentLook(i);
        const QRectF box = boxRect(i);
        if (look.glow > 0) {
            QColor glow = authColors::brandBlue;
            glow.setAlphaF(float(kGlowAlpha / 255.0 * look.glow));
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            // Painted before the box, which then covers the middle and leaves a ring of kGlow
            // pixels.
            painter.drawRoundedRect(box.adjusted(-kGlow, -kGlow, kGlow, kGlow), kCodeFieldRadius + kGlow,
                                    kCodeFieldRadius + kGlow);
        }
        painter.setBrush(look.ground);
        painter.setPen(QPen(look.border, 1));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kCodeFieldRadius, kCodeFieldRadius);

        if (i >= m_code.size())
            continue;
        const QString digit = m_code.mid(i, 1);
        const QRectF room = box.adjusted(4, 0, -4, 0);
        const double advance = QFontMetricsF(font).horizontalAdvance(digit);
        // Saved for each digit so that the shrinking below does not carry over to the next box.
        painter.save();
        painter.setFont(font);
        painter.setPen(digitColor);
        if (advance > room.width() && advance > 0) {
            // Shrink the figure to fit a narrow box rather than cut it.
            const double factor = room.width() / advance;
            painter.translate(room.center());
            // Scaling between the two translations keeps the centre fixed. A box of 24 leaves 16
            // pixels of room, so a digit 20 wide is drawn at factor 0.8.
            painter.scale(factor, factor);
            painter.translate(-room.center());
        }
        // Widened equally on both sides, so the digit stays centred but is not laid out in too
        // narrow a rectangle.
        painter.drawText(room.adjusted(-advance, 0, advance, 0), Qt::AlignCenter, digit);
        painter.restore();
    }
}

// The initialisers use m_stack and m_errorRow as parents, so these must stay declared before the
// members placed in them.
AuthCodeField::AuthCodeField(const QString &label, QWidget *parent)
    : QWidget(parent), m_caption(new TextLabel(label, this)), m_stack(new QWidget(this)),
      m_boxes(new AuthCodeBoxes(m_stack)), m_input(new QLineEdit(m_stack)), m_errorRow(new QWidget(this)),
      m_errorIcon(new IconView(IconKind::errorOutline, 16, authColors::failure, m_errorRow)),
      m_errorText(new TextLabel({}, m_errorRow))
{
    setObjectName(QStringLiteral("auth-code-field"));
    m_caption->setObjectName(QStringLiteral("auth-code-caption"));
    m_caption->setTextFont(13, 600);
    m_caption->setTextColor(authColors::caption);

    m_input->setObjectName(QStringLiteral("auth-code-input"));
    m_input->setAccessibleName(label);
    m_input->setValidator(new DigitCodeValidator(kLength, m_input));
    m_input->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    m_input->setFrame(false);
    m_input->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The input stays the thing that is typed into and read aloud; the boxes show it.
    m_input->setStyleSheet(QStringLiteral(
        "QLineEdit, QLineEdit:focus, QLineEdit:disabled { background: transparent; border: none; padding: "
        "0px;"
        " color: transparent; selection-background-color: transparent; selection-color: transparent; }"));
    // Nothing of the input itself is drawn, not even its cursor.
    auto *invisible = new QGraphicsOpacityEffect(m_input);
    invisible->setOpacity(0);
    m_input->setGraphicsEffect(invisible);
    setAutofillHints(m_input, {QStringLiteral("oneTimeCode")});
    m_input->installEventFilter(this);

    auto *stack = new QStackedLayout(m_stack);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(m_boxes);
    stack->addWidget(m_input);
    // Both widgets stay visible in StackAll mode; the current one is raised, so the input lies on
    // top and takes the clicks.
    stack->setCurrentWidget(m_input);
    m_stack->setFixedHeight(kAreaHeight);

    m_errorRow->setObjectName(QStringLiteral("auth-code-error"));
    m_errorText->setObjectName(QStringLiteral("auth-code-error-text"));
    m_errorText->setTextFont(13, 600);
    m_errorText->setTextColor(authColors::failure);
    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 8, 0, 0);
    errorLayout->setSpacing(6);
    errorLayout->addWidget(m_errorIcon, 0, Qt::AlignTop);
    errorLayout->addWidget(m_errorText, 1);
    m_errorRow->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_caption);
    column->addSpacing(8);
    column->addWidget(m_stack);
    column->addWidget(m_errorRow);

    // The boxes are refreshed before the signal goes out, so a listener finds them matching the
    // new text.
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString &text) {
        refresh();
        emit codeChanged(text);
    });
    connect(m_input, &QLineEdit::returnPressed, this, &AuthCodeField::submitted);
    connect(m_input, &QLineEdit::cursorPositionChanged, this, [this] {
        // Digits always go after the last one, like the boxes show.
        if (!m_input->hasSelectedText() && m_input->cursorPosition() != m_input->text().size())
            m_input->setCursorPosition(int(m_input->text().size()));
    });
    refresh();
}

QString AuthCodeField::code() const
{
    return m_input->text();
}

// The cast relies on the validator installed in the constructor, so it must not be swapped through
// input(). A real change emits codeChanged just as typing does; an equal text leaves the input
// untouched.
void AuthCodeField::setCode(const QString &code)
{
    // Through the validator, like typed text.
    const QString text = static_cast<const DigitCodeValidator *>(m_input->validator())->filtered(code);
    if (text != m_input->text())
        m_input->setText(text);
}

void AuthCodeField::setErrorText(std::optional<QString> error)
{
    if (m_error == error)
        return;
    // Blank text is stored as given and returned by errorText(); hasError() decides whether it
    // shows.
    m_error = std::move(error);
    refresh();
}

std::optional<QString> AuthCodeField::errorText() const
{
    return m_error;
}

bool AuthCodeField::hasError() const
{
    return m_error && !m_error->trimmed().isEmpty();
}

std::optional<int> AuthCodeField::activeBox() const
{
    if (!isEnabled() || !m_input->hasFocus())
        return std::nullopt;
    // The index equals the number of digits typed, capped at the last box: 0 digits give 0, 3 give
    // 3, and both 5 and 6 give 5.
    return std::min<int>(int(m_input->text().size()), kLength - 1);
}

void AuthCodeField::refresh()
{
    const bool error = hasError();
    m_boxes->setState(m_input->text(), activeBox(), error, isEnabled());
    if (error) {
        // Must be read before the text and visibility are updated. It limits the announcement to a
        // new or returning error; otherwise each keystroke would repeat it.
        const bool changed = m_errorText->text() != *m_error || m_errorRow->isHidden();
        m_errorText->setText(*m_error);
        m_errorRow->show();
        if (changed)
            announceLiveRegion(m_errorRow, *m_error);
    } else {
        m_errorRow->hide();
        m_errorText->clear();
    }
}

void AuthCodeField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the field reappears, so the flag keeps later ones from
    // taking the focus back.
    if (m_autofocus && !m_focusedOnce) {
        m_focusedOnce = true;
        m_input->setFocus(Qt::OtherFocusReason);
    }
}

void AuthCodeField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        refresh();
}

bool AuthCodeField::eventFilter(QObject *watched, QEvent *event)
{
    // Qt moves the focus before sending these events, so activeBox() already sees the new state.
    // The event is passed on, since the input needs it too.
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refresh();
    return QWidget::eventFilter(watched, event);
}

} // namespace torvana
