#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>

#include <optional>

class QAbstractButton;

namespace torvana {

class BusySpin;

// The busy state of the kit's buttons. While busy a button takes no clicks, so a running
// request is never started twice, and shows the turning progress ring: as its icon on a
// push button the theme styles, or wherever a button that paints itself draws it from
// phase() (it repaints on changed()).
class ButtonBusyState : public QObject
{
    Q_OBJECT

public:
    enum class Ring { icon, painted };

    explicit ButtonBusyState(QAbstractButton *button, Ring ring = Ring::icon);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Whether the button takes clicks when it is not busy.
    void setAvailable(bool available);
    bool isAvailable() const { return m_available; }
    // The icon shown while not busy; without one the button keeps the icon it had.
    void setIdleIcon(const QIcon &icon);
    // By default the ring takes the muted grey on a filled button, whose busy (disabled)
    // ground is light grey whatever its fill (a white ring would vanish on it), and the primary
    // colour on the others.
    void setRingColor(const QColor &color);
    QColor ringColor() const;
    double phase() const;
    BusySpin *spin() const { return m_spin; }

signals:
    void changed();

private:
    void apply();
    void showRing();

    QAbstractButton *m_button;
    Ring m_ring;
    BusySpin *m_spin;
    bool m_busy = false;
    bool m_available = true;
    QIcon m_idleIcon;
    bool m_hasIdleIcon = false;
    std::optional<QColor> m_ringColor;
};

} // namespace torvana
