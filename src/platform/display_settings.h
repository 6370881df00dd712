#pragma once

#include <QObject>

namespace torvana {

// The accessibility settings that Qt does not expose: whether animations should stand
// still, and the user's text-size factor. Animations and width rules read them here,
// so tests can switch them without touching the system.
class DisplaySettings : public QObject
{
    Q_OBJECT

public:
    static DisplaySettings &instance();

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    // 1.0 is the normal size; text sizes are multiplied by it.
    double textScale() const { return m_textScale; }
    void setTextScale(double factor);

    // The width a rule compares after dividing by the text scale.
    double scaledWidth(double width) const { return width / m_textScale; }

signals:
    void changed();

private:
    DisplaySettings();

    bool m_reduceMotion = false;
    double m_textScale = 1.0;
};

} // namespace torvana
