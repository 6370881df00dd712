/*
 * Sorts window widths into four classes and picks page and card paddings from them. Each function
 * that takes a widget goes through viewportClass(), so all of them judge by the same window width
 * and treat a null widget as desktop.
 */
#include "kit/viewport.h"

#include <QWidget>

#include <cmath>

namespace torvana {

AppViewportClass viewportClassForWidth(double width)
{
    if (std::isnan(width))
        return AppViewportClass::desktop;
    // Each limit belongs to the wider class: 359 is compact, 360 mobile, 600 tablet and 900
    // desktop.
    if (width < 360)
        return AppViewportClass::compact;
    if (width < 600)
        return AppViewportClass::mobile;
    if (width < 900)
        return AppViewportClass::tablet;
    return AppViewportClass::desktop;
}

AppViewportClass viewportClass(const QWidget *context)
{
    if (!context)
        return AppViewportClass::desktop;
    // This is the top-level window's width, so a narrow widget in a wide window still counts as
    // desktop.
    return viewportClassForWidth(context->window()->width());
}

bool isDesktopLayout(const QWidget *context)
{
    return viewportClass(context) == AppViewportClass::desktop;
}

bool isHandsetLayout(const QWidget *context)
{
    const AppViewportClass viewport = viewportClass(context);
    return viewport == AppViewportClass::compact || viewport == AppViewportClass::mobile;
}

bool isCompactLayout(const QWidget *context)
{
    return viewportClass(context) == AppViewportClass::compact;
}

QMargins adaptivePagePadding(AppViewportClass viewport)
{
    switch (viewport) {
    case AppViewportClass::compact:
        return {10, 10, 10, 16};
    case AppViewportClass::mobile:
        return {12, 12, 12, 18};
    case AppViewportClass::tablet:
        return {20, 18, 20, 22};
    case AppViewportClass::desktop:
        // Desktop shares the return after the switch, which also serves a value outside the
        // enumerators. Margins are in the order left, top, right, bottom.
        break;
    }
    return {24, 20, 24, 20};
}

QMargins adaptiveCardPadding(AppViewportClass viewport)
{
    switch (viewport) {
    case AppViewportClass::compact:
        return {10, 10, 10, 10};
    case AppViewportClass::mobile:
        return {12, 12, 12, 12};
    case AppViewportClass::tablet:
        return {14, 14, 14, 14};
    case AppViewportClass::desktop:
        break;
    }
    return {16, 16, 16, 16};
}

QMargins adaptivePagePadding(const QWidget *context)
{
    return adaptivePagePadding(viewportClass(context));
}

QMargins adaptiveCardPadding(const QWidget *context)
{
    return adaptiveCardPadding(viewportClass(context));
}

} // namespace torvana
