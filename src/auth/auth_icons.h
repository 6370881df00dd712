#pragma once

#include "kit/icons.h"

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QWidget>

#include <variant>

class QPainter;

namespace torvana {

// The icons of the sign-in screens that the kit does not have, drawn on the same
// 24-unit grid as the kit's icons.
enum class AuthIcon {
    eye,         // password is hidden: show it
    eyeOff,      // password is shown: hide it
    timer,       // a challenge is running
    timerOff,    // the challenge ran out
    people,      // customers
    quote,       // offers
    apple,       // Apple sign-in
    lock,        // code and password inputs
    shield,      // confirming a second factor
    emptyCircle, // a rule not met yet
};

void paintAuthIcon(QPainter &painter, AuthIcon icon, const QRectF &rect, const QColor &color);
QIcon authIcon(AuthIcon icon, const QColor &color);

// A turning progress arc: `phase` in [0, 1) is its position in one turn.
void paintAuthSpinner(QPainter &painter, const QRectF &rect, const QColor &color, double lineWidth,
                      double phase);

// A bare icon of either set, centred in a square of the given size.
class AuthIconView : public QWidget
{
    Q_OBJECT

public:
    using Kind = std::variant<IconKind, AuthIcon>;

    AuthIconView(Kind icon, int size, const QColor &color, QWidget *parent = nullptr);

    void setIcon(Kind icon);
    Kind icon() const { return m_icon; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setIconSize(int size);

    QSize sizeHint() const override { return {m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_icon;
    int m_size;
    QColor m_color;
};

} // namespace torvana
