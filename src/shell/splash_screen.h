#pragma once

#include <QWidget>

class QVariantAnimation;

namespace torvana {

class SplashLogo;
class SplashProgressBar;
class TextLabel;

// What the root view shows while the controller boots: the logo in a white disc with
// a turning orbit, the product name, "Lädt deine Daten" and a sweeping bar, all driven
// by one repeating 1.8-second animation that stands still at 0.25 when the system
// asks for reduced motion. Its key is "splash".
class SplashScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCycleMs = 1800;
    static constexpr double kStillProgress = 0.25;

    // Without its texts the splash shows the same picture with room where the texts
    // stand: the window's very first frame then needs no fonts.
    enum class Texts { shown, roomOnly };
    static constexpr int kTitleHeight = 28;
    static constexpr int kSubtitleHeight = 18;

    explicit SplashScreen(QWidget *parent = nullptr);
    explicit SplashScreen(Texts texts, QWidget *parent = nullptr);
    ~SplashScreen() override;

    // The logo size for a screen: 22 % of its shorter side, at least 78 and at most
    // 114 on wide screens (from 900 wide), 94 otherwise.
    static int logoSizeFor(const QSize &screen);

    int logoSize() const { return m_logoSize; }
    double progress() const { return m_progress; }
    bool isReducedMotion() const { return m_reducedMotion; }
    bool isAnimating() const;
    QVariantAnimation *animation() const { return m_animation; }
    SplashLogo *logo() const { return m_logo; }
    SplashProgressBar *progressBar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyReducedMotion();
    void setProgress(double progress);
    void placeLogo();

    QVariantAnimation *m_animation;
    bool m_reducedMotion = false;
    double m_progress = 0;
    int m_logoSize = 0;
    QWidget *m_logoSlot;
    SplashLogo *m_logo;
    TextLabel *m_title = nullptr;
    TextLabel *m_subtitle = nullptr;
    SplashProgressBar *m_bar;
};

// The animated logo: orbit, white disc with its shadows, and the logo; floats and
// pulses gently once per cycle. Painted with room around its box for the shadows.
class SplashLogo : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kShadowRoom = 30;

    explicit SplashLogo(QWidget *parent = nullptr);

    void setLogoSize(int size);
    int logoSize() const { return m_size; }
    // The logo's box: (size + 42) square.
    int boxSize() const { return m_size + 42; }
    void setProgress(double progress, bool still);
    double progress() const { return m_progress; }
    bool isStill() const { return m_still; }
    int repaintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size = 94;
    double m_progress = 0;
    bool m_still = false;
    int m_paints = 0;
};

// The 186 × 5 bar under the text: a segment sweeping left to right, or solid blue.
class SplashProgressBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 186;
    static constexpr int kHeight = 5;
    static constexpr int kSegment = 74;

    explicit SplashProgressBar(QWidget *parent = nullptr);

    void setProgress(double progress, bool still);
    bool isSolid() const { return m_still; }
    // The segment's left edge in the track.
    double segmentLeft() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
    bool m_still = false;
};

// Paints the orbit (track, gradient arc and three dots) at the progress on a canvas.
void paintSplashOrbit(QPainter &painter, const QSizeF &canvas, double progress);

} // namespace torvana
