#include "shell/shell_page_stack.h"

#include "platform/display_settings.h"

#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextEdit>
#include <QVariantAnimation>

namespace torvana {

namespace {

constexpr int kScrollToTopMs = 260;

} // namespace

QAbstractScrollArea *primaryScrollArea(QWidget *page)
{
    if (!page)
        return nullptr;
    const auto areas = page->findChildren<QAbstractScrollArea *>();
    // The marker is looked for across all areas first, so it wins over an unmarked area found
    // earlier. Just the page's descendants are searched, not the page itself.
    for (QAbstractScrollArea *area : areas) {
        if (area->property("primaryScroll").toBool())
            return area;
    }
    for (QAbstractScrollArea *area : areas) {
        if (qobject_cast<QScrollArea *>(area) || qobject_cast<QAbstractItemView *>(area))
            return area;
    }
    return nullptr;
}

ShellScrollController::ShellScrollController(QObject *parent)
    : QObject(parent), m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(kScrollToTopMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
}

void ShellScrollController::attach(QWidget *page)
{
    if (m_page == page)
        return;
    // A run still going would keep moving the scroll bar of the page being left.
    m_animation->stop();
    m_page = page;
}

QAbstractScrollArea *ShellScrollController::scrollArea() const
{
    return primaryScrollArea(m_page);
}

void ShellScrollController::animateToTop()
{
    QAbstractScrollArea *area = scrollArea();
    if (!area)
        return;
    QScrollBar *bar = area->verticalScrollBar();
    m_animation->stop();
    // Each run connects a new lambda for its own bar. Without this, the lambdas of earlier runs
    // would pile up and move their bars as well.
    disconnect(m_animation, &QVariantAnimation::valueChanged, nullptr, nullptr);
    if (DisplaySettings::instance().reduceMotion() || bar->value() == bar->minimum()) {
        bar->setValue(bar->minimum());
        return;
    }
    // The page may be deleted while the animation runs; the guarded pointer turns the remaining
    // steps into no-ops.
    const QPointer<QScrollBar> target(bar);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [target](const QVariant &value) {
        if (target)
            target->setValue(value.toInt());
    });
    m_animation->setStartValue(bar->value());
    m_animation->setEndValue(bar->minimum());
    m_animation->start();
}

ShellPageStack::ShellPageStack(QWidget *parent) : QWidget(parent), m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("shell-page-stack"));
    m_stack->setContentsMargins(0, 0, 0, 0);
}

void ShellPageStack::sync(const QList<Entry> &entries, int shownPosition, const QList<Destination> &visited,
                          const std::function<ShellScrollController *(Destination)> &scrollControllerFor)
{
    QList<Destination> listed;
    for (const Entry &entry : entries)
        listed.append(entry.destination);

    // Destinations that left the list take their pages with them.
    for (auto *map : {&m_pages, &m_standIns}) {
        for (auto it = map->begin(); it != map->end();) {
            // A null value means the widget was deleted elsewhere. Dropping its entry here lets
            // the loop below build a replacement.
            if (!listed.contains(it.key()) || !it.value()) {
                if (QWidget *child = it.value()) {
                    // Taking a widget out of the layout neither hides nor deletes it. It stays a
                    // child of the stack until the event loop deletes it, hence the hide.
                    m_stack->removeWidget(child);
                    child->hide();
                    // A page may be busy in one of its own handlers.
                    child->deleteLater();
                }
                it = map->erase(it);
            } else {
                ++it;
            }
        }
    }

    // Destinations keep their relative order in every list, so a child inserted at its
    // position keeps the stack in destination order.
    for (int position = 0; position < entries.size(); ++position) {
        const Entry &entry = entries.at(position);
        const Destination destination = entry.destination;
        if (visited.contains(destination)) {
            if (!m_pages.value(destination)) {
                // Runs on the first visit and again only if the page has been lost since. It must
                // return a widget, as the result is used unchecked; inserting it into the layout
                // makes the stack its parent.
                QWidget *page = entry.build();
                page->setObjectName(QStringLiteral("shell-page-") + destinationLabel(destination));
                m_stack->insertWidget(position, page);
                m_pages.insert(destination, page);
                if (QWidget *standIn = m_standIns.take(destination)) {
                    m_stack->removeWidget(standIn);
                    delete standIn;
                }
            }
            // Repeated on every sync, which costs nothing for an unchanged page because attach
            // returns early.
            if (ShellScrollController *controller = scrollControllerFor(destination))
                controller->attach(m_pages.value(destination));
        } else if (!m_standIns.value(destination)) {
            auto *standIn = new QWidget;
            standIn->setObjectName(QStringLiteral("shell-page-placeholder-") + destinationLabel(destination));
            standIn->setFixedSize(0, 0);
            m_stack->insertWidget(position, standIn);
            m_standIns.insert(destination, standIn);
        }
    }

    // A position outside the list leaves the current child showing.
    if (shownPosition >= 0 && shownPosition < entries.size()) {
        const Destination destination = entries.at(shownPosition).destination;
        QWidget *shown = m_pages.value(destination) ? m_pages.value(destination).data()
                                                    : m_standIns.value(destination).data();
        if (shown && m_stack->currentWidget() != shown)
            m_stack->setCurrentWidget(shown);
    }
}

QWidget *ShellPageStack::pageFor(Destination destination) const
{
    return m_pages.value(destination).data();
}

QWidget *ShellPageStack::currentPage() const
{
    return m_stack->currentWidget();
}

QList<QWidget *> ShellPageStack::orderedChildren() const
{
    // Read from the layout, so pages that wait for their deletion are not included.
    QList<QWidget *> children;
    for (int i = 0; i < m_stack->count(); ++i)
        children.append(m_stack->widget(i));
    return children;
}

} // namespace torvana
