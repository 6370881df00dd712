#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QPainter;

namespace torvana {

// The brand blue and green of the product's marks.
namespace brandMark {
inline const QColor blue{0x14, 0x63, 0xFF};
inline const QColor green{0x0E, 0x7C, 0x43};
} // namespace brandMark

// The colour with alpha round(clamp(opacity, 0, 1) × 255).
QColor brandAlpha(const QColor &color, double opacity);

// The square app icon with rounded corners. Without its image asset it draws a
// white disc with a blue ring around a receipt.
class TorvanaLogo : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kDefaultAsset = QStringLiteral(":/assets/brand/torvana-icon.png");

    explicit TorvanaLogo(double size, QWidget *parent = nullptr);

    double logoSize() const { return m_size; }
    void setLogoSize(double size);
    // True when the asset could not be loaded and the drawn mark shows.
    static bool usesFallback();

    // Paints the logo into the square.
    static void paint(QPainter &painter, const QRectF &square);

    // Where the icon image is read from; tests point it elsewhere.
    static QString assetPath();
    static void setAssetPath(const QString &path);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static const QImage &image();

    double m_size;
};

} // namespace torvana
