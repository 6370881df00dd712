#include "platform/display_settings.h"

#include <cmath>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace torvana {

namespace {

bool systemAsksForReducedMotion()
{
#ifdef Q_OS_WIN
    BOOL animations = TRUE;
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0))
        return !animations;
#endif
    // Other platforms do not tell Qt; absent counts as no.
    return false;
}

} // namespace

DisplaySettings::DisplaySettings() : m_reduceMotion(systemAsksForReducedMotion()) {}

DisplaySettings &DisplaySettings::instance()
{
    // Never destroyed: objects that outlive the application may still ask it.
    static DisplaySettings *settings = new DisplaySettings;
    return *settings;
}

void DisplaySettings::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    emit changed();
}

void DisplaySettings::setTextScale(double factor)
{
    if (!std::isfinite(factor) || factor <= 0)
        factor = 1.0;
    if (qFuzzyCompare(m_textScale, factor))
        return;
    m_textScale = factor;
    emit changed();
}

} // namespace torvana
