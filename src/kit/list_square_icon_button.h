#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>

#include <functional>

namespace torvana {

// An outlined 48 x 48 icon button with a 24-pixel icon. Without a press callback it is
// disabled and greyed.
class ListSquareIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    // The icon is painted in the colour (enabled) or in faint ink (disabled); give it as a
    // painter so that both colours come out sharp.
    using IconPainter = std::function<void(QPainter &painter, const QRectF &rect, const QColor &color)>;

    ListSquareIconButton(IconPainter icon, const QString &tooltip, std::function<void()> onPressed,
                         const QColor &iconColor, const QString &key = QString(), QWidget *parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    QColor shownIconColor() const;

    QSize sizeHint() const override { return {48, 48}; }
    QSize minimumSizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconPainter m_icon;
    QColor m_iconColor;
    std::function<void()> m_onPressed;
};

} // namespace torvana
