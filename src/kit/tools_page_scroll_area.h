#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace torvana {

class ViewportTracker;

// The scrolling body of a tool-style page: frameless and transparent, vertical only, its
// column padded by the tool pages' padding.
class ToolsPageScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit ToolsPageScrollArea(QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    QVBoxLayout *contentLayout() const { return m_column; }

private:
    QWidget *m_content;
    QVBoxLayout *m_column;
    ViewportTracker *m_viewport;
};

} // namespace torvana
