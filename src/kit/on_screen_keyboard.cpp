/*
 * Reports how much height the platform's input method takes up, unless a pinned value stands in
 * for it, and passes on the input method's rectangle and visibility signals as one `changed`.
 */
#include "kit/on_screen_keyboard.h"

#include <QGuiApplication>
#include <QInputMethod>

#include <cmath>

namespace torvana {

OnScreenKeyboard &OnScreenKeyboard::instance()
{
    static OnScreenKeyboard keyboard;
    return keyboard;
}

OnScreenKeyboard::OnScreenKeyboard()
{
    if (QInputMethod *input = QGuiApplication::inputMethod()) {
        connect(input, &QInputMethod::keyboardRectangleChanged, this, &OnScreenKeyboard::changed);
        connect(input, &QInputMethod::visibleChanged, this, &OnScreenKeyboard::changed);
    }
}

int OnScreenKeyboard::height() const
{
    if (m_pinned)
        return std::max(0, *m_pinned);
    const QInputMethod *input = QGuiApplication::inputMethod();
    if (!input || !input->isVisible())
        return 0;
    // Rounds to whole pixels, so 291.5 gives 292, and cuts a negative height to 0.
    return std::max(0, int(std::lround(input->keyboardRectangle().height())));
}

void OnScreenKeyboard::setHeightForTesting(std::optional<int> height)
{
    m_pinned = height;
    emit changed();
}

} // namespace torvana
