/*
 * Fetches a company's own unit names, caches them for a short time and holds the rules for
 * folding, sorting and matching them. The cache is a child object of the controller, and each
 * access through cacheOf drops names read in another session. A load answers from a fresh entry or
 * asks the service and stores the sorted names. An invalidation removes entries first and calls
 * the listeners afterwards, so a load started from a callback does not find the dropped names.
 */
#include "documents/custom_units.h"

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/company_catalogue_api.h"
#include "core/json_readers.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>

#include <algorithm>

namespace torvana {

namespace {

constexpr qint64 kFreshSeconds = 120;

struct CacheEntry
{
    QStringList names;
    QDateTime loadedAt;

    // An age of 119 whole seconds still counts as fresh, 120 does not.
    bool fresh() const { return loadedAt.secsTo(Clock::now()) < kFreshSeconds; }
};

// Lives as a child of its controller: it goes with the controller and never keeps it. Its names
// belong to the session that read them; the next session reads its own.
class CustomUnitCache : public QObject
{
public:
    explicit CustomUnitCache(QObject *parent) : QObject(parent)
    {
        // cacheOf finds the cache by this name, so both strings must stay the same.
        setObjectName(QStringLiteral("custom-unit-cache"));
    }

    int sessionGeneration = -1;
    QHash<qint64, CacheEntry> entries;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
};

CustomUnitCache *cacheOf(AppController &controller, bool create)
{
    auto *cache = controller.findChild<CustomUnitCache *>(QStringLiteral("custom-unit-cache"),
                                                          Qt::FindDirectChildrenOnly);
    if (!cache && create)
        cache = new CustomUnitCache(&controller);
    // A new session empties the entries but keeps the listeners, so living receivers are still
    // called after it.
    if (cache && cache->sessionGeneration != controller.sessionGeneration()) {
        cache->entries.clear();
        cache->sessionGeneration = controller.sessionGeneration();
    }
    return cache;
}

// Lower-casing first means only the small umlauts need replacing: "Ärmel" becomes "armel" and
// sorts between "Arm" and "Art".
QString comparable(const QString &name)
{
    QString text = name.trimmed().toLower();
    text.replace(QChar(0xE4), QLatin1Char('a'));
    text.replace(QChar(0xF6), QLatin1Char('o'));
    text.replace(QChar(0xFC), QLatin1Char('u'));
    text.replace(QChar(0xDF), QStringLiteral("ss"));
    return text;
}

} // namespace

QCoro::Task<QList<QJsonObject>> fetchCompanyCustomUnits(AppController &controller, qint64 companyId)
{
    if (companyId < 1)
        co_return QList<QJsonObject>();
    const QJsonValue answer = co_await fetchCustomUnitPage(controller, companyId);
    QList<QJsonObject> units;
    for (const QJsonObject &unit : pageContent(answer)) {
        if (!asString(unit.value(QStringLiteral("name"))).trimmed().isEmpty())
            units.append(unit);
    }
    co_return units;
}

QCoro::Task<QStringList> loadCompanyCustomUnitNames(AppController &controller)
{
    const std::optional<qint64> selected = controller.selectedCompanyId();
    if (!selected || *selected <= 0)
        co_return QStringList();
    const qint64 companyId = *selected;
    // Noted before the wait, because the session may change until the answer arrives.
    const int session = controller.sessionGeneration();
    QPointer<AppController> guard(&controller);
    CustomUnitCache *cache = cacheOf(controller, true);
    const std::optional<CacheEntry> known =
        cache->entries.contains(companyId) ? std::optional(cache->entries.value(companyId)) : std::nullopt;
    if (known && known->fresh())
        co_return known->names;

    QList<QJsonObject> units;
    try {
        units = co_await fetchCompanyCustomUnits(controller, companyId);
    } catch (...) {
        // Stale names serve better than none; the stale entry stays for the next try.
        co_return known ? known->names : QStringList();
    }
    QStringList names;
    for (const QJsonObject &unit : units)
        names.append(asString(unit.value(QStringLiteral("name"))).trimmed());
    names = sortCustomUnitNames(names);
    // Stores the names only if the controller still lives in the same session. The cache is looked
    // up anew rather than through the pointer from before the wait. The caller gets the names
    // either way.
    if (guard && guard->sessionGeneration() == session) {
        CacheEntry entry;
        entry.names = names;
        entry.loadedAt = Clock::now();
        cacheOf(*guard, true)->entries.insert(companyId, entry);
    }
    co_return names;
}

void invalidateCompanyCustomUnits(AppController &controller, std::optional<qint64> companyId)
{
    // Listeners live in the cache, so without one there is nothing to forget and nobody to call.
    CustomUnitCache *cache = cacheOf(controller, false);
    if (!cache)
        return;
    if (companyId)
        cache->entries.remove(*companyId);
    else
        cache->entries.clear();
    cache->listeners.removeIf([](const auto &listener) { return listener.first.isNull(); });
    // A copy: a callback may subscribe again or end its receiver.
    const auto listeners = cache->listeners;
    for (const auto &[receiver, callback] : listeners) {
        // Checked again here, since an earlier callback may have deleted this receiver.
        if (receiver)
            callback();
    }
}

void onCompanyCustomUnitsInvalidated(AppController &controller, QObject *receiver,
                                     std::function<void()> callback)
{
    // Creates the cache if needed, so a receiver can register before the first load. Registering
    // twice means two calls.
    cacheOf(controller, true)->listeners.append({QPointer<QObject>(receiver), std::move(callback)});
}

int compareCustomUnitNames(const QString &a, const QString &b)
{
    // Code-unit order of the folded forms, not the locale's.
    return QString::compare(comparable(a), comparable(b), Qt::CaseSensitive);
}

QStringList sortCustomUnitNames(const QStringList &names)
{
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return compareCustomUnitNames(a, b) < 0; });
    return sorted;
}

QString normalizeInvoiceUnitName(const QString &name)
{
    return name.simplified().toLower();
}

bool isStandardInvoiceUnitName(const QString &name)
{
    const QString normalized = normalizeInvoiceUnitName(name);
    if (normalized.isEmpty())
        return false;
    // Entries must be in normalized form to match. Umlauts are not folded here, hence both
    // "stueck" and "stück": " STÜCK " matches, "Stuck" does not.
    static const QStringList standard = {QStringLiteral("stueck"),  QStringLiteral("stunde"),
                                         QStringLiteral("einheit"), QStringLiteral("pauschal"),
                                         QStringLiteral("stück"),   QStringLiteral("freitext")};
    return standard.contains(normalized);
}

} // namespace torvana
