#pragma once

#include <QWidget>

class QBoxLayout;

namespace torvana {

class ViewportTracker;

// Two fields side by side that share the width, or one under the other on handsets.
class ResponsiveFieldPair : public QWidget
{
    Q_OBJECT

public:
    ResponsiveFieldPair(QWidget *first, QWidget *second, QWidget *parent = nullptr);

    // From now on the pair decides by its own width instead of the window's width class: side
    // by side from `breakpoint` on (the width divided by the text scale when `scaled`), with
    // `across` between the two; stacked with `below` between them.
    void followWidth(int breakpoint, bool scaled = true, int across = 10, int below = 0);

    bool isStacked() const { return m_stacked; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyViewport();
    void applyWidth();
    void setStacked(bool stacked);

    QBoxLayout *m_layout;
    ViewportTracker *m_viewport;
    bool m_stacked = false;
    int m_breakpoint = 0;
    bool m_scaled = true;
    int m_across = 10;
    int m_below = 0;
};

} // namespace torvana
