#pragma once

#include <QWidget>

namespace torvana {

class CustomerPickerPanel;

// The full-window form of the customer picker: a bar with a close cross and the title,
// the panel below it, at most 820 wide.
class CustomerPickerPage : public QWidget
{
    Q_OBJECT

public:
    explicit CustomerPickerPage(CustomerPickerPanel *panel, QWidget *parent = nullptr);
    CustomerPickerPanel *panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CustomerPickerPanel *m_panel;
};

} // namespace torvana
