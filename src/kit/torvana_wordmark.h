#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

namespace torvana {

// The product's wordmark at a given height, left-aligned and vertically centred.
// Without its image asset it writes "TORVANA" in bold ink, shrunk only where the
// room is narrower than the word.
class TorvanaWordmark : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kDefaultAsset = QStringLiteral(":/assets/brand/torvana-logo.png");
    static inline const QString kFallbackText = QStringLiteral("TORVANA");

    explicit TorvanaWordmark(double height, QWidget *parent = nullptr);

    double markHeight() const { return m_height; }
    static bool usesFallback();
    static QString assetPath();
    static void setAssetPath(const QString &path);

    // The font of the drawn text mark at this height.
    QFont fallbackFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static const QImage &image();

    double m_height;
};

} // namespace torvana
