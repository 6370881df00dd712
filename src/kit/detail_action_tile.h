#pragma once

#include "kit/card.h"
#include "kit/icons.h"

namespace torvana {

class IconTile;
class TextLabel;

// An action tile of a detail page. Enabled only with a tap callback; a primary tile is
// filled with its colour, a destructive one is red in every state. Stacked tiles put
// the icon above the label, for narrow grids.
class DetailActionTile : public Card
{
    Q_OBJECT

public:
    struct Options
    {
        QColor color;
        bool primary = false;
        bool destructive = false;
        bool stacked = false;
    };

    DetailActionTile(Icon icon, const QString &label, std::function<void()> onTap, Options options,
                     QWidget *parent = nullptr);

    bool isFilled() const { return m_filled; }
    QColor accent() const { return m_accent; }
    QColor foreground() const { return m_foreground; }
    TextLabel *labelWidget() const { return m_label; }
    IconTile *iconWidget() const { return m_icon; }

private:
    QColor m_accent;
    QColor m_foreground;
    bool m_filled;
    IconTile *m_icon;
    TextLabel *m_label;
};

} // namespace torvana
