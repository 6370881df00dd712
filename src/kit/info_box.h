#pragma once

#include "kit/card.h"
#include "kit/icons.h"

class QHBoxLayout;

namespace torvana {

class IconTile;
class TextLabel;
class ViewportTracker;

// An information or warning box: icon, title, message and an optional action control.
class InfoBox : public Card
{
    Q_OBJECT

public:
    InfoBox(Icon icon, const QString &title, const QString &message, QWidget *action = nullptr,
            QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *messageLabel() const { return m_message; }
    QWidget *action() const { return m_action; }

private:
    void applyViewport();

    IconTile *m_icon;
    TextLabel *m_title;
    TextLabel *m_message;
    QWidget *m_action;
    QHBoxLayout *m_row;
    ViewportTracker *m_viewport;
};

} // namespace torvana
