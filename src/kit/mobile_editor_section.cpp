/*
 * Shows one child widget in either of two looks, a plain titled card or a card that folds. Both
 * cards are built at construction, and applyViewport moves the child into the one that fits and
 * hides the other. State comes in through setState, which refreshes the header and, when the
 * expanded flag changed, starts the fold in applyExpanded. A tap runs the other way: it reports
 * the wanted flag to the callback and changes nothing here. The chevron and the body animate
 * separately but start from the same call.
 */
#include "kit/mobile_editor_section.h"

#include "kit/accessible_button.h"
#include "kit/card.h"
#include "kit/icon_tile.h"
#include "kit/section_card.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace torvana {

namespace {

// Shared by the chevron's turn and the body's fold, so that both take the same time.
constexpr int kMotionMillis = 140;

// The tappable header: announced as a button, with Space and Enter like a click.
class SectionHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SectionHeader(QWidget *parent) : QWidget(parent)
    {
        installKitAccessibility();
        setProperty("kitButton", true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setMinimumHeight(64);
    }

    std::function<void()> onTap;

public slots:
    // Mouse and keyboard both end here. Without a handler a tap does nothing.
    void tap()
    {
        if (onTap) {
            // A copy, so that a handler which replaces onTap does not destroy the closure it is
            // running in.
            const auto callback = onTap;
            callback();
        }
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            // Remembers that the press began on this header; a release without it is ignored.
            m_pressed = true;
            event->accept();
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_pressed && event->button() == Qt::LeftButton) {
            m_pressed = false;
            event->accept();
            // A press that is dragged off the header before the release counts as cancelled.
            if (rect().contains(event->position().toPoint()))
                tap();
        }
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Auto-repeat goes to the base class instead, so holding the key down taps once rather
        // than flipping the section over and over.
        if (!event->isAutoRepeat() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                                       event->key() == Qt::Key_Enter)) {
            event->accept();
            tap();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        // At rest nothing is painted and the card shows through. Hover or keyboard focus adds the
        // faint tint.
        if (!underMouse() && !(hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), withAlpha(colors::ink, 6));
    }

private:
    bool m_pressed = false;
};

// The chevron at the header's end: it turns with the section unless motion is reduced.
class TurningChevron : public QWidget
{
public:
    explicit TurningChevron(QWidget *parent) : QWidget(parent) { setFixedSize(24, 24); }

    // Turns from the angle now on screen, so a change of mind halfway goes back from, say, 120 to
    // 0 without a jump. Without animation the angle is set at once.
    void setExpanded(bool expanded, bool animate)
    {
        const double target = expanded ? 180 : 0;
        // The old animation has to go first, or its values would keep overwriting m_angle during
        // the new turn.
        if (m_animation) {
            m_animation->stop();
            delete m_animation;
            m_animation = nullptr;
        }
        if (!animate || DisplaySettings::instance().reduceMotion()) {
            m_angle = target;
            update();
            return;
        }
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(kMotionMillis);
        m_animation->setStartValue(m_angle);
        m_animation->setEndValue(target);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_angle = value.toDouble();
            update();
        });
        m_animation->start();
    }
    double angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        // The angle is not drawn here, just compared with 90: the settled values 0 and 180 give
        // the down and the up arrow.
        if (DisplaySettings::instance().reduceMotion()) {
            // A still arrow: up when open, down when closed.
            paintIcon(painter, m_angle > 90 ? IconKind::chevronUp : IconKind::chevronDown, box,
                      colors::muted);
            return;
        }
        // Rotation works about the origin, so the centre of the box, (12, 12), is moved there and
        // back again. At 180 degrees the down chevron points up.
        painter.translate(box.center());
        painter.rotate(m_angle);
        painter.translate(-box.center());
        paintIcon(painter, IconKind::chevronDown, box, colors::muted);
    }

private:
    double m_angle = 0;
    QVariantAnimation *m_animation = nullptr;
};

// An 18-pixel check on a 28-pixel disc, with 5 pixels left on each side. refreshHeader decides
// whether it is shown.
class CompleteMark : public QWidget
{
public:
    explicit CompleteMark(QWidget *parent) : QWidget(parent) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors::green, 24));
        painter.drawEllipse(QRectF(rect()));
        paintIcon(painter, IconKind::check, QRectF(5, 5, 18, 18), colors::green);
    }
};

// The height the widget wants at the given width. Wrapped text gets taller as the width shrinks,
// so height-for-width is asked first, from the widget and then from its layout; the plain size
// hint answers when neither depends on the width.
int heightOf(const QWidget *widget, int width)
{
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(width);
    if (widget->layout() && widget->layout()->hasHeightForWidth())
        return widget->layout()->totalHeightForWidth(width);
    return widget->sizeHint().height();
}

} // namespace

// The child may be null, which leaves both cards without content. It is held by a QPointer, so a
// child deleted elsewhere is skipped at the next change of look.
MobileEditorSection::MobileEditorSection(const QString &title, IconKind icon, QWidget *child, State state,
                                         std::function<void(bool)> onExpandedChanged, QWidget *parent)
    : QWidget(parent), m_title(title), m_state(std::move(state)),
      m_onExpandedChanged(std::move(onExpandedChanged)), m_child(child)
{
    setObjectName(QStringLiteral("mobile-editor-section"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_desktopCard = new SectionCard(title, {}, this);
    outer->addWidget(m_desktopCard);

    // Handset: a card with the header and the folding body.
    m_handsetCard = new Card(this);
    m_handsetCard->setObjectName(QStringLiteral("mobile-editor-section-card"));
    auto *cardColumn = new QVBoxLayout(m_handsetCard);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    auto *header = new SectionHeader(m_handsetCard);
    header->setObjectName(QStringLiteral("mobile-editor-section-header"));
    // m_state stays as it is: an open section calls back with false, and the body folds once the
    // caller answers with setExpanded(false) or setState.
    header->onTap = [this] {
        if (m_onExpandedChanged) {
            const auto callback = m_onExpandedChanged;
            callback(!m_state.expanded);
        }
    };
    m_header = header;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(0);
    auto *tile = new IconTile(icon, 40, 21, colors::primary, header);
    tile->setRadius(11);
    tile->setFill(colors::lightTint);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    row->addSpacing(11);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    m_titleLabel = new TextLabel(title, header);
    m_titleLabel->setObjectName(QStringLiteral("mobile-editor-section-title"));
    m_titleLabel->setTextFont(16, 700);
    m_titleLabel->setTextColor(colors::ink);
    m_titleLabel->setLineHeight(1.15);
    m_summary = new TextLabel(QString(), header);
    m_summary->setObjectName(QStringLiteral("mobile-editor-section-summary"));
    m_summary->setTextFont(12, 600);
    m_summary->setTextColor(colors::muted);
    m_summary->setLineHeight(1.2);
    m_summary->setMaxLines(2);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_summary);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    m_badgeSlot = new QWidget(header);
    auto *badgeRow = new QHBoxLayout(m_badgeSlot);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_badgeSlot, 0, Qt::AlignVCenter);
    m_complete = new CompleteMark(header);
    m_complete->setObjectName(QStringLiteral("mobile-editor-section-complete"));
    row->addWidget(m_complete, 0, Qt::AlignVCenter);
    row->addSpacing(6);
    m_chevron = new TurningChevron(header);
    m_chevron->setObjectName(QStringLiteral("mobile-editor-section-chevron"));
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // A press on the icon, the texts or the chevron has to reach the header itself. This covers
    // the children made so far; the error badge is created later and gets the attribute in
    // refreshHeader.
    for (QWidget *w : header->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    cardColumn->addWidget(header);

    m_body = new QWidget(m_handsetCard);
    m_body->setObjectName(QStringLiteral("mobile-editor-section-body"));
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(12, 2, 12, 14);
    m_bodyColumn->setSpacing(0);
    cardColumn->addWidget(m_body);
    outer->addWidget(m_handsetCard);

    // Comes last because applyViewport needs both cards, the body and the chevron. The calls after
    // it place the child, fill the header and settle the fold without animation.
    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    applyViewport();
    refreshHeader();
    applyExpanded(false);
}

bool MobileEditorSection::isDesktopLook() const
{
    return m_viewport->isDesktop();
}

// Runs at construction and again from the viewport tracker. It can be repeated without harm, since
// the child is taken out of its layout before it is put into one.
void MobileEditorSection::applyViewport()
{
    const bool desktop = m_viewport->isDesktop();
    // The child moves between the two looks and keeps its fields and what was typed.
    if (m_child) {
        // The child sits in at most one of the two layouts; removing it from the other has no
        // effect.
        m_desktopCard->contentLayout()->removeWidget(m_child);
        m_bodyColumn->removeWidget(m_child);
        if (desktop)
            m_desktopCard->addWidget(m_child);
        else
            m_bodyColumn->addWidget(m_child);
        // Qt hides a widget when its parent changes, so it is shown again. In a folded body it
        // still stays out of sight, because the body is hidden.
        m_child->show();
    }
    m_desktopCard->setVisible(desktop);
    m_handsetCard->setVisible(!desktop);
    // Settles the fold at once, so that a change of look does not play the animation.
    if (!desktop)
        applyExpanded(false);
}

// The header is refreshed on each call, but the fold is touched only when the flag changed. A new
// summary or error count therefore leaves a running animation alone.
void MobileEditorSection::setState(const State &state)
{
    const bool wasExpanded = m_state.expanded;
    m_state = state;
    refreshHeader();
    if (wasExpanded != state.expanded)
        applyExpanded(true);
}

void MobileEditorSection::setExpanded(bool expanded)
{
    // Starts from a copy of the current state, so summary, completeness and error count survive
    // the change.
    State state = m_state;
    state.expanded = expanded;
    setState(state);
}

void MobileEditorSection::refreshHeader()
{
    // Trimmed just for the test below: a summary of blanks hides the line, while other text
    // reaches the label as given. An open section hides its summary too.
    const QString summary = m_state.summary.trimmed();
    m_summary->setText(m_state.summary);
    m_summary->setVisible(!m_state.expanded && !summary.isEmpty());

    // The badge is built anew on each refresh, so a pointer taken from errorBadge() is good only
    // until the next state change.
    delete m_errorBadge;
    m_errorBadge = nullptr;
    if (m_state.errorCount > 0) {
        m_errorBadge = new StatusBadge(QString::number(m_state.errorCount) + QStringLiteral(" Fehler"),
                                       colors::red, m_badgeSlot);
        m_errorBadge->setObjectName(QStringLiteral("mobile-editor-section-errors"));
        m_errorBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_badgeSlot->layout()->addWidget(m_errorBadge);
    }
    m_badgeSlot->setVisible(m_errorBadge != nullptr);
    // Errors win over completeness: with complete set and 2 errors the header shows "2 Fehler" and
    // no check mark, and at 0 errors the mark comes back.
    m_complete->setVisible(m_state.errorCount <= 0 && m_state.complete);
    // The name carries the fold state, as the chevron shows it by sight alone: an open section
    // titled "Adresse" is named "Adresse geöffnet".
    m_header->setAccessibleName(
        m_title + QLatin1Char(' ') +
        (m_state.expanded ? QStringLiteral("geöffnet") : QStringLiteral("geschlossen")));
}

// Brings chevron and body in line with m_state.expanded, either at once or over the animation.
// Both ways end in settle, so the final limits are the same.
void MobileEditorSection::applyExpanded(bool animate)
{
    static_cast<TurningChevron *>(m_chevron)->setExpanded(m_state.expanded, animate);
    // Deleting the old animation also drops its connection to settle, which holds the earlier flag
    // and would otherwise leave the body in the wrong state.
    if (m_heightAnimation) {
        m_heightAnimation->stop();
        delete m_heightAnimation;
        m_heightAnimation = nullptr;
    }
    const bool expanded = m_state.expanded;
    const auto settle = [this, expanded] {
        // Folded, the body is out of sight, out of reach and out of the screen reader's way;
        // its fields live on.
        m_body->setMaximumHeight(expanded ? QWIDGETSIZE_MAX : 0);
        m_body->setVisible(expanded);
    };
    // The desktop look and a section out of view have no fold to watch, so they take the end state
    // directly.
    if (!animate || DisplaySettings::instance().reduceMotion() || !isVisible() || m_viewport->isDesktop()) {
        settle();
        return;
    }
    // Measured at the card's width, with at least 1 for a card that has no width yet.
    const int full = heightOf(m_body, std::max(1, m_handsetCard->width()));
    // The body must be visible while it moves, as a hidden widget takes no room in the layout.
    // After a finished fold its limit is still 0, so it does not flash up at full height.
    m_body->setVisible(true);
    m_heightAnimation = new QVariantAnimation(this);
    m_heightAnimation->setDuration(kMotionMillis);
    m_heightAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // The animated value is the maximum height. With a measured height of 220, opening runs from 0
    // to 220, and closing runs from the height on screen down to 0.
    m_heightAnimation->setStartValue(expanded ? 0 : std::max(0, m_body->height()));
    m_heightAnimation->setEndValue(expanded ? full : 0);
    connect(m_heightAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_body->setMaximumHeight(value.toInt()); });
    // At the end of opening, settle lifts the limit, so content that grows later is not cut off at
    // the measured height. At the end of closing it hides the body.
    connect(m_heightAnimation, &QVariantAnimation::finished, this, settle);
    m_heightAnimation->start();
}

} // namespace torvana

#include "mobile_editor_section.moc"
