#pragma once

#include <QWidget>

class QHBoxLayout;

namespace torvana {

class ViewportTracker;

// The white bar under a tool-style page that holds its action: it stays above the
// on-screen keyboard, and on windows of 600 and more the action sits at the right, at
// most 420 wide; narrower windows give it the whole bar.
class ToolsBottomActionBar : public QWidget
{
    Q_OBJECT

public:
    explicit ToolsBottomActionBar(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    // Whether the action spans the bar (narrow windows).
    bool isStretched() const { return m_stretched; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();

    QWidget *m_child;
    QHBoxLayout *m_row;
    bool m_stretched = true;
};

} // namespace torvana
