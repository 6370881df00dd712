#pragma once

#include <QObject>

class QVariantAnimation;
class QWidget;

namespace torvana {

// Turns the progress ring of one widget: once round every kTurnMs while it is switched
// on and the widget is visible. When motion is reduced the ring stands still at the
// start of its turn; it follows the setting when that changes.
class BusySpin : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTurnMs = 960;

    explicit BusySpin(QWidget *widget);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    bool isTurning() const;
    // Where the ring is in its turn, in [0, 1).
    double phase() const;

signals:
    // The phase moved, or the ring stopped or started.
    void advanced();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QWidget *m_widget;
    QVariantAnimation *m_animation;
    bool m_active = false;
};

} // namespace torvana
