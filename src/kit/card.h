#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <functional>

namespace torvana {

// The card surface of the kit: white, a thin border, rounded corners from the theme and
// a faint shadow. With a tap callback the whole card is one button: it reacts to the
// mouse and to Space/Enter, and is announced as a button.
class Card : public QWidget
{
    Q_OBJECT

public:
    explicit Card(QWidget *parent = nullptr);

    // An empty callback makes the card a plain surface again.
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(m_onTap); }

    void setFill(const QColor &fill);
    QColor fill() const { return m_fill; }
    // No border without a valid colour.
    void setBorder(const QColor &color, double width = 1.0);
    QColor borderColor() const { return m_border; }
    // -1 takes the theme's card radius.
    void setRadius(double radius);
    double radius() const;
    void setElevated(bool elevated);
    // Room kept free around the card surface, part of the widget.
    void setOuterMargins(const QMargins &margins);

    // Where the surface is drawn.
    QRect surfaceRect() const;

public slots:
    // Runs the tap callback as a click would.
    void tap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // Paints the surface; subclasses draw on top of it.
    void paintSurface(QPainter &painter) const;

private:
    void updateMargins();

    std::function<void()> m_onTap;
    QColor m_fill;
    QColor m_border;
    double m_borderWidth = 1.0;
    double m_radius = -1;
    bool m_elevated = true;
    bool m_hovered = false;
    bool m_pressed = false;
    QMargins m_outer;
};

} // namespace torvana
