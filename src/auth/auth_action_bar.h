#pragma once

#include <QWidget>

namespace torvana {

class AuthPrimaryButton;

// The white bar at the bottom of a handset step that holds its primary button.
class AuthActionBar : public QWidget
{
    Q_OBJECT

public:
    explicit AuthActionBar(AuthPrimaryButton *button, QWidget *parent = nullptr);

    AuthPrimaryButton *button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AuthPrimaryButton *m_button;
};

} // namespace torvana
