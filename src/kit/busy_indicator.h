#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace torvana {

class BusySpin;

// How the progress ring is drawn: an arc of `sweep` degrees turning clockwise, over an
// optional full circle as its track.
struct BusyRingStyle
{
    double lineWidth = 2;
    double sweep = 270;
    QColor track = Qt::transparent;
};

// The client's one progress ring, filling `rect`; `phase` in [0, 1) is its position in
// one turn (see BusySpin).
void paintBusyRing(QPainter &painter, const QRectF &rect, const QColor &color, double phase,
                   const BusyRingStyle &style = {});
// The ring as a button icon `size` pixels wide. A busy button is disabled, so the ring
// keeps its colour there instead of the faded look.
QIcon busyRingIcon(int size, const QColor &color, double phase, double ratio = 2.0);

// The ring as a widget of its own, turning while it is shown.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(int size, const QColor &color, double lineWidth = 2, QWidget *parent = nullptr);

    BusySpin *spin() const { return m_spin; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    QColor m_color;
    double m_lineWidth;
    BusySpin *m_spin;
};

} // namespace torvana
