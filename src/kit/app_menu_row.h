#pragma once

#include "kit/icons.h"

#include <QAbstractButton>

#include <functional>

class QHBoxLayout;

namespace torvana {

class IconTile;
class TextLabel;

// A row of a menu group or action sheet: icon tile, title over subtitle, an optional
// trailing view and chevron. Without a tap callback it is disabled and greyed; a
// destructive row is red.
class AppMenuRow : public QAbstractButton
{
    Q_OBJECT

public:
    struct Options
    {
        QString subtitle;
        std::function<void()> onTap;
        QWidget *trailing = nullptr;
        bool destructive = false;
        bool chevron = true;
        QString key;
    };

    AppMenuRow(IconKind icon, const QString &title, Options options, QWidget *parent = nullptr);
    // A row whose icon is a glyph of another icon set, in the row's own colours.
    AppMenuRow(GlyphPainter glyph, const QString &title, Options options, QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    // Absent when the subtitle is empty.
    TextLabel *subtitleLabel() const { return m_subtitle; }
    IconTile *iconTile() const { return m_icon; }
    QWidget *chevron() const { return m_chevron; }
    bool isDestructive() const { return m_destructive; }

    // Which corners the hover highlight rounds, so that it follows the group's card.
    void setRoundedCorners(bool top, bool bottom, double radius);
    // A fill under the row's content (a marked row); an invalid colour removes it.
    void setBackground(const QColor &color);
    QColor background() const { return m_background; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppMenuRow(IconKind icon, GlyphPainter glyph, const QString &title, Options options, QWidget *parent);

    IconTile *m_icon;
    TextLabel *m_title;
    TextLabel *m_subtitle = nullptr;
    QWidget *m_chevron = nullptr;
    QHBoxLayout *m_row;
    std::function<void()> m_onTap;
    bool m_destructive;
    bool m_roundTop = false;
    bool m_roundBottom = false;
    double m_radius = 0;
    QColor m_background;
};

} // namespace torvana
