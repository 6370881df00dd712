#pragma once

#include <QWidget>

class QPainter;

namespace torvana {

// The circular Austrian flag of the badge; read as "Österreich".
class AustriaFlagMark : public QWidget
{
    Q_OBJECT

public:
    explicit AustriaFlagMark(QWidget *parent = nullptr);

    // Three equal bands over the area: red, white, red.
    static void paintFlag(QPainter &painter, const QRectF &area);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "Für Österreich gemacht · Made in Austria" with the flag, at the foot of the brand panel.
class MadeInAustriaBadge : public QWidget
{
    Q_OBJECT

public:
    explicit MadeInAustriaBadge(QWidget *parent = nullptr);

    AustriaFlagMark *flag() const { return m_flag; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AustriaFlagMark *m_flag;
};

} // namespace torvana
