/*
 * Decodes a company's embedded logo and paints either that picture or a box with the initials.
 * setCompany reads the JSON, gets the bytes from companyLogoBytes and leaves m_image null when no
 * picture comes out. That null state alone picks the look in the size hint, the accessible name
 * and the painting. companyLogoBytes keeps its last answer in statics shared by the callers, so it
 * belongs on the GUI thread.
 */
#include "shell/company_brand_mark.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "kit/theme_tokens.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace torvana {

std::optional<QByteArray> companyLogoBytes(const QString &text)
{
    static std::optional<QString> lastText;
    static std::optional<QByteArray> lastResult;
    if (lastText && *lastText == text)
        return lastResult;

    std::optional<QByteArray> result;
    // In "data:image/png;base64,AAAA" the comma is at index 21, so decoding starts at 22.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (text.startsWith(QLatin1String("data:image")) && comma >= 1) {
        const auto decoded = QByteArray::fromBase64Encoding(text.mid(comma + 1).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            result = *decoded;
    }
    lastText = text;
    lastResult = result;
    return result;
}

CompanyBrandMark::CompanyBrandMark(const QJsonObject &company, int size, QWidget *parent)
    : QWidget(parent), m_size(size)
{
    setObjectName(QStringLiteral("shell-company-mark"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCompany(company);
}

void CompanyBrandMark::setCompany(const QJsonObject &company)
{
    const QString logoText = asString(company.value(QStringLiteral("logoDataUrl")));
    const QString name = asString(company.value(QStringLiteral("name")));
    // Fresh members are empty, so a company with neither logo nor name would match them; the
    // initials test still lets that first call through.
    if (logoText == m_logoText && name == m_name && !m_initials.isEmpty())
        return;
    m_name = name;
    m_initials = initials(name);
    // A logo text that did not change keeps its decoded picture.
    if (logoText != m_logoText || m_image.isNull()) {
        m_logoText = logoText;
        QImage image;
        // Loading into a new image means a failed load also drops the previous company's logo.
        if (const auto bytes = companyLogoBytes(logoText))
            image.loadFromData(*bytes);
        m_image = image;
    }
    setAccessibleName(showsImage() ? m_name + QStringLiteral(" Logo") : m_name);
    updateGeometry();
    update();
}

QSize CompanyBrandMark::sizeHint() const
{
    return showsImage() ? QSize(int(std::lround(1.6 * m_size)), m_size) : QSize(m_size, m_size);
}

void CompanyBrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (showsImage()) {
        // A 200 × 50 logo in a 64 × 40 widget becomes 64 × 16, drawn at the left edge with y = 12.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF(0, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, m_image);
        return;
    }
    const QRectF box(0, 0, m_size, m_size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themePrimaryTones(this).primary);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(colors::white);
    painter.setFont(kitFont(0.4 * m_size, 700, false));
    painter.drawText(box, Qt::AlignCenter, m_initials);
}

} // namespace torvana
