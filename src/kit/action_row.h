#pragma once

#include "kit/card.h"
#include "kit/icons.h"

class QHBoxLayout;
class QVBoxLayout;

namespace torvana {

class IconTile;
class TextLabel;
class ViewportTracker;

// A row card that leads to another page: icon, title and subtitle, a round forward arrow.
class ActionRow : public Card
{
    Q_OBJECT

public:
    ActionRow(Icon icon, const QString &title, const QString &subtitle, std::function<void()> onTap,
              QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }

private:
    void applyViewport();

    IconTile *m_icon;
    TextLabel *m_title;
    TextLabel *m_subtitle;
    QHBoxLayout *m_row;
    QVBoxLayout *m_texts;
    ViewportTracker *m_viewport;
};

} // namespace torvana
