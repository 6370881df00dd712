#pragma once

#include <QWidget>

namespace torvana {

// A 1-pixel line in the line colour, centred in a band of the given height.
class HorizontalDivider : public QWidget
{
    Q_OBJECT

public:
    explicit HorizontalDivider(int height = 1, QWidget *parent = nullptr);
    void setBandHeight(int height);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace torvana
