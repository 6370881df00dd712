#include "demo/demo_list_query.h"
#include "demo/demo_pdf.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

namespace torvana::demo {

namespace {

// A notice is visible to members of its company only.
std::optional<QJsonObject> pathNotice(DemoStore &store, const DemoRequest &request,
                                      std::optional<DemoAnswer> &refusal)
{
    const qint64 id = request.idParam();
    if (!store.dunningNotices.contains(id)) {
        refusal = DemoAnswer::notFound(QStringLiteral("Die Mahnung wurde nicht gefunden."));
        return std::nullopt;
    }
    const QJsonObject notice = store.dunningNotices.value(id);
    if (!store.hasCompanyAccess(request.userId, notice.value(QStringLiteral("companyId")).toInteger())) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return notice;
}

// The notices of one customer ("customerId") or of one company ("companyId"), newest first.
DemoAnswer listNotices(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    std::optional<DemoListQuery> query = DemoListQuery::read(request, {QStringLiteral("noticeDate")},
                                                             QStringLiteral("noticeDate,desc"), refusal);
    if (!query)
        return *refusal;
    QList<QJsonObject> notices;
    const QString customerText = request.queryValue(QStringLiteral("customerId"));
    if (!customerText.isEmpty()) {
        bool ok = false;
        const qint64 customerId = customerText.toLongLong(&ok);
        if (!ok)
            return DemoAnswer::validation(
                {{QStringLiteral("customerId"), QStringLiteral("Ungültige Kunden-ID.")}});
        if (!store.customers.contains(customerId))
            return DemoAnswer::notFound(QStringLiteral("Der Kunde wurde nicht gefunden."));
        const qint64 companyId =
            store.customers.value(customerId).value(QStringLiteral("companyId")).toInteger();
        if (!store.hasCompanyAccess(request.userId, companyId))
            return DemoAnswer::forbidden();
        for (const QJsonObject &notice : store.dunningNotices.ofCompany(companyId)) {
            if (notice.value(QStringLiteral("customerId")).toInteger() == customerId)
                notices.append(notice);
        }
    } else {
        const std::optional<qint64> companyId = DemoListQuery::readCompany(request, store, refusal);
        if (!companyId)
            return *refusal;
        notices = store.dunningNotices.ofCompany(*companyId);
    }
    query->sort(notices);
    return DemoAnswer::json(query->pageOf(notices));
}

DemoAnswer noticePdf(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> notice = pathNotice(store, request, refusal);
    if (!notice)
        return *refusal;
    DemoAnswer answer;
    answer.body =
        demoPdf({QStringLiteral("Torvana Demo"),
                 QStringLiteral("Mahnung zu ") + notice->value(QStringLiteral("invoiceNumber")).toString(),
                 notice->value(QStringLiteral("customerName")).toString()});
    answer.contentType = "application/pdf";
    return answer;
}

} // namespace

void registerDunningRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    using Access = DemoService::Access;
    service.route(QStringLiteral("GET"), QStringLiteral("/api/dunning/notices"), Access::signedIn,
                  [&store](const DemoRequest &request) { return listNotices(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/dunning/notices/:id/pdf"), Access::signedIn,
                  [&store](const DemoRequest &request) { return noticePdf(store, request); });
}

} // namespace torvana::demo
