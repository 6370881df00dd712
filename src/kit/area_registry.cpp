/*
 * Keeps what the areas register in one list per kind, in the order of the calls, and does the
 * sorting when a list is read. Queries filter by width or group and hand out sorted copies, so
 * callers may alter their results without touching the registry. Routes are the exception: they
 * are looked up by kind, and the caller gets a pointer into the registry's own list.
 */
#include "kit/area_registry.h"

#include <algorithm>

namespace torvana {

namespace {

// The list is taken by value, so sorting leaves the registry's member as it was.
template <typename T> QList<T> ordered(QList<T> list)
{
    // The sort must be stable to keep the registration order among equals: A(10), B(5), C(10)
    // comes out as B, A, C.
    std::stable_sort(list.begin(), list.end(), [](const T &a, const T &b) { return a.order < b.order; });
    return list;
}

} // namespace

void AreaRegistry::addDestination(DestinationContribution contribution)
{
    m_destinations.append(std::move(contribution));
}

void AreaRegistry::addPaletteAction(PaletteActionContribution contribution)
{
    m_actions.append(std::move(contribution));
}

void AreaRegistry::addSearchProvider(PaletteSearchContribution contribution)
{
    m_searches.append(std::move(contribution));
}

void AreaRegistry::addCreateEntry(CreateEntryContribution contribution)
{
    m_createEntries.append(std::move(contribution));
}

void AreaRegistry::addMoreRow(MoreRowContribution contribution)
{
    m_moreRows.append(std::move(contribution));
}

void AreaRegistry::addRoute(RouteContribution contribution)
{
    // The older route goes before the new one is appended, so a kind occurs at most once and
    // route() can stop at its first match.
    m_routes.erase(std::remove_if(m_routes.begin(), m_routes.end(),
                                  [&](const RouteContribution &r) { return r.kind == contribution.kind; }),
                   m_routes.end());
    m_routes.append(std::move(contribution));
}

QList<DestinationContribution> AreaRegistry::destinations(bool desktop) const
{
    QList<DestinationContribution> shown;
    for (const DestinationContribution &d : m_destinations) {
        if (desktop ? d.desktop : d.handset)
            shown.append(d);
    }
    return ordered(shown);
}

QList<PaletteActionContribution> AreaRegistry::paletteActions(PaletteActionGroup group) const
{
    QList<PaletteActionContribution> found;
    for (const PaletteActionContribution &a : m_actions) {
        if (a.group == group)
            found.append(a);
    }
    return ordered(found);
}

QList<PaletteSearchContribution> AreaRegistry::searchProviders() const
{
    return ordered(m_searches);
}

QList<CreateEntryContribution> AreaRegistry::createEntries() const
{
    return ordered(m_createEntries);
}

QList<MoreRowContribution> AreaRegistry::moreRows(MoreGroup group) const
{
    QList<MoreRowContribution> found;
    for (const MoreRowContribution &r : m_moreRows) {
        if (r.group == group)
            found.append(r);
    }
    return ordered(found);
}

// Null for a kind without a route. The pointer refers to an element of m_routes, so a later
// addRoute() can leave it dangling; use it at once or look it up again.
const RouteContribution *AreaRegistry::route(AppRouteKind kind) const
{
    for (const RouteContribution &r : m_routes) {
        if (r.kind == kind)
            return &r;
    }
    return nullptr;
}

} // namespace torvana
