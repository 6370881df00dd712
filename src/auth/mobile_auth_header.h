#pragma once

#include <QWidget>

namespace torvana {

class TorvanaLogo;

// Logo, product name and tagline above the sign-in card on medium windows.
class MobileAuthHeader : public QWidget
{
    Q_OBJECT

public:
    explicit MobileAuthHeader(QWidget *parent = nullptr);

    TorvanaLogo *logo() const { return m_logo; }

private:
    TorvanaLogo *m_logo;
};

} // namespace torvana
