#include "auth/auth_brand_panel.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_icons.h"
#include "auth/made_in_austria_badge.h"
#include "kit/flow_layout.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/torvana_wordmark.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {

// A rounded box in the given fill and border; the panel's small surfaces.
class PanelSurface : public QWidget
{
public:
    PanelSurface(QColor fill, QColor border, QWidget *parent)
        : QWidget(parent), m_fill(std::move(fill)), m_border(std::move(border))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(m_fill);
        painter.setPen(QPen(m_border, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QColor m_fill;
    QColor m_border;
};

QWidget *logoCard(TorvanaWordmark *wordmark, QWidget *parent)
{
    auto *card = new PanelSurface(Qt::white, Qt::white, parent);
    card->setObjectName(QStringLiteral("auth-brand-logo-card"));
    card->setFixedWidth(198);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(wordmark);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 31));
    shadow->setOffset(0, 10);
    shadow->setBlurRadius(18);
    card->setGraphicsEffect(shadow);
    return card;
}

QWidget *eyebrow(QWidget *parent)
{
    auto *box = new PanelSurface(withAlpha(Qt::white, 26), withAlpha(Qt::white, 61), parent);
    box->setObjectName(QStringLiteral("auth-brand-eyebrow"));
    auto *label = new TextLabel(QStringLiteral("Für Österreich gemacht"), box);
    label->setTextFont(13, 700);
    label->setTextColor(Qt::white);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(label);
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

QWidget *brandPill(Icon icon, const QString &text, QWidget *parent)
{
    auto *box = new PanelSurface(withAlpha(Qt::white, 20), withAlpha(Qt::white, 61), parent);
    box->setObjectName(QStringLiteral("auth-brand-pill-") + text);
    auto *label = new TextLabel(text, box);
    label->setTextFont(14, 700);
    label->setTextColor(Qt::white);
    label->setWrapping(false);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->setSpacing(8);
    layout->addWidget(new IconView(icon, 18, Qt::white, box), 0, Qt::AlignVCenter);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

} // namespace

AuthBrandPanel::AuthBrandPanel(QWidget *parent)
    : QWidget(parent), m_wordmark(new TorvanaWordmark(118)), m_badge(new MadeInAustriaBadge(this))
{
    setObjectName(QStringLiteral("auth-brand-panel"));

    auto *headline = new TextLabel(kHeadline, this);
    headline->setObjectName(QStringLiteral("auth-brand-headline"));
    headline->setTextFont(38, 700);
    headline->setLineHeight(1.07);
    headline->setTextColor(Qt::white);
    markAsHeading(headline);
    auto *subline = new TextLabel(kSubline, this);
    subline->setTextFont(17, 700);
    subline->setTextColor(withAlpha(Qt::white, 0xDF));

    auto *pills = new QWidget(this);
    auto *pillFlow = new FlowLayout(8, 8, pills);
    pillFlow->setContentsMargins(0, 0, 0, 0);
    pillFlow->addWidget(brandPill(IconKind::receipt, QStringLiteral("Rechnungen"), pills));
    pillFlow->addWidget(brandPill(AuthIcon::quote, QStringLiteral("Angebote"), pills));
    pillFlow->addWidget(brandPill(IconKind::people, QStringLiteral("Kunden"), pills));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(42, 42, 42, 42);
    column->setSpacing(0);
    column->addWidget(logoCard(m_wordmark, this), 0, Qt::AlignLeft);
    column->addStretch(1);
    column->addWidget(eyebrow(this), 0, Qt::AlignLeft);
    column->addSpacing(18);
    column->addWidget(headline);
    column->addSpacing(14);
    column->addWidget(subline);
    column->addSpacing(22);
    column->addWidget(pills);
    column->addStretch(1);
    column->addWidget(m_badge, 0, Qt::AlignLeft);
}

void AuthBrandPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::darkTone);
}

} // namespace torvana
