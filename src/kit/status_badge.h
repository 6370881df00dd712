#pragma once

#include <QColor>
#include <QWidget>

namespace torvana {

class TextLabel;
class ViewportTracker;

// The coloured label of a state: the label in the colour on a faint tint of it.
class StatusBadge : public QWidget
{
    Q_OBJECT

public:
    StatusBadge(const QString &label, const QColor &color, QWidget *parent = nullptr);

    QString label() const;
    QColor color() const { return m_color; }
    TextLabel *labelWidget() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyViewport();

    QColor m_color;
    TextLabel *m_label;
    ViewportTracker *m_viewport;
};

} // namespace torvana
