/*
 * Shows paid against open invoices as a thin two-coloured bar with a legend row for each part. The
 * bar is painted from the counts alone, while percentages and amounts arrive ready-made from the
 * caller and are just printed. Both parts take their colours from the theme's primary tones, the
 * open one through customerOpenTone, which ties each legend square to its stretch of the bar.
 */
#include "customers/customer_payment_status_bar.h"

#include "customers/customer_revenue_chart.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace torvana {

namespace {

// The proportion itself; the legend below says the same in words.
class ProportionBar : public QWidget
{
public:
    ProportionBar(int paid, int open, QWidget *parent) : QWidget(parent), m_paid(paid), m_open(open)
    {
        setFixedHeight(8);
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The clip rounds the outer ends of the whole bar, while the border between the two
        // colours stays straight.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 4, 4);
        painter.setClipPath(clip);
        // The ground is painted before the counts are looked at, so a bar without invoices still
        // shows as an empty track.
        painter.fillRect(rect(), colors::disabledTile);
        // Negative counts are taken as zero, so they can neither shrink the total nor give a
        // negative width.
        const int total = std::max(0, m_paid) + std::max(0, m_open);
        if (total <= 0)
            return;
        const PrimaryTones tones = themePrimaryTones(this);
        // With 3 paid and 1 open on 200 pixels, the paid part takes 150.
        const double paidWidth = width() * double(std::max(0, m_paid)) / total;
        if (m_paid > 0)
            painter.fillRect(QRectF(0, 0, paidWidth, height()), tones.primary);
        // The open part takes whatever width is left instead of computing its own share, so
        // rounding leaves no gap at the right end. Without paid invoices it starts at 0 and fills
        // the bar.
        if (m_open > 0)
            painter.fillRect(QRectF(paidWidth, 0, width() - paidWidth, height()),
                             customerOpenTone(tones.primary));
    }

private:
    int m_paid;
    int m_open;
};

class LegendSquare : public QWidget
{
public:
    LegendSquare(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
    {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 3, 3);
        painter.fillPath(path, m_color);
    }

private:
    QColor m_color;
};

// Builds one legend line and hands its name label back through labelOut. The row owns the label as
// its child, so the caller must not delete it.
QWidget *legendRow(const QColor &color, const QString &label, const QString &amount, TextLabel *&labelOut,
                   QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new LegendSquare(color, row), 0, Qt::AlignTop | Qt::AlignLeft);
    auto *name = new TextLabel(label, row);
    name->setTextFont(13, 400);
    name->setTextColor(colors::ink);
    name->setWrapping(true);
    auto *value = new TextLabel(amount, row);
    value->setTextFont(13, 700);
    value->setTextColor(colors::ink);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The name takes the spare width and wraps when it runs short, while the amount keeps its
    // natural width at the right.
    layout->addWidget(name, 1);
    layout->addWidget(value, 0, Qt::AlignTop);
    labelOut = name;
    return row;
}

} // namespace

CustomerPaymentStatusBar::CustomerPaymentStatusBar(int paidCount, int openCount, int paidPercent,
                                                   int openPercent, const QString &paidAmount,
                                                   const QString &openAmount, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customer-payment-status-bar"));
    const PrimaryTones tones = themePrimaryTones(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ProportionBar(paidCount, openCount, this));
    column->addSpacing(8);
    column->addWidget(legendRow(tones.primary,
                                QStringLiteral("Bezahlt (%1 · %2 %)").arg(paidCount).arg(paidPercent),
                                paidAmount, m_paidLegend, this));
    column->addSpacing(4);
    column->addWidget(legendRow(customerOpenTone(tones.primary),
                                QStringLiteral("Offen (%1 · %2 %)").arg(openCount).arg(openPercent),
                                openAmount, m_openLegend, this));
}

} // namespace torvana
