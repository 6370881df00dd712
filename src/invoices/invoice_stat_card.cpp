/*
 * Builds two kinds of clickable cards for an invoice list, one showing a value and one an amount
 * with a count line. Each constructor does all the work: it styles the card by its active flag,
 * passes the tap callback to the Card base and lays out the labels for the given size. Neither
 * class has a method of its own to change the active state or the size later.
 */
#include "invoices/invoice_stat_card.h"

#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor kGrey(0x5D, 0x69, 0x85);
const QColor kDark(0x08, 0x13, 0x31);

// A round badge in a light tint of the colour with the icon in it.
class RoundBadge : public QWidget
{
public:
    RoundBadge(const QColor &color, Icon icon, QWidget *parent)
        : QWidget(parent), m_color(color), m_icon(icon)
    {
        // paintEvent() relies on this size: the 24 px icon at offset 10 leaves 10 px on the far
        // side too, so it sits in the middle.
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // One colour serves both layers, thinned by an alpha of 28 for the disc and unchanged for
        // the icon.
        painter.setBrush(withAlpha(m_color, 28));
        painter.drawEllipse(rect());
        paintIcon(painter, m_icon, QRectF(10, 10, 24, 24), m_color);
    }

private:
    QColor m_color;
    Icon m_icon;
};

} // namespace

// caption shows only in the wide form and iconWhenNarrow counts only in the narrow one; the wide
// form has its badge in either case.
InvoiceStatCard::InvoiceStatCard(const QColor &color, const QString &caption, const QString &filter,
                                 Icon icon, const QString &label, bool iconWhenNarrow, const QString &value,
                                 bool wide, bool active, std::function<void()> onTap, QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("invoice-stat-") + filter);
    setRadius(16);
    setBorder(active ? color : colors::line, active ? 1.6 : 1.0);
    setOnTap(std::move(onTap));
    setAccessibleName(label + QStringLiteral(": ") + value);
    // The border alone marks the active card on screen, so the description says it for screen
    // readers.
    if (active)
        setAccessibleDescription(QStringLiteral("ausgewählt"));

    m_value = new TextLabel(value, this);
    m_value->setObjectName(QStringLiteral("invoice-stat-value"));
    m_value->setTextColor(kDark);
    auto *name = new TextLabel(label, this);
    name->setTextColor(kGrey);
    name->setMaxLines(1);
    // Each branch creates the card's single top-level layout and sets the fonts, since the labels
    // are shared but their sizes aren't.
    if (wide) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        row->addWidget(new RoundBadge(color, icon, this), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        name->setTextFont(14, 700);
        m_value->setTextFont(22, 700);
        auto *captionLabel = new TextLabel(caption, this);
        captionLabel->setTextFont(12, 600);
        captionLabel->setTextColor(kGrey);
        captionLabel->setMaxLines(1);
        texts->addWidget(name);
        texts->addWidget(m_value);
        texts->addWidget(captionLabel);
        row->addLayout(texts, 1);
    } else {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(9, 10, 9, 10);
        column->setSpacing(4);
        auto *head = new QHBoxLayout;
        head->setSpacing(6);
        if (iconWhenNarrow)
            head->addWidget(new IconView(icon, 16, color, this));
        name->setTextFont(12, 700);
        head->addWidget(name, 1);
        m_value->setTextFont(18, 700);
        column->addLayout(head);
        column->addWidget(m_value);
    }
}

// The active flag changes fill and border, the desktop flag changes margins, amount size and
// elevation; neither affects the other.
InvoiceSummaryTile::InvoiceSummaryTile(const QString &key, const QString &label, const QString &amount,
                                       int count, bool desktop, bool active, std::function<void()> onTap,
                                       QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("invoice-summary-") + key);
    const QColor primary = colors::primary;
    if (active) {
        setFill(themePrimaryTones(primary).light);
        setBorder(primary, 1.5);
    } else {
        setFill(colors::white);
        setBorder(colors::line, 1.0);
    }
    setElevated(!desktop);
    setOnTap(std::move(onTap));
    // Only exactly one takes the singular, so 0 gives "0 Rechnungen".
    const QString countLine =
        count == 1 ? QStringLiteral("1 Rechnung") : QString::number(count) + QStringLiteral(" Rechnungen");
    setAccessibleName(label + QStringLiteral(": ") + amount + QStringLiteral(", ") + countLine);
    if (active)
        setAccessibleDescription(QStringLiteral("ausgewählt"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(desktop ? 16 : 12, desktop ? 12 : 10, desktop ? 16 : 12, desktop ? 12 : 10);
    column->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    // The key is compared as is, case included, and drives both the dot here and the red amount
    // below.
    const bool overdue = key == QLatin1String("OVERDUE");
    if (overdue) {
        auto *dot = new QWidget(this);
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background: #B43E3A; border-radius: 4px;"));
        head->addWidget(dot, 0, Qt::AlignVCenter);
    }
    auto *name = new TextLabel(label, this);
    name->setTextFont(13, 600);
    name->setTextColor(kGrey);
    head->addWidget(name, 1);
    column->addLayout(head);
    m_amount = new TextLabel(amount, this);
    m_amount->setObjectName(QStringLiteral("invoice-summary-amount"));
    m_amount->setTextFont(desktop ? 22 : 18, 700);
    // With nothing overdue the amount stays dark, though the dot still shows.
    m_amount->setTextColor(overdue && count > 0 ? QColor(0xB8, 0x12, 0x24) : kDark);
    m_amount->setMaxLines(1);
    column->addWidget(m_amount);
    m_count = new TextLabel(countLine, this);
    m_count->setTextFont(12, 600);
    m_count->setTextColor(kGrey);
    column->addWidget(m_count);
}

} // namespace torvana
