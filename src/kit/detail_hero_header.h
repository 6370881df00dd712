#pragma once

#include "kit/icons.h"

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace torvana {

class IconTile;
class StatusBadge;
class TextLabel;
class ViewportTracker;

// The header of a detail page: icon tile, title and subtitle, and the status badge
// beside them (below them when the header is narrower than 300).
class DetailHeroHeader : public QWidget
{
    Q_OBJECT

public:
    DetailHeroHeader(Icon icon, const QColor &color, const QString &title, const QString &subtitle,
                     const QString &statusLabel = {}, const QColor &statusColor = {},
                     QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }
    // Absent when the trimmed status label is empty.
    StatusBadge *badge() const { return m_badge; }
    bool badgeBeside() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    static constexpr int kBesideFrom = 300;
    int badgeWidthFor(int width) const;
    void place();
    void applyViewport();

    QWidget *m_main;
    QHBoxLayout *m_mainRow;
    IconTile *m_icon;
    TextLabel *m_title;
    TextLabel *m_subtitle;
    StatusBadge *m_badge = nullptr;
    ViewportTracker *m_viewport;
};

} // namespace torvana
