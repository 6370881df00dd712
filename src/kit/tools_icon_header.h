#pragma once

#include "kit/icons.h"

#include <QWidget>

namespace torvana {

class IconTile;
class TextLabel;

// The head of a tool: the icon on a light tile in the theme's tones, beside the title
// (a heading) over an optional grey subtitle.
class ToolsIconHeader : public QWidget
{
    Q_OBJECT

public:
    ToolsIconHeader(Icon icon, const QString &title, const QString &subtitle = QString(),
                    QWidget *parent = nullptr);

    IconTile *iconTile() const { return m_icon; }
    TextLabel *titleLabel() const { return m_title; }
    // Absent when the subtitle is empty.
    TextLabel *subtitleLabel() const { return m_subtitle; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTones();

    IconTile *m_icon;
    TextLabel *m_title;
    TextLabel *m_subtitle = nullptr;
};

} // namespace torvana
