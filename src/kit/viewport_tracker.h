#pragma once

#include "kit/viewport.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace torvana {

// Tells a widget when the width class of its window or the text scale changed, so
// that it can switch between its desktop and handset look. It follows the widget into
// whichever window it is shown in.
class ViewportTracker : public QObject
{
    Q_OBJECT

public:
    ViewportTracker(QWidget *owner, std::function<void()> onChange);

    AppViewportClass current() const { return m_class; }
    bool isDesktop() const { return m_class == AppViewportClass::desktop; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebind();
    void check();

    QWidget *m_owner;
    QPointer<QWidget> m_window;
    std::function<void()> m_onChange;
    AppViewportClass m_class;
    double m_textScale;
};

} // namespace torvana
