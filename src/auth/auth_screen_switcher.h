#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class QVBoxLayout;

namespace torvana {

// Shows one step of the sign-in screen and cross-fades to the next: the new step is
// live at once while a picture of the old one fades out over it (140 ms), or the
// change happens at once when the platform asks to reduce motion.
class AuthScreenSwitcher : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFadeMs = 140;

    explicit AuthScreenSwitcher(QWidget *parent = nullptr);

    QWidget *current() const { return m_current; }
    // Takes ownership; the previous step goes at once.
    void setCurrent(QWidget *step);
    bool isFading() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class FadeOverlay;

    QVBoxLayout *m_layout;
    QPointer<QWidget> m_current;
    FadeOverlay *m_overlay;
    QVariantAnimation *m_fade;
};

} // namespace torvana
