#pragma once

#include "kit/destination.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QStackedLayout;
class QVariantAnimation;

namespace torvana {

// The scroll area a page scrolls its content with: the one marked with the property
// "primaryScroll", else the first scroll area or item view inside the page. Text
// editors are never it.
QAbstractScrollArea *primaryScrollArea(QWidget *page);

// The shell's handle on the scrolling of one destination's page. The page builds its
// scroll area when it likes, so the area is looked up whenever it is needed.
class ShellScrollController : public QObject
{
    Q_OBJECT

public:
    explicit ShellScrollController(QObject *parent = nullptr);

    void attach(QWidget *page);
    QAbstractScrollArea *scrollArea() const;
    bool isAttached() const { return scrollArea() != nullptr; }
    // Scrolls to the top in 260 ms, easing out; at once when motion is reduced.
    void animateToTop();

private:
    QPointer<QWidget> m_page;
    QVariantAnimation *m_animation;
};

// Shows one page of the destinations and keeps every built page alive behind it. A
// destination gets its page on its first visit; until then it holds an empty
// stand-in. Pages whose destination leaves the list are discarded.
class ShellPageStack : public QWidget
{
    Q_OBJECT

public:
    struct Entry
    {
        Destination destination;
        std::function<QWidget *()> build;
    };

    explicit ShellPageStack(QWidget *parent = nullptr);

    // Brings the children in line with the destinations, then shows the one at the position.
    void sync(const QList<Entry> &entries, int shownPosition, const QList<Destination> &visited,
              const std::function<ShellScrollController *(Destination)> &scrollControllerFor);

    QWidget *pageFor(Destination destination) const;
    QWidget *currentPage() const;
    // The children in destination order, stand-ins included.
    QList<QWidget *> orderedChildren() const;

private:
    QStackedLayout *m_stack;
    QMap<Destination, QPointer<QWidget>> m_pages;
    QMap<Destination, QPointer<QWidget>> m_standIns;
};

} // namespace torvana
