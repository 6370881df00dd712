#pragma once

#include "kit/card.h"
#include "kit/viewport.h"

#include <QMargins>

class QVBoxLayout;

namespace torvana {

class TextLabel;

// The margins of the tool-style pages: 12 at the sides on compact windows, else 16;
// 16 at the top and 24 at the bottom.
QMargins toolsPagePadding(AppViewportClass viewport);
QMargins toolsPagePadding(const QWidget *context);

// A flat card of the tool-style pages that stacks its children
// at full width with the gap between consecutive ones.
class ToolsPanel : public Card
{
    Q_OBJECT

public:
    explicit ToolsPanel(int gap = 12, const QMargins &padding = QMargins(16, 16, 16, 16),
                        QWidget *parent = nullptr);

    void addWidget(QWidget *child);
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column;
};

// A panel's heading: the title (announced as a heading) with an optional trailing text at
// the other end of its line, which moves under the title when the line is too narrow, and
// an optional grey subtitle below.
class ToolsPanelTitle : public QWidget
{
    Q_OBJECT

public:
    ToolsPanelTitle(const QString &title, const QString &subtitle = QString(),
                    const QString &trailing = QString(), QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    // Absent when the text is empty.
    TextLabel *subtitleLabel() const { return m_subtitle; }
    TextLabel *trailingLabel() const { return m_trailing; }
    // Whether the trailing text stands under the title at the current width.
    bool isTrailingWrapped() const { return wraps(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool wraps(int width) const;
    int arrange(int width, bool apply);

    TextLabel *m_title;
    TextLabel *m_subtitle = nullptr;
    TextLabel *m_trailing = nullptr;
};

} // namespace torvana
