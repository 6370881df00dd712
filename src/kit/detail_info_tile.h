#pragma once

#include "kit/card.h"
#include "kit/icons.h"

namespace torvana {

class IconTile;
class TextLabel;

// A small fact tile of a detail page: icon box, label and value; with a tap callback
// the tile is a button and shows an outward arrow.
class DetailInfoTile : public Card
{
    Q_OBJECT

public:
    DetailInfoTile(Icon icon, const QString &label, const QString &value, const QColor &color,
                   std::function<void()> onTap = {}, QWidget *parent = nullptr);

    TextLabel *labelWidget() const { return m_label; }
    TextLabel *valueWidget() const { return m_value; }
    // Absent without a tap callback.
    IconTile *openIcon() const { return m_open; }

private:
    TextLabel *m_label;
    TextLabel *m_value;
    IconTile *m_open = nullptr;
};

} // namespace torvana
