#pragma once

#include <QAbstractButton>

#include <functional>

class QLineEdit;

namespace torvana {

// The eye button at the end of a password field. It shows an open eye while the
// password is hidden and a crossed-out eye while it shows; the caller keeps the flag.
class PasswordVisibilityButton : public QAbstractButton
{
    Q_OBJECT

public:
    PasswordVisibilityButton(bool passwordHidden, std::function<void()> action, QWidget *parent = nullptr);

    void setPasswordHidden(bool hidden);
    bool isPasswordHidden() const { return m_passwordHidden; }
    void setAction(std::function<void()> action);

    // Places the button inside the end of the field and keeps the typed text clear of it.
    void placeInside(QLineEdit *field);

    // A 48 × 48 target with 4 free after it.
    QSize sizeHint() const override { return {52, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    void followField();

    bool m_passwordHidden;
    std::function<void()> m_action;
    QLineEdit *m_field = nullptr;
    bool m_hovered = false;
};

} // namespace torvana
