#pragma once

#include <QColor>
#include <QWidget>

namespace torvana {

// A white or tinted box with a thin rounded border, around whatever layout it is given.
class AccountOutlineBox : public QWidget
{
    Q_OBJECT

public:
    AccountOutlineBox(QColor fill, QColor border, int radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
    int m_radius;
};

} // namespace torvana
