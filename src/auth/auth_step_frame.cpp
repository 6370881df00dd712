/*
 * Arranges a title, back arrow, content, primary button and footer in one of two forms, a card
 * column or a full page with app bar and scroll area. The lasting widgets belong to the frame and
 * are lent to a disposable shell, which rebuild() creates anew after releaseParts() has taken them
 * back. Changes of form, title, primary button or handset top spacing go through rebuild(),
 * whereas the back action and added footers alter the standing arrangement. Pointers into the
 * shell, such as the scroll area and action bar, are valid only until the next rebuild.
 */
#include "auth/auth_step_frame.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_action_bar.h"
#include "auth/auth_palette.h"
#include "auth/auth_primary_button.h"
#include "kit/app_bar_title.h"
#include "kit/icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kAppBarHeight = 56;

// The handset form's app bar: white with a thin line below.
class StepAppBar : public QWidget
{
public:
    explicit StepAppBar(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("auth-step-app-bar"));
        // The extra pixel holds the divider, so the bar is 57 high and its white part keeps the
        // full 56.
        setFixedHeight(kAppBarHeight + 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(QRect(0, height() - 1, width(), 1), authColors::divider);
    }
};

// The round back arrow; tinted on hover, press and keyboard focus.
class BackButton : public QToolButton
{
public:
    explicit BackButton(QWidget *parent) : QToolButton(parent)
    {
        setFixedSize(48, 48);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The first matching state wins: press over keyboard focus over hover. A disabled button
        // stays at 0 and gets no circle.
        int tint = 0;
        if (isEnabled()) {
            if (isDown())
                tint = 30;
            else if (hasFocus() && m_keyboardFocus)
                tint = 26;
            else if (underMouse())
                tint = 15;
        }
        if (tint > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(authColors::ink, tint));
            // An inset of 4 on a 48 wide button leaves a circle of 40, smaller than the area that
            // takes clicks.
            painter.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
        }
        paintIcon(painter, IconKind::arrowBack, QRectF(12, 12, 24, 24),
                  isEnabled() ? authColors::ink : authColors::disabledText);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        // Only focus that arrives by Tab or Shift+Tab is marked, so a mouse click, which also
        // gives focus, leaves no lasting tint.
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QToolButton::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        m_keyboardFocus = false;
        QToolButton::focusOutEvent(event);
    }

private:
    bool m_keyboardFocus = false;
};

} // namespace

AuthStepFrame::AuthStepFrame(bool handset, QWidget *parent)
    : QWidget(parent), m_handset(handset), m_content(new QWidget(this)),
      m_contentLayout(new QVBoxLayout(m_content)), m_footer(new QWidget(this)),
      m_footerLayout(new QVBoxLayout(m_footer)), m_back(new BackButton(this)),
      m_title(new TextLabel({}, this)), m_root(new QVBoxLayout(this))
{
    m_content->setObjectName(QStringLiteral("auth-step-content"));
    m_footer->setObjectName(QStringLiteral("auth-step-footer"));
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    m_footerLayout->setContentsMargins(0, 0, 0, 0);
    m_footerLayout->setSpacing(0);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    m_back->setObjectName(QStringLiteral("auth-step-back"));
    m_back->setToolTip(kBackTooltip);
    m_back->setAccessibleName(kBackTooltip);
    m_back->setEnabled(false);
    // Connected once; the handler looks up m_backAction at click time, so setBackAction() can swap
    // the action without reconnecting.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_backAction)
            m_backAction();
    });

    m_title->setObjectName(QStringLiteral("auth-step-title"));
    m_title->setTextColor(authColors::ink);
    markAsHeading(m_title);
    // The first arrangement has no title yet, so the back arrow stays hidden until setTitle()
    // supplies one.
    rebuild();
}

void AuthStepFrame::setHandset(bool handset)
{
    if (m_handset == handset)
        return;
    m_handset = handset;
    rebuild();
}

void AuthStepFrame::setTitle(std::optional<QString> title)
{
    // An unchanged title must not cost a rebuild, which gives the content a new parent.
    if (title == m_titleText)
        return;
    m_titleText = std::move(title);
    m_title->setText(m_titleText.value_or(QString()));
    // New text alone would not be enough: the presence of a title decides whether a title row or
    // app bar exists, and the handset bar builds its own label from m_titleText.
    rebuild();
}

void AuthStepFrame::setBackAction(std::function<void()> action)
{
    m_backAction = std::move(action);
    m_back->setEnabled(bool(m_backAction));
}

void AuthStepFrame::setTopSpacing(int spacing)
{
    if (m_topSpacing == spacing)
        return;
    m_topSpacing = spacing;
    // The card form does not use this value. It is kept and takes effect when a later switch to
    // the handset form rebuilds.
    if (m_handset)
        rebuild();
}

void AuthStepFrame::addFooter(QWidget *widget)
{
    // The footer widget and its layout outlast rebuilds, so further footers simply stack below the
    // first.
    m_footerLayout->addWidget(widget);
    if (++m_footerCount > 1)
        return;
    // The arrangement already holds the footer and its space; rebuilding it would move the
    // filled content to a new parent, which restyles every widget in it. Showing the footer
    // lays out again the layout that holds both.
    m_footerSpace->changeSize(0, footerGap(), QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_footer->setVisible(true);
}

int AuthStepFrame::footerGap() const
{
    // Reads the footer count, so addFooter() has to raise the count before asking for the gap;
    // otherwise the first footer would get 0 instead of 16 or 12.
    if (!hasFooter())
        return 0;
    return m_handset ? 16 : 12;
}

void AuthStepFrame::setPrimaryButton(AuthPrimaryButton *button)
{
    // Passing the current button again must stop here, because the code below discards the old
    // button.
    if (m_primary == button)
        return;
    if (m_primary) {
        m_primary->hide();
        m_primary->deleteLater();
    }
    m_primary = button;
    // A null button is allowed and leaves the step without one; the rebuild then creates neither
    // the card's button row nor the handset action bar.
    if (m_primary)
        m_primary->setParent(this);
    rebuild();
}

void AuthStepFrame::paintEvent(QPaintEvent *)
{
    // A handset step is a page of its own, white from edge to edge.
    if (m_handset) {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
    }
}

// Undoes an arrangement so that a new one can be built. Deleting the shell deletes its child
// widgets, so whatever has to survive must be reparented first. On the first call there is no
// shell, and m_primary may be null, hence both checks.
void AuthStepFrame::releaseParts()
{
    // The lasting parts move back to the frame before the old arrangement goes.
    for (QWidget *part : {static_cast<QWidget *>(m_content), m_footer, static_cast<QWidget *>(m_back),
                          static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_primary)}) {
        if (part) {
            part->hide();
            part->setParent(this);
        }
    }
    if (m_shell) {
        m_root->removeWidget(m_shell);
        delete m_shell;
    }
    // The app bar, scroll area, action bar and footer spacer went with the shell, so the pointers
    // to them are reset before rebuild() sets those that the new form has.
    m_shell = nullptr;
    m_footerSpace = nullptr;
    m_shownTitle = nullptr;
    m_scroll = nullptr;
    m_actionBar = nullptr;
}

void AuthStepFrame::rebuild()
{
    // Has to come first: it rescues the lasting parts from the old shell and clears the pointers
    // that the branches below fill in.
    releaseParts();
    m_shell = new QWidget(this);
    auto *column = new QVBoxLayout(m_shell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool hasTitle = m_titleText.has_value();

    if (!m_handset) {
        // The back arrow sits in the title row, so a card without a title has no arrow either.
        if (hasTitle) {
            m_title->setTextFont(22, 700);
            m_title->setLineHeight(1.25);
            m_title->setWrapping(true);
            m_title->setMaxLines(0);
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            row->addWidget(m_back, 0, Qt::AlignVCenter);
            row->addWidget(m_title, 1, Qt::AlignVCenter);
            m_shownTitle = m_title;
            column->addLayout(row);
            column->addSpacing(12);
        }
        column->addWidget(m_content);
        if (m_primary) {
            column->addSpacing(20);
            column->addWidget(m_primary);
        }
        // Added even without a footer, then with height 0, because addFooter() later resizes this
        // very item instead of rebuilding.
        m_footerSpace = new QSpacerItem(0, footerGap(), QSizePolicy::Minimum, QSizePolicy::Fixed);
        column->addSpacerItem(m_footerSpace);
        column->addWidget(m_footer);
        // Takes the surplus height, so the card's parts stay together at the top of a tall frame.
        column->addStretch(1);
    } else {
        if (hasTitle) {
            auto *bar = new StepAppBar(m_shell);
            // This form shows a fresh label inside the bar and keeps m_title hidden. A pointer
            // obtained from titleLabel() therefore goes stale with the next rebuild.
            auto *title = new AppBarTitle(*m_titleText, {}, bar);
            markAsHeading(title->titleLabel());
            m_shownTitle = title->titleLabel();
            auto *row = new QHBoxLayout(bar);
            // The vertical margins leave 57 - 4 - 5 = 48, exactly the height of the back button;
            // the lower one includes the divider's pixel.
            row->setContentsMargins(4, 4, 16, 5);
            row->setSpacing(4);
            row->addWidget(m_back, 0, Qt::AlignVCenter);
            row->addWidget(title, 1, Qt::AlignVCenter);
            column->addWidget(bar);
        }
        m_scroll = new QScrollArea(m_shell);
        m_scroll->setObjectName(QStringLiteral("auth-step-scroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        // Lets the body grow to the height of the viewport. Without it the stretch above the
        // footer would have no spare room to fill.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        auto *body = new QWidget;
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(16, m_topSpacing, 16, 16);
        bodyColumn->setSpacing(0);
        bodyColumn->addWidget(m_content);
        // Short content leaves the footer at the bottom of the page; long content
        // pushes it down, at least 16 below.
        m_footerSpace = new QSpacerItem(0, footerGap(), QSizePolicy::Minimum, QSizePolicy::Fixed);
        bodyColumn->addSpacerItem(m_footerSpace);
        bodyColumn->addStretch(1);
        bodyColumn->addWidget(m_footer);
        m_scroll->setWidget(body);
        // setWidget() turns the background on; the frame paints it.
        body->setAutoFillBackground(false);
        column->addWidget(m_scroll, 1);
        if (m_primary) {
            // The bar is a sibling of the scroll area, not part of its body, so the primary button
            // stays in place while the content scrolls.
            m_actionBar = new AuthActionBar(m_primary, m_shell);
            column->addWidget(m_actionBar);
        }
    }

    // releaseParts() hid the lasting parts, so their visibility is set again here from the current
    // state. m_title shows only in the card form, since the app bar has its own label.
    m_content->show();
    m_footer->setVisible(hasFooter());
    m_back->setVisible(hasTitle);
    m_title->setVisible(hasTitle && !m_handset);
    if (!hasTitle)
        m_shownTitle = nullptr;
    if (m_primary)
        m_primary->show();
    m_root->addWidget(m_shell);
    m_shell->show();
}

} // namespace torvana
