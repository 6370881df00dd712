/*
 * Builds a page from a top bar and a scroll area, with one content widget nested in a frame inside
 * a width-limited column. setContent swaps the widget in that frame; when its size wishes change,
 * the column passes the layout request up and places the frame anew. The back button isn't made in
 * the constructor: it is added once a change of parent or a showing finds a navigator that can go
 * back. The rest are painters for two icons and small helpers for link pages.
 */
#include "shell/link_page_scaffold.h"

#include "core/api_error.h"
#include "kit/button_style.h"
#include "kit/error_messages.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/shell_icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/navigator.h"
#include "shell/link_page_top_bar.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace torvana {

namespace {

const QString kFallbackFailure = QStringLiteral("Anfrage fehlgeschlagen.");

// Holds one child at most `maximumWidth` wide, centred, and reports the child's
// height for the width it really gets, so wrapped text is never cut off.
class CentredColumn : public QWidget
{
public:
    CentredColumn(int maximumWidth, QWidget *parent) : QWidget(parent), m_maximumWidth(maximumWidth)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    void setChild(QWidget *child)
    {
        m_child = child;
        if (child) {
            child->setParent(this);
            child->show();
        }
        place();
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        if (!m_child)
            return {0, 0};
        const int width = std::min(m_maximumWidth, m_child->sizeHint().width());
        return {width, heightForWidth(width)};
    }

    QSize minimumSizeHint() const override
    {
        if (!m_child)
            return {0, 0};
        const QSize minimum = m_child->minimumSizeHint();
        return {std::min(m_maximumWidth, minimum.width()), minimum.height()};
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        if (!m_child)
            return 0;
        const int childWidth = std::min(width, m_maximumWidth);
        return m_child->hasHeightForWidth() ? m_child->heightForWidth(childWidth)
                                            : m_child->sizeHint().height();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

    bool event(QEvent *event) override
    {
        // A child whose content changed asks its parent to lay it out again.
        if (event->type() == QEvent::LayoutRequest) {
            // The column has no QLayout, so the child's new size has to be reported upwards and
            // the child placed by hand, even if the column itself keeps its size and no resize
            // event comes.
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }

private:
    void place()
    {
        if (!m_child)
            return;
        // With a maximum of 560, a column 800 px wide gives the child 560 px at x = 120; at 400 px
        // the child fills the width from x = 0.
        const int width = std::min(this->width(), m_maximumWidth);
        m_child->setGeometry((this->width() - width) / 2, 0, width, height());
    }

    int m_maximumWidth;
    QPointer<QWidget> m_child;
};

void drawQrCode(QPainter &p)
{
    // Three finder squares with their eyes, and a few modules in the free corner; a
    // lighter stroke keeps the small squares apart.
    QPen pen = p.pen();
    pen.setWidthF(1.7);
    p.setPen(pen);
    for (const QPointF corner : {QPointF(3.5, 3.5), QPointF(13.5, 3.5), QPointF(3.5, 13.5)}) {
        p.drawRoundedRect(QRectF(corner, QSizeF(7, 7)), 1, 1);
        p.fillRect(QRectF(corner + QPointF(2.3, 2.3), QSizeF(2.4, 2.4)), p.pen().color());
    }
    for (const QPointF module :
         {QPointF(13, 13), QPointF(18.2, 13), QPointF(15.6, 15.6), QPointF(13, 18.2), QPointF(18.2, 18.2)})
        p.fillRect(QRectF(module, QSizeF(2.8, 2.8)), p.pen().color());
}

void drawLockReset(QPainter &p)
{
    // A circular arrow turning back around a small lock.
    const QRectF ring(3.5, 3.5, 17, 17);
    const double startDegrees = 200;
    QPainterPath arc;
    // Qt counts angles counter-clockwise, so the sweep of -300 runs clockwise from 200° to -100°,
    // that is 260°, and leaves a 60° gap at the lower left for the arrow head.
    arc.arcMoveTo(ring, startDegrees);
    arc.arcTo(ring, startDegrees, -300);
    p.drawPath(arc);

    const double theta = startDegrees * std::numbers::pi / 180;
    // Screen y grows downwards, hence the minus before the sine: the tip lies at about (4.0, 14.9)
    // on the ring of radius 8.5 around (12, 12).
    const QPointF tip(12 + 8.5 * std::cos(theta), 12 - 8.5 * std::sin(theta));
    // Screen direction of travel at the start when the arrow runs counter-clockwise.
    const QPointF along(-std::sin(theta), -std::cos(theta));
    const QPointF across(-along.y(), along.x());
    QPainterPath head;
    head.moveTo(tip - along * 3.2 + across * 3.0);
    head.lineTo(tip);
    head.lineTo(tip - along * 3.2 - across * 3.0);
    p.drawPath(head);

    const QColor color = p.pen().color();
    // The body is filled without an outline; restoring afterwards gives the shackle the caller's
    // pen to start from.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(8.8, 11.4, 6.4, 5.2), 1.1, 1.1);
    p.restore();
    p.save();
    QPen shackle = p.pen();
    shackle.setWidthF(1.6);
    p.setPen(shackle);
    QPainterPath loop;
    loop.moveTo(10.3, 11.6);
    loop.lineTo(10.3, 9.9);
    loop.arcTo(QRectF(10.3, 8.2, 3.4, 3.4), 180, -180);
    loop.lineTo(13.7, 11.6);
    p.drawPath(loop);
    p.restore();
}

} // namespace

void drawIcon(QPainter &painter, LinkGlyph glyph)
{
    // Every value but qrCode ends up as the lock, so a new glyph needs its own branch.
    if (glyph == LinkGlyph::qrCode)
        drawQrCode(painter);
    else
        drawLockReset(painter);
}

LinkPageScaffold::LinkPageScaffold(const QString &title, QWidget *parent)
    : QWidget(parent), m_topBar(new LinkPageTopBar(title, nullptr, this)), m_scroll(new PageScrollArea(this))
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_topBar);
    page->addWidget(m_scroll, 1);

    // Stretch above and below centres short content; longer content scrolls.
    auto *column = new CentredColumn(kMaximumContentWidth, m_scroll->content());
    column->setObjectName(QStringLiteral("link-page-column"));
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("link-page-frame"));
    m_slot = new QVBoxLayout(frame);
    m_slot->setContentsMargins(0, 0, 0, 0);
    m_slot->setSpacing(0);
    // The frame was made without a parent; setChild hands it to the column, which then owns it.
    column->setChild(frame);
    QVBoxLayout *body = m_scroll->contentLayout();
    body->addStretch(1);
    body->addWidget(column);
    body->addStretch(1);
}

bool LinkPageScaffold::event(QEvent *event)
{
    // The constructor may run before the page sits in a navigator, so the lookup is repeated on
    // each change of parent and on each showing.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        updateBackControl();
    return QWidget::event(event);
}

void LinkPageScaffold::updateBackControl()
{
    // A page a link opened stands over the client (or the sign-in): a way back into it.
    const Navigator *navigator = Navigator::of(this);
    const bool wayBack = navigator && navigator->canGoBack();
    // Made once, the first time there is a way back; later calls just show or hide it.
    if (wayBack && !m_back) {
        QToolButton *back = createTopBarIconButton(IconKind::arrowBack, QStringLiteral("Zurück"),
                                                   QStringLiteral("page-back"), this);
        connect(back, &QToolButton::clicked, this, [this] {
            // Looked up at click time, because the page may have changed parents since the button
            // was made.
            if (Navigator *shown = Navigator::of(this))
                shown->requestPop();
        });
        m_topBar->setLeading(back);
        m_back = back;
    }
    if (m_back)
        m_back->setVisible(wayBack);
}

AppBarTitle *LinkPageScaffold::titleWidget() const
{
    return m_topBar->title();
}

void LinkPageScaffold::setContent(QWidget *content)
{
    // Passing the current content again must stop here, or the delete below would destroy the
    // widget about to be shown.
    if (m_content == content)
        return;
    // Deletes at once, not through the event loop, so plain pointers to the old content dangle
    // from here. If it was destroyed elsewhere, the QPointer is null and this does nothing.
    delete m_content.data();
    m_content = content;
    if (content)
        m_slot->addWidget(content);
}

void LinkPageScaffold::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

InfoBox *createGlyphInfoBox(LinkGlyph glyph, const QString &title, const QString &message, QWidget *parent)
{
    return new InfoBox(glyph, title, message, nullptr, parent);
}

QPushButton *createStartPageButton(QWidget *parent)
{
    QPushButton *button =
        createButton(QStringLiteral("Zur Torvana-Startseite"), ButtonVariant::filled, std::nullopt, parent);
    button->setIcon(kitIcon(ShellIcon::house, colors::white));
    button->setIconSize(QSize(18, 18));
    return button;
}

QString failureText(const std::exception_ptr &failure)
{
    return userFacingFailureText(failure, kFallbackFailure);
}

void popToFirstPage(QWidget *page)
{
    // Does nothing when no navigator is found for the page.
    if (Navigator *navigator = Navigator::of(page))
        navigator->popToFirst();
}

} // namespace torvana
