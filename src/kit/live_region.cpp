#include "kit/live_region.h"

#include <QAccessible>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace torvana {

namespace {

const char *const kLiveRegionTextProperty = "liveRegionText";

// Announces a widget's text on its first show, then goes.
class LiveRegionShowWatcher : public QObject
{
public:
    LiveRegionShowWatcher(QWidget *widget, const QString &text) : QObject(widget), m_text(text)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *widget = static_cast<QWidget *>(watched);
            widget->removeEventFilter(this);
            announceLiveRegion(widget, m_text);
            deleteLater();
        }
        return false;
    }

private:
    QString m_text;
};

} // namespace

void announceLiveRegion(QWidget *widget, const QString &text)
{
    if (!widget || text.isEmpty())
        return;
    widget->setProperty("liveRegion", true);
    widget->setProperty(kLiveRegionTextProperty, text);
    // An unchanged name sends no change, so a repeat clears it first.
    if (widget->accessibleName() == text)
        widget->setAccessibleName(QString());
    widget->setAccessibleName(text);
    // Sent whether or not a reader is active: the call is cheap, and an update handler
    // (a platform bridge or a test) decides what to do with it.
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void setLiveRegionText(QWidget *widget, const QString &text)
{
    if (!widget)
        return;
    if (text.isEmpty()) {
        // The name the region announced goes with it, or a reader keeps reading the old text
        // over what the widget shows now (a label is read by its text again).
        const QString announced = widget->property(kLiveRegionTextProperty).toString();
        if (!announced.isEmpty() && widget->accessibleName() == announced)
            widget->setAccessibleName(QString());
        widget->setProperty("liveRegion", false);
        widget->setProperty(kLiveRegionTextProperty, QVariant());
        return;
    }
    if (widget->property(kLiveRegionTextProperty).toString() == text)
        return;
    announceLiveRegion(widget, text);
}

void announceLiveRegionWhenShown(QWidget *widget, const QString &text)
{
    if (!widget || text.isEmpty())
        return;
    widget->setProperty("liveRegion", true);
    widget->setAccessibleName(text);
    if (widget->isVisible())
        announceLiveRegion(widget, text);
    else
        new LiveRegionShowWatcher(widget, text);
}

} // namespace torvana
