/*
 * Shows the wordmark at a fixed height, from an image asset or as bold text. The asset record is
 * shared by all instances and read on first need through image(). sizeHint() and paintEvent()
 * choose between image and text by the same test, a non-null image with a positive height, and
 * must keep doing so, or the width asked for would not match the mark drawn.
 */
#include "kit/torvana_wordmark.h"

#include "kit/theme_tokens.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace torvana {

namespace {

struct WordmarkAsset
{
    QString path = TorvanaWordmark::kDefaultAsset;
    bool loaded = false;
    QImage image;
};

WordmarkAsset &wordmarkAsset()
{
    static WordmarkAsset value;
    return value;
}

} // namespace

TorvanaWordmark::TorvanaWordmark(double height, QWidget *parent) : QWidget(parent), m_height(height)
{
    setObjectName(QStringLiteral("torvana-wordmark"));
    setAccessibleName(QStringLiteral("Torvana"));
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString TorvanaWordmark::assetPath()
{
    return wordmarkAsset().path;
}

void TorvanaWordmark::setAssetPath(const QString &path)
{
    // Clears the image and the loaded flag along with the path, so the next image() call reads
    // again.
    wordmarkAsset() = WordmarkAsset();
    wordmarkAsset().path = path;
}

const QImage &TorvanaWordmark::image()
{
    WordmarkAsset &current = wordmarkAsset();
    if (!current.loaded) {
        // Marks the attempt, not its success: a failed read is not repeated until setAssetPath()
        // resets the record.
        current.loaded = true;
        // Asked for a file that is not there, the image reader tries every format
        // plugin it can find; the product ships without brand images.
        if (QFile::exists(current.path))
            current.image = QImage(current.path);
    }
    return current.image;
}

bool TorvanaWordmark::usesFallback()
{
    return image().isNull();
}

QFont TorvanaWordmark::fallbackFont() const
{
    return kitFont(0.58 * m_height, 700);
}

QSize TorvanaWordmark::sizeHint() const
{
    const int height = int(std::ceil(m_height));
    const QImage &mark = image();
    // Keeps the image's proportions: 300 by 100 at height 24 gives 72 by 24. The multiplication by
    // the double height comes first, so no integer division cuts the ratio.
    if (!mark.isNull() && mark.height() > 0)
        return {int(std::ceil(m_height * mark.width() / mark.height())), height};
    return {int(std::ceil(QFontMetricsF(fallbackFont()).horizontalAdvance(kFallbackText))), height};
}

QSize TorvanaWordmark::minimumSizeHint() const
{
    // It may be narrower than it would like: the mark then scales down to fit.
    return {std::min(sizeHint().width(), int(std::ceil(m_height))), int(std::ceil(m_height))};
}

void TorvanaWordmark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage &mark = image();
    if (!mark.isNull() && mark.height() > 0) {
        double w = m_height * mark.width() / mark.height();
        double h = m_height;
        // Too little room shrinks both sides alike: a mark of 72 by 24 in a width of 36 becomes 36
        // by 12, drawn 6 down in a widget 24 high.
        if (w > width()) {
            h *= width() / w;
            w = width();
        }
        painter.drawImage(QRectF(0, (height() - h) / 2, w, h), mark);
        return;
    }
    const QFont font = fallbackFont();
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(kFallbackText);
    const double advance = metrics.horizontalAdvance(kFallbackText);
    // Never above 1, so the word shrinks to fit but does not grow into spare room.
    const double factor = advance > width() ? width() / advance : 1.0;
    painter.setFont(font);
    painter.setPen(colors::ink);
    // Centre the capitals' ink, not the line box, so the word sits in the middle.
    const double baseline = height() / 2.0 - (ink.top() + ink.bottom()) / 2 * factor;
    // Ink coordinates are relative to the baseline, negative above it: ink from -17 to 0 in a
    // height of 24 puts the baseline at 12 + 8.5 = 20.5. The translation must come before the
    // scaling, or the baseline offset would be scaled too.
    painter.translate(0, baseline);
    painter.scale(factor, factor);
    painter.drawText(QPointF(0, 0), kFallbackText);
}

} // namespace torvana
