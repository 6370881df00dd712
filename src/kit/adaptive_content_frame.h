#pragma once

#include <QPointer>
#include <QWidget>

namespace torvana {

class ViewportTracker;

// Narrows page content on desktop: the child gets at most the maximum width and the
// full height, centred at the top. Below desktop width the child fills the frame.
class AdaptiveContentFrame : public QWidget
{
    Q_OBJECT

public:
    AdaptiveContentFrame(QWidget *child, int maximumWidth, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    int maximumContentWidth() const { return m_maximumWidth; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_child;
    int m_maximumWidth;
    ViewportTracker *m_viewport;
};

} // namespace torvana
