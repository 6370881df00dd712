#pragma once

#include "kit/card.h"
#include "kit/icons.h"

class QVBoxLayout;

namespace torvana {

class IconTile;
class TextLabel;
class ViewportTracker;

// The placeholder of an empty list: icon, title and message, centred on a card.
class EmptyState : public Card
{
    Q_OBJECT

public:
    EmptyState(Icon icon, const QString &title, const QString &message, QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *messageLabel() const { return m_message; }

private:
    void applyViewport();

    IconTile *m_icon;
    TextLabel *m_title;
    TextLabel *m_message;
    QVBoxLayout *m_column;
    ViewportTracker *m_viewport;
};

} // namespace torvana
