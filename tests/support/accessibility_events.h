#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QWidget>

namespace torvana::test {

// Qt passes accessibility events on only while a reader listens, which the platform's bridge
// reports; the offscreen platform's bridge is Qt's default one, which nothing switches on.
// This switches it through the platform integration.
void setAccessibilityActive(bool active);

// Catches what assistive technology would be told while it lives: installs an accessibility
// update handler and records every event on a widget with the widget's name at that moment.
class AccessibilityEventLog
{
public:
    struct Entry
    {
        const QObject *object; // compared only: the object may be gone
        QAccessible::Event type;
        QString name;
    };

    AccessibilityEventLog()
    {
        current() = this;
        QAccessible::installUpdateHandler(&AccessibilityEventLog::handle);
        setAccessibilityActive(true);
    }
    ~AccessibilityEventLog()
    {
        setAccessibilityActive(false);
        QAccessible::installUpdateHandler(nullptr);
        current() = nullptr;
    }
    AccessibilityEventLog(const AccessibilityEventLog &) = delete;
    AccessibilityEventLog &operator=(const AccessibilityEventLog &) = delete;

    // The texts announced on the object: its name at each alert.
    QStringList alerts(const QObject *object) const
    {
        QStringList texts;
        for (const Entry &entry : m_entries)
            if (entry.type == QAccessible::Alert && entry.object == object)
                texts.append(entry.name);
        return texts;
    }
    // Every alert's text, whichever widget sent it.
    QStringList allAlerts() const
    {
        QStringList texts;
        for (const Entry &entry : m_entries)
            if (entry.type == QAccessible::Alert)
                texts.append(entry.name);
        return texts;
    }
    // The types of the events on the object, in order.
    QList<QAccessible::Event> types(const QObject *object) const
    {
        QList<QAccessible::Event> seen;
        for (const Entry &entry : m_entries)
            if (entry.object == object)
                seen.append(entry.type);
        return seen;
    }
    void clear() { m_entries.clear(); }

private:
    static AccessibilityEventLog *&current()
    {
        static AccessibilityEventLog *log = nullptr;
        return log;
    }
    static void handle(QAccessibleEvent *event)
    {
        AccessibilityEventLog *log = current();
        if (!log || event->type() == QAccessible::ObjectDestroyed)
            return;
        QObject *object = event->object();
        const auto *widget = qobject_cast<QWidget *>(object);
        log->m_entries.append({object, event->type(), widget ? widget->accessibleName() : QString()});
    }

    QList<Entry> m_entries;
};

} // namespace torvana::test
