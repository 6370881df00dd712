#pragma once

#include "kit/icons.h"

#include <QColor>
#include <QWidget>

namespace torvana {

// A bare icon of the catalogue, centred in a square of the given size. It takes no
// mouse input, so the control beneath it does.
class IconView : public QWidget
{
    Q_OBJECT

public:
    IconView(Icon icon, int size, const QColor &color, QWidget *parent = nullptr);

    void setIcon(Icon icon);
    Icon icon() const { return m_icon; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setIconSize(int size);

    QSize sizeHint() const override { return {m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon m_icon;
    int m_size;
    QColor m_color;
};

} // namespace torvana
