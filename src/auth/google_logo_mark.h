#pragma once

#include <QWidget>

class QPainter;

namespace torvana {

// The four-colour G of the "Mit Google anmelden" button, painted from strokes.
class GoogleLogoMark : public QWidget
{
    Q_OBJECT

public:
    explicit GoogleLogoMark(int size = 20, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }

    // Paints the mark on an area of the given size at the origin.
    static void paint(QPainter &painter, const QSizeF &area);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
};

} // namespace torvana
