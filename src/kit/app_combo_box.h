#pragma once

#include <QComboBox>

namespace torvana {

// The client's drop-down. It takes the mouse wheel only while it has the keyboard focus:
// a wheel turned over it while the page scrolls past moves the page, not the choice.
// A click or Tab gives it the focus; the wheel alone never does.
class AppComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit AppComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace torvana
