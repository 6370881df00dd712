#include "company/company_tiles.h"

#include "core/formatting.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/theme_tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace torvana {

CompanyInitialsTile::CompanyInitialsTile(const QString &companyName, bool active, QWidget *parent)
    : QWidget(parent), m_initials(initials(companyName, QStringLiteral("UN"))), m_active(active)
{
    setFixedSize(44, 44);
    setAccessibleName(QString());
}

void CompanyInitialsTile::paintEvent(QPaintEvent *)
{
    const PrimaryTones tones = themePrimaryTones(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_active ? tones.light : QColor(0xEE, 0xF2, 0xF8));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
    // The initials keep their size whatever the text-scale setting.
    painter.setFont(kitFont(14, 700, false));
    painter.setPen(m_active ? tones.dark : colors::caption);
    painter.drawText(rect(), Qt::AlignCenter, m_initials);
}

CompanyDashedBox::CompanyDashedBox(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (child) {
        child->setParent(this);
        column->addWidget(child);
    }
}

QPainterPath CompanyDashedBox::dashesFor(const QSize &size) const
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0), 10, 10);
    // A dash 5 long every 9 along the outline; the last one stops at its end.
    QPainterPath dashes;
    const double length = outline.length();
    constexpr int kSteps = 10;
    for (double start = 0; start < length; start += 9) {
        const double end = std::min(start + 5, length);
        dashes.moveTo(outline.pointAtPercent(outline.percentAtLength(start)));
        for (int step = 1; step <= kSteps; ++step)
            dashes.lineTo(
                outline.pointAtPercent(outline.percentAtLength(start + (end - start) * step / kSteps)));
    }
    return dashes;
}

void CompanyDashedBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (size() != m_pathSize) {
        m_pathSize = size();
        m_dashes = dashesFor(m_pathSize);
    }
}

void CompanyDashedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::tile);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xC5, 0xCE, 0xDD), 1));
    painter.drawPath(m_dashes);
}

QWidget *createCompanyRolePill(CompanyAccessRole role, QWidget *parent)
{
    if (role == CompanyAccessRole::owner)
        return new StatusPill(QStringLiteral("Owner"), accentPillTone(colors::primary), parent);
    return new StatusPill(QStringLiteral("Mitglied"), accentPillTone(colors::blueGrey), parent);
}

} // namespace torvana
