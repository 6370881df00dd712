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

    bool isStacked() const { return m_stacked; }

private:
    void applyViewport();

    QBoxLayout *m_layout;
    ViewportTracker *m_viewport;
    bool m_stacked = false;
};

} // namespace torvana
