#pragma once

#include "core/app_controller.h"
#include "support/fake_stores.h"
#include "support/stand_in_service.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace torvana::test {

// A controller on in-memory stores, talking to a stand-in service that answers
// every core-data route with an empty page until a test says otherwise.
struct ControllerRig
{
    ControllerRig();
    ~ControllerRig();

    // The companies of the account, as a paged answer.
    void serveCompanies(const QJsonArray &companies);
    // The first page of a document list of the given company.
    void serveDocuments(const QString &path, const QJsonValue &answer);

    // Signs in with a token and the user, waiting for the first core load.
    void signIn(const QJsonObject &user = defaultUser());

    // A stored session record in secure storage, as a previous run left it.
    void storeSession(const QJsonObject &record);
    std::optional<QJsonObject> storedSession() const;

    int count(const QString &method, const QString &path) const { return service.count(method, path); }

    static QJsonObject defaultUser();

    StandInService service;
    std::shared_ptr<FakeSecureStorage> secure = std::make_shared<FakeSecureStorage>();
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    // Declared last so that it goes first, while the service still answers.
    std::unique_ptr<AppController> controller;
};

QJsonObject company(qint64 id, const QString &name = QString());
// `count` documents with the ids first, first + 1, ...
QJsonArray documents(int count, qint64 first = 1);
// A Spring-style page: the items under "content" and the total under "totalElements".
QJsonObject page(const QJsonArray &items, std::optional<qint64> total = std::nullopt);

} // namespace torvana::test
