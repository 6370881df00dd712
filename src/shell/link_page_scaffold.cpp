#include "shell/link_page_scaffold.h"

#include "auth/auth_icons.h"
#include "core/api_error.h"
#include "kit/button_style.h"
#include "kit/error_messages.h"
#include "kit/icon_tile.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/page_scroll_area.h"
#include "kit/shell_icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "shell/link_page_top_bar.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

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
    arc.arcMoveTo(ring, startDegrees);
    arc.arcTo(ring, startDegrees, -300);
    p.drawPath(arc);

    const double theta = startDegrees * std::numbers::pi / 180;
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

// Drawn straight onto the tile: these glyphs have no cut-outs.
void paintLinkGlyph(QPainter &painter, LinkGlyph glyph, const QRectF &rect, const QColor &color)
{
    drawGlyph(painter, rect, color, glyph == LinkGlyph::qrCode ? drawQrCode : drawLockReset);
}

// Paints the InfoBox's tile with a glyph in place of its kit icon; the box keeps
// sizing the tile for the width class.
class GlyphTilePainter : public QObject
{
public:
    GlyphTilePainter(IconTile *tile, LinkGlyph glyph) : QObject(tile), m_glyph(glyph)
    {
        tile->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *tile = static_cast<IconTile *>(watched);
        QPainter painter(tile);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(tile->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(withAlpha(colors::primary, 38), 1.0));
        painter.setBrush(tile->fill());
        painter.drawRoundedRect(box, 11.5, 11.5);
        const double side = tile->width() - 20;
        const QRectF iconRect(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        paintLinkGlyph(painter, m_glyph, iconRect, tile->iconColor());
        return true;
    }

private:
    LinkGlyph m_glyph;
};

} // namespace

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
    column->setChild(frame);
    QVBoxLayout *body = m_scroll->contentLayout();
    body->addStretch(1);
    body->addWidget(column);
    body->addStretch(1);
}

AppBarTitle *LinkPageScaffold::titleWidget() const
{
    return m_topBar->title();
}

void LinkPageScaffold::setContent(QWidget *content)
{
    if (m_content == content)
        return;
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
    auto *box = new InfoBox(IconKind::info, title, message, nullptr, parent);
    if (auto *tile = box->findChild<IconTile *>())
        new GlyphTilePainter(tile, glyph);
    return box;
}

QPushButton *createStartPageButton(QWidget *parent)
{
    QPushButton *button =
        createButton(QStringLiteral("Zur Torvana-Startseite"), ButtonVariant::filled, std::nullopt, parent);
    button->setIcon(shellIcon(ShellIcon::house, false, colors::white));
    button->setIconSize(QSize(18, 18));
    return button;
}

LinkProgressRing::LinkProgressRing(int size, double lineWidth, const QColor &color, QWidget *parent)
    : QWidget(parent), m_size(size), m_lineWidth(lineWidth), m_color(color),
      m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("link-progress-ring"));
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Wird geladen"));
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

double LinkProgressRing::phase() const
{
    return m_spin->state() == QAbstractAnimation::Running ? m_spin->currentValue().toDouble() : 0.0;
}

void LinkProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintAuthSpinner(painter, QRectF(rect()), m_color, m_lineWidth, phase());
}

void LinkProgressRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!DisplaySettings::instance().reduceMotion())
        m_spin->start();
}

void LinkProgressRing::hideEvent(QHideEvent *event)
{
    m_spin->stop();
    QWidget::hideEvent(event);
}

QIcon progressRingIcon(int size, const QColor &color, double phase)
{
    const double ratio = 2.0;
    QPixmap pixmap(int(size * ratio), int(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintAuthSpinner(painter, QRectF(0, 0, size, size), color, 2, phase);
    painter.end();
    // A busy button is disabled; the ring keeps its colour instead of the faded look.
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

QString failureText(const std::exception_ptr &failure)
{
    return userFacingFailureText(failure, kFallbackFailure);
}

void popToFirstPage(QWidget *page)
{
    if (Navigator *navigator = Navigator::of(page))
        navigator->popToFirst();
}

} // namespace torvana
