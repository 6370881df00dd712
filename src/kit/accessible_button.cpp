/*
 * Tells assistive technology what a kit widget is, going by dynamic properties instead of its
 * class. Qt asks the installed factory when a widget's accessible interface is first needed, and
 * the factory picks the button, link or heading variant. Qt then keeps that interface, so the
 * property that selects the variant has to be set before the first query, or the old interface has
 * to be dropped as setHeadingRole does. Press actions travel back to the widget as a call of its
 * tap().
 */
#include "kit/accessible_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace torvana {

namespace {

// Reads "kitButton" afresh on each query, so a widget can turn from group to button and back
// without a new interface.
class KitButtonAccessible : public QAccessibleWidget
{
public:
    explicit KitButtonAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        return widget()->property("kitButton").toBool() ? QAccessible::Button : QAccessible::Grouping;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->property("kitButton").toBool())
            state.disabled = !widget()->isEnabled();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return widget()->property("kitAccessibleValue").toString();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        if (widget()->property("kitButton").toBool() && widget()->isEnabled())
            return {pressAction()};
        return {};
    }

    void doAction(const QString &actionName) override
    {
        // Called by name because only a QWidget is known here; tap() must therefore be a slot or
        // invokable.
        if (actionName == pressAction() && widget()->isEnabled())
            QMetaObject::invokeMethod(widget(), "tap");
    }
};

// A row or text that opens something elsewhere (a mail program, a phone) as a link.
class KitLinkAccessible : public QAccessibleWidget
{
public:
    explicit KitLinkAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Link) {}

    QStringList actionNames() const override
    {
        return widget()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && widget()->isEnabled())
            QMetaObject::invokeMethod(widget(), "tap");
    }
};

class KitHeadingAccessible : public QAccessibleWidget
{
public:
    explicit KitHeadingAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Heading) {}

    QString text(QAccessible::Text kind) const override
    {
        // An accessible name set on the widget wins; the visible text only fills in when there is
        // none.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->property("text").toString();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *kitFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // A null result leaves the object to Qt's other factories and its own defaults.
    if (!widget)
        return nullptr;
    // Tests that the property exists, not that it is true: a widget with "kitButton" set to false
    // also gets this interface, reports itself as a group and can become a button later.
    if (widget->property("kitButton").isValid())
        return new KitButtonAccessible(widget);
    if (widget->property("kitLink").toBool())
        return new KitLinkAccessible(widget);
    if (widget->property("kitHeading").toBool())
        return new KitHeadingAccessible(widget);
    return nullptr;
}

} // namespace

void installKitAccessibility()
{
    // The static is initialised on the first call only, so repeated calls do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void setHeadingRole(QWidget *label)
{
    installKitAccessibility();
    // Must be set before the query below, which may itself create the interface through the
    // factory.
    label->setProperty("kitHeading", true);
    // A label announces itself while it is built; drop that interface so the next query
    // gets the heading.
    if (QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(label);
        existing && existing->role() != QAccessible::Heading)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace torvana
