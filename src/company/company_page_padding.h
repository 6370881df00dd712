#pragma once

#include "kit/viewport.h"

#include <QMargins>

namespace torvana {

// The padding of the company pages: tighter sides and room for the action bar on
// handsets, the adaptive page padding otherwise.
inline QMargins companyPagePadding(AppViewportClass viewport)
{
    if (viewport == AppViewportClass::compact || viewport == AppViewportClass::mobile)
        return {16, 16, 16, 24};
    return adaptivePagePadding(viewport);
}

inline constexpr int kCompanyPageContentWidth = 760;

} // namespace torvana
