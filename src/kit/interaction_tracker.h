#pragma once

#include <QObject>

class QWidget;

namespace torvana {

// Follows the pointer hovering over a painted control and whether its focus came
// from the keyboard, repainting the control on each change. Only keyboard focus
// earns a focus ring; a click leaves no highlight behind.
class InteractionTracker : public QObject
{
public:
    explicit InteractionTracker(QWidget *widget);

    bool hovered() const { return m_hovered; }
    // True while the widget holds focus that arrived by Tab or Backtab.
    bool keyboardFocus() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

} // namespace torvana
