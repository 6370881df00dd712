#pragma once

#include <QScrollArea>

namespace torvana {

// A single row (of chips) that scrolls sideways when it is wider than the room it gets. A
// mouse reaches all of it: a scroll bar shows below the row while it is cut, and the
// plain wheel moves it sideways. At either end the wheel goes on to the page around it.
class SidewaysScrollRow : public QScrollArea
{
    Q_OBJECT

public:
    // Takes the content; the row is as high as the content, plus the bar while it shows.
    explicit SidewaysScrollRow(QWidget *content, QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitHeight();
};

} // namespace torvana
