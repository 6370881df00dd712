/*
 * Keeps drafts as texts in the preferences, under keys joined from a hash of the user, the company
 * id and the kind. Without a usable user and a positive company id there is no key, so nothing is
 * stored or found. The controller overloads only look up the preferences, user and company and
 * hand over to the overloads that do the work. Those also retire the older per-kind keys: read may
 * first move such a draft to its new key, write and clear just remove it.
 */
#include "core/app_draft_store.h"

#include "core/app_controller.h"
#include "core/json_readers.h"
#include "core/preferences.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace torvana {

namespace {

const QString kDraftPrefix = QStringLiteral("torvana.draft.v2.");

// Missing and whitespace-only texts count alike, so a blank draft under the new key does not stop
// read from taking over a legacy one.
bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// The company a legacy draft was written for; 0 when it names none or does not parse.
qint64 legacyDraftCompanyId(const QString &text)
{
    // Text that does not parse gives an empty object, so both lookups below find nothing instead
    // of failing.
    const QJsonObject draft = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonValue selected = draft.value(QLatin1String("selectedCompanyId"));
    // The top-level selection wins: with selectedCompanyId 7 and a form for company 9 the draft
    // counts as written for 7.
    if (!isAbsent(selected))
        return asInt(selected);
    return asInt(asMap(draft.value(QLatin1String("form"))).value(QLatin1String("companyId")));
}

} // namespace

QString key(AppDraftKind kind)
{
    switch (kind) {
    case AppDraftKind::invoice:
        return QStringLiteral("invoice");
    case AppDraftKind::offer:
        return QStringLiteral("offer");
    case AppDraftKind::customer:
        return QStringLiteral("customer");
    }
    return {};
}

QString AppDraftStore::legacyKey(AppDraftKind kind)
{
    // An invoice gives "moravel.invoice.new.draft". The key names neither user nor company, which
    // is why read has to look for the company inside the draft.
    return QStringLiteral("moravel.%1.new.draft").arg(key(kind));
}

std::optional<QString> AppDraftStore::userScope(const QJsonObject &user)
{
    QJsonValue id = user.value(QLatin1String("id"));
    if (isAbsent(id))
        id = user.value(QLatin1String("userId"));
    QString scope;
    const QString idText = asString(id).trimmed();
    if (!idText.isEmpty()) {
        // The "id:" and "email:" marks keep an id apart from an equal e-mail text. Changing them,
        // the trimming or the digest length changes the scope, and drafts already stored are no
        // longer found.
        scope = QStringLiteral("id:") + idText;
    } else {
        const QString email = asString(user.value(QLatin1String("email"))).trimmed().toLower();
        if (email.isEmpty())
            return std::nullopt;
        scope = QStringLiteral("email:") + email;
    }
    const QByteArray digest = QCryptographicHash::hash(scope.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest.left(24));
}

std::optional<QString> AppDraftStore::keyFor(const std::optional<QJsonObject> &user,
                                             std::optional<qint64> companyId, AppDraftKind kind)
{
    // Refusing 0 here also means that the 0 of legacyDraftCompanyId can never equal the company in
    // read.
    if (!user || !companyId || *companyId <= 0)
        return std::nullopt;
    const std::optional<QString> scope = userScope(*user);
    if (!scope)
        return std::nullopt;
    // An offer for company 12 gets "torvana.draft.v2.", the 24 digits, then ".12.offer".
    // clearForUser matches everything up to the dot after the digits, so the scope must stay
    // directly behind the prefix.
    return kDraftPrefix + *scope + QLatin1Char('.') + QString::number(*companyId) + QLatin1Char('.') +
           key(kind);
}

std::optional<QString> AppDraftStore::keyFor(const AppController &controller, AppDraftKind kind)
{
    return keyFor(controller.user(), controller.selectedCompanyId(), kind);
}

QCoro::Task<std::optional<QString>> AppDraftStore::read(Preferences &preferences,
                                                        std::optional<QJsonObject> user,
                                                        std::optional<qint64> companyId, AppDraftKind kind)
{
    const std::optional<QString> draftKey = keyFor(user, companyId, kind);
    // Leaves before the legacy key is touched, so an old draft outlasts a read without user or
    // company.
    if (!draftKey)
        co_return std::nullopt;
    const QString legacy = legacyKey(kind);

    const std::optional<QString> current = preferences.text(*draftKey);
    if (!isBlank(current)) {
        preferences.remove(legacy);
        co_return current;
    }

    // A draft under the older key belongs to whoever reads it first, but only
    // into the company it was written for.
    const std::optional<QString> legacyText = preferences.text(legacy);
    // The company id is set here, since keyFor gave a key.
    if (!isBlank(legacyText) && legacyDraftCompanyId(*legacyText) == *companyId) {
        // Stored first and removed second, so that an exception from setText leaves the old draft
        // in place.
        preferences.setText(*draftKey, *legacyText);
        preferences.remove(legacy);
        co_return legacyText;
    }
    // A legacy draft that is blank or names another company or none is dropped here, not kept for
    // a later read.
    preferences.remove(legacy);
    co_return std::nullopt;
}

QCoro::Task<void> AppDraftStore::write(Preferences &preferences, std::optional<QJsonObject> user,
                                       std::optional<qint64> companyId, AppDraftKind kind, QString text)
{
    // Goes even when there is no new key; the text is then not stored anywhere.
    preferences.remove(legacyKey(kind));
    if (const std::optional<QString> draftKey = keyFor(user, companyId, kind))
        preferences.setText(*draftKey, text);
    co_return;
}

QCoro::Task<void> AppDraftStore::clear(Preferences &preferences, std::optional<QJsonObject> user,
                                       std::optional<qint64> companyId, AppDraftKind kind)
{
    preferences.remove(legacyKey(kind));
    if (const std::optional<QString> draftKey = keyFor(user, companyId, kind))
        preferences.remove(*draftKey);
    co_return;
}

QCoro::Task<std::optional<QString>> AppDraftStore::read(const AppController &controller, AppDraftKind kind)
{
    // Not a coroutine itself: user and company are taken from the controller at the call, and a
    // later change of the selection does not redirect the read.
    return read(controller.preferences(), controller.user(), controller.selectedCompanyId(), kind);
}

QCoro::Task<void> AppDraftStore::write(const AppController &controller, AppDraftKind kind, QString text)
{
    return write(controller.preferences(), controller.user(), controller.selectedCompanyId(), kind,
                 std::move(text));
}

QCoro::Task<void> AppDraftStore::clear(const AppController &controller, AppDraftKind kind)
{
    return clear(controller.preferences(), controller.user(), controller.selectedCompanyId(), kind);
}

QCoro::Task<void> AppDraftStore::clearForUser(Preferences &preferences, QJsonObject user)
{
    // Comes before the scope check because these keys belong to no particular user; they go even
    // when the user has neither id nor e-mail.
    for (const AppDraftKind kind : {AppDraftKind::invoice, AppDraftKind::offer, AppDraftKind::customer})
        preferences.remove(legacyKey(kind));
    const std::optional<QString> scope = userScope(user);
    if (!scope)
        co_return;
    const QString prefix = kDraftPrefix + *scope + QLatin1Char('.');
    for (const QString &stored : preferences.keys()) {
        if (stored.startsWith(prefix))
            preferences.remove(stored);
    }
}

} // namespace torvana
