#pragma once

#include <QWidget>

#include <memory>

class QPainter;

namespace torvana {

class AuthDropShadow;

// The circular Austrian flag of the badge; read as "Österreich".
class AustriaFlagMark : public QWidget
{
    Q_OBJECT

public:
    explicit AustriaFlagMark(QWidget *parent = nullptr);
    ~AustriaFlagMark() override;

    // Its soft shadow, which reaches past the mark: drawn by the widgets beneath it, with
    // the mark's top-left at `at` in the painter's coordinates.
    void drawShadow(QPainter &painter, QPoint at);

    // Three equal bands over the area: red, white, red.
    static void paintFlag(QPainter &painter, const QRectF &area);
    // The white disc that carries the flag; also the shape of its shadow.
    static void paintDisc(QPainter &painter, const QRectF &area);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<AuthDropShadow> m_shadow;
};

// "Für Österreich gemacht · Made in Austria" with the flag, at the foot of the brand panel.
class MadeInAustriaBadge : public QWidget
{
    Q_OBJECT

public:
    explicit MadeInAustriaBadge(QWidget *parent = nullptr);

    AustriaFlagMark *flag() const { return m_flag; }

    // The flag's shadow, for a painter whose origin is `at` from the badge's top-left; it
    // reaches a little past the badge, so the parent draws the rest of it.
    void drawFlagShadow(QPainter &painter, QPoint at);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AustriaFlagMark *m_flag;
};

} // namespace torvana
