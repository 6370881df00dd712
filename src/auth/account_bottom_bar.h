#pragma once

#include <QWidget>

namespace torvana {

// The white bar along the bottom of a handset account page that holds its main button,
// set off from the content by a thin line.
class AccountBottomBar : public QWidget
{
    Q_OBJECT

public:
    explicit AccountBottomBar(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child;
};

} // namespace torvana
