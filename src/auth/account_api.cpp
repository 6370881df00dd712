/*
 * Builds the account's requests and sends them through the AppController: the functions put
 * together a method, a path and, where needed, a JSON body or a query. Calls that answer an object
 * go through requestMap, other reads come back as a JSON value or raw bytes, and calls without a
 * result await the request and drop its answer. The company-access functions hand over to the
 * company area instead. Nothing is stored here, but the controller is held by reference and must
 * outlive the running task.
 */
#include "auth/account_api.h"

#include "company/company_api.h"
#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/json_readers.h"

#include <QJsonArray>

namespace torvana {

namespace {

const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kPut = QStringLiteral("PUT");
const QString kDelete = QStringLiteral("DELETE");

const QString kSecurityPath = QStringLiteral("/api/auth/security");
const QString kPasskeysPath = QStringLiteral("/api/auth/security/passkeys");
const QString kAuthenticatorPath = QStringLiteral("/api/auth/security/authenticator");

// Null keeps the key in the body, whereas QJsonObject::insert would remove a key given an
// undefined value. A present but empty text stays a string, so "" and no text reach the service
// differently.
QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Without an id the parameter is left out altogether rather than sent empty.
QueryMap companyQuery(const std::optional<qint64> &companyId)
{
    QueryMap query;
    if (companyId)
        query.insert(QStringLiteral("companyId"), QString::number(*companyId));
    return query;
}

// Method, path and options are taken by value so that they live in the coroutine's frame. Most
// callers are plain functions that return at once, and references to their temporary strings would
// dangle after the first suspension.
QCoro::Task<QJsonObject> requestMap(AppController &controller, QString method, QString path,
                                    RequestOptions options = {})
{
    const QJsonValue answer =
        co_await controller.request(std::move(method), std::move(path), std::move(options));
    co_return asMap(answer);
}

} // namespace

QCoro::Task<QJsonObject> saveProfile(AppController &controller, QJsonObject body)
{
    // The task of requestMap is returned as it is, without a coroutine of its own around it; the
    // body goes out unchanged.
    return requestMap(controller, kPut, currentUserPath() + QStringLiteral("/profile"),
                      RequestOptions().withBody(body));
}

QCoro::Task<void> changePassword(AppController &controller, std::optional<QString> currentPassword,
                                 QString newPassword)
{
    QJsonObject body;
    body.insert(QStringLiteral("currentPassword"), textOrNull(currentPassword));
    body.insert(QStringLiteral("newPassword"), newPassword);
    const RequestOptions options = RequestOptions().withBody(body);
    // Awaited only for completion: the answer is dropped, while an exception from the request
    // passes on to whoever awaits this task.
    co_await controller.request(kPost, currentUserPath() + QStringLiteral("/password"), options);
}

QCoro::Task<QJsonObject> fetchSecuritySummary(AppController &controller)
{
    return requestMap(controller, kGet, kSecurityPath);
}

QCoro::Task<QJsonValue> fetchLoginHistory(AppController &controller)
{
    return controller.request(kGet, QStringLiteral("/api/auth/login-history"));
}

QCoro::Task<QJsonValue> fetchPasskeys(AppController &controller)
{
    return controller.request(kGet, kPasskeysPath);
}

QCoro::Task<void> removePasskey(AppController &controller, qint64 passkeyId)
{
    // Passkey 42, for example, is deleted under the path /api/auth/security/passkeys/42.
    co_await controller.request(kDelete, kPasskeysPath + QLatin1Char('/') + QString::number(passkeyId));
}

QCoro::Task<QJsonObject> startAuthenticatorSetup(AppController &controller)
{
    return requestMap(controller, kPost, kAuthenticatorPath + QStringLiteral("/setup"));
}

QCoro::Task<QJsonObject> confirmAuthenticator(AppController &controller, QString code)
{
    QJsonObject body;
    body.insert(QStringLiteral("code"), code);
    return requestMap(controller, kPost, kAuthenticatorPath + QStringLiteral("/confirm"),
                      RequestOptions().withBody(body));
}

QCoro::Task<QJsonObject> disableAuthenticator(AppController &controller,
                                              std::optional<QString> currentPassword,
                                              std::optional<QString> code)
{
    // Both keys are in the body in every case, with null for the one the caller does not have. The
    // body travels on a DELETE request.
    QJsonObject body;
    body.insert(QStringLiteral("currentPassword"), textOrNull(currentPassword));
    body.insert(QStringLiteral("code"), textOrNull(code));
    return requestMap(controller, kDelete, kAuthenticatorPath, RequestOptions().withBody(body));
}

QCoro::Task<QJsonObject> fetchDeletionImpact(AppController &controller)
{
    return requestMap(controller, kGet, currentUserPath() + QStringLiteral("/deletion-impact"));
}

QCoro::Task<void> deleteAccount(AppController &controller, QString email, QString confirmationText,
                                QString currentPassword)
{
    // The three texts go out exactly as passed; the comparison of typed input is made by
    // deletionInputProblems.
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("confirmationText"), confirmationText);
    body.insert(QStringLiteral("currentPassword"), currentPassword);
    const RequestOptions options = RequestOptions().withBody(body);
    co_await controller.request(kDelete, currentUserPath(), options);
}

// The company area owns the access calls; an ownership transfer uses them as they are.
QCoro::Task<QJsonValue> fetchCompanyAccess(AppController &controller, qint64 companyId)
{
    const QList<QJsonObject> entries = co_await fetchCompanyAccesses(controller, companyId);
    // The entries are packed in the order they came. A company without entries gives an empty
    // array, not null.
    QJsonArray list;
    for (const QJsonObject &entry : entries)
        list.append(entry);
    co_return list;
}

QCoro::Task<void> grantCompanyAccess(AppController &controller, qint64 companyId, QString email, QString role)
{
    // Both texts are this coroutine's own copies, so they can be moved on.
    co_await saveCompanyAccess(controller, companyId, std::move(email), std::move(role));
}

QCoro::Task<void> revokeCompanyAccess(AppController &controller, qint64 companyId, qint64 userId)
{
    co_await removeCompanyAccess(controller, companyId, userId);
}

QCoro::Task<QByteArray> exportInvoiceYear(AppController &controller, int year,
                                          std::optional<qint64> companyId)
{
    // Company 7 and year 2024 give companyId=7 and year=2024; without a company only the year is
    // sent.
    QueryMap query = companyQuery(companyId);
    query.insert(QStringLiteral("year"), QString::number(year));
    return controller.requestBytes(kGet, QStringLiteral("/api/invoices/export/year"),
                                   RequestOptions().withQuery(query));
}

QCoro::Task<QByteArray> exportCustomerContacts(AppController &controller, std::optional<qint64> companyId)
{
    return controller.requestBytes(kGet, QStringLiteral("/api/customers/export/vcf"),
                                   RequestOptions().withQuery(companyQuery(companyId)));
}

} // namespace torvana
