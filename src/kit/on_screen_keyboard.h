#pragma once

#include <QObject>

#include <optional>

namespace torvana {

// The height of the on-screen keyboard that covers the bottom of the window, in logical
// pixels. Desktop systems have none, so it stays 0 there; sheets and action bars still
// follow it so that a touch system's keyboard lifts them.
class OnScreenKeyboard : public QObject
{
    Q_OBJECT

public:
    static OnScreenKeyboard &instance();

    int height() const;
    bool isOpen() const { return height() > 0; }

    // Pins the height; nothing puts back the platform's value until it is reset.
    void setHeightForTesting(std::optional<int> height);

signals:
    void changed();

private:
    OnScreenKeyboard();

    std::optional<int> m_pinned;
};

} // namespace torvana
