/*
 * Answers a signed-in user's requests about their own account (profile, password, authenticator,
 * passkeys, deletion) and exports data of the companies they belong to. Registration binds each
 * path to a plain function of store and request, which finds the caller by request.userId and
 * works on the store's own user record through a pointer or reference, so assigning a field is
 * what changes the account. Handlers that take a body check it before they change anything, and
 * refusals travel back as a DemoAnswer just like results. Switching the authenticator on takes two
 * calls, setup and then confirm, linked by the pending secret kept on the user.
 */
#include "demo/demo_document_pdf.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"
#include "demo/demo_zip.h"

#include <QDate>
#include <QJsonArray>
#include <QSet>
#include <QUrl>

namespace torvana::demo {

namespace {

using Access = DemoService::Access;

// deleteAccount compares against this text, and its error message spells the same words out again,
// so the two have to change together.
const QString kConfirmationText = QStringLiteral("ACCOUNT LÖSCHEN");

// A missing key and a value that is not a string both come back as an empty string, so callers
// need no separate type check. A number is not converted: 5 reads as empty, not as "5".
QString textField(const QJsonObject &body, const QString &key)
{
    return body.value(key).isString() ? body.value(key).toString() : QString();
}

// Shared by the security route and by the confirm and disable handlers, so a client gets the new
// state in the same shape right after a change. A setup that is still pending is not reported, and
// twoFactor stays false until it is confirmed.
QJsonObject securitySummary(const DemoUser &user)
{
    QJsonArray history;
    // At most the first ten entries in stored order; mid() simply returns fewer when the list is
    // shorter. The login-history route returns the whole list.
    for (const QJsonObject &entry : user.loginHistory.mid(0, 10))
        history.append(entry);
    return QJsonObject{{QStringLiteral("passwordSet"), !user.passwordHash.isEmpty()},
                       {QStringLiteral("passwordChangeAvailable"), true},
                       {QStringLiteral("authenticatorEnabled"), user.twoFactor},
                       {QStringLiteral("authenticatorAvailable"), true},
                       {QStringLiteral("passkeyAvailable"), true},
                       {QStringLiteral("loginHistory"), history}};
}

// Replaces all five name fields at once: a key left out of the body reads as empty and clears the
// stored value. Errors are collected per field, so one answer can report several, and nothing is
// assigned until the map is known to be empty.
DemoAnswer saveProfile(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    DemoUser &user = *store.user(request.userId);
    const QString salutation = textField(*body, QStringLiteral("salutation")).trimmed();
    const QString titleBefore = textField(*body, QStringLiteral("titleBefore")).trimmed();
    const QString firstName = textField(*body, QStringLiteral("firstName")).trimmed();
    const QString lastName = textField(*body, QStringLiteral("lastName")).trimmed();
    const QString titleAfter = textField(*body, QStringLiteral("titleAfter")).trimmed();
    QMap<QString, QString> fields;
    // An empty salutation is allowed and means none is set. The comparison is case-sensitive, so
    // "Herr" is refused.
    if (!salutation.isEmpty() && salutation != QLatin1String("HERR") && salutation != QLatin1String("FRAU"))
        fields.insert(QStringLiteral("salutation"), QStringLiteral("Diese Anrede gibt es nicht."));
    // Lengths are measured after trimming, in UTF-16 units, and the limit itself still passes: 40
    // characters are accepted, 41 are not.
    if (titleBefore.size() > 40)
        fields.insert(QStringLiteral("titleBefore"), QStringLiteral("Maximal 40 Zeichen."));
    if (firstName.size() > 80)
        fields.insert(QStringLiteral("firstName"), QStringLiteral("Maximal 80 Zeichen."));
    if (lastName.size() > 100)
        fields.insert(QStringLiteral("lastName"), QStringLiteral("Maximal 100 Zeichen."));
    if (titleAfter.size() > 40)
        fields.insert(QStringLiteral("titleAfter"), QStringLiteral("Maximal 40 Zeichen."));
    if (!fields.isEmpty())
        return DemoAnswer::validation(fields);
    user.salutation = salutation;
    user.titleBefore = titleBefore;
    user.firstName = firstName;
    user.lastName = lastName;
    user.titleAfter = titleAfter;
    // The shown name follows the names once there are any.
    QStringList parts;
    // Empty parts are skipped so that join() leaves no double or leading spaces: "Dr.", no first
    // name and "Muster" give "Dr. Muster". The salutation is not part of the shown name.
    for (const QString &part : {titleBefore, firstName, lastName, titleAfter}) {
        if (!part.isEmpty())
            parts << part;
    }
    // With all four parts empty the previous displayName stays, so clearing the names does not
    // leave the account without a shown name.
    if (!parts.isEmpty())
        user.displayName = parts.join(QLatin1Char(' '));
    return DemoAnswer::json(user.toJson());
}

DemoAnswer changePassword(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    DemoUser &user = *store.user(request.userId);
    // Passwords are taken as typed, without the trimming used for the profile fields, because
    // spaces may belong to them.
    const QString current = textField(*body, QStringLiteral("currentPassword"));
    const QString next = textField(*body, QStringLiteral("newPassword"));
    // An account without a password hash has nothing to compare with, so it may set its first
    // password without giving a current one.
    if (!user.passwordHash.isEmpty() && !store.checkPassword(user, current))
        return DemoAnswer::error(400, QStringLiteral("Das aktuelle Passwort ist nicht korrekt."),
                                 QStringLiteral("INVALID_PASSWORD"),
                                 {{QStringLiteral("currentPassword"),
                                   QStringLiteral("Das aktuelle Passwort ist nicht korrekt.")}});
    // Checked after the current password, so a request wrong in both respects reports only the
    // current one. Exactly 8 characters pass.
    if (next.size() < 8)
        return DemoAnswer::validation(
            {{QStringLiteral("newPassword"),
              QStringLiteral("Das Passwort muss mindestens 8 Zeichen lang sein.")}});
    store.setPassword(user, next);
    return DemoAnswer::noContent();
}

// A base32 secret as authenticator apps take it.
QString newSecret()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString secret;
    // Each token character picks one letter of the alphabet. The cast to uchar matters where char
    // is signed, since a negative remainder would index before the array, and % 32 keeps the index
    // off the terminating zero. For example '0' is 48, 48 % 32 is 16, which gives 'Q'.
    for (const char byte : DemoStore::randomToken(16).toLatin1())
        secret.append(QLatin1Char(alphabet[uchar(byte) % 32]));
    return secret.left(32);
}

// First half of the setup: stores a fresh secret as pending and returns it in three forms, plain,
// grouped for typing and as a URI. Two-factor login is not switched on here; confirmAuthenticator
// does that. Calling this again before confirming replaces the earlier pending secret.
DemoAnswer setupAuthenticator(DemoStore &store, const DemoRequest &request)
{
    DemoUser &user = *store.user(request.userId);
    if (user.twoFactor)
        return DemoAnswer::refused(QStringLiteral("Der Authenticator ist bereits aktiv."),
                                   QStringLiteral("AUTHENTICATOR_ALREADY_ACTIVE"));
    user.pendingAuthenticatorSecret = newSecret();
    QString formatted;
    // Groups of four with a space between them, none at the start or end. mid() returns what is
    // left for the last group, so ten characters would split into 4, 4 and 2.
    for (int i = 0; i < user.pendingAuthenticatorSecret.size(); i += 4) {
        if (!formatted.isEmpty())
            formatted.append(QLatin1Char(' '));
        formatted.append(user.pendingAuthenticatorSecret.mid(i, 4));
    }
    // Both values go into one arg() call, which fills the placeholders in a single pass. With
    // chained calls a percent-encoded address could be mistaken for a placeholder: "a+b" becomes
    // "a%2Bb", and its "%2" would be replaced by the secret.
    const QString uri =
        QStringLiteral("otpauth://totp/Torvana:%1?secret=%2&issuer=Torvana")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(user.email)), user.pendingAuthenticatorSecret);
    return DemoAnswer::json(QJsonObject{{QStringLiteral("secret"), user.pendingAuthenticatorSecret},
                                        {QStringLiteral("formattedSecret"), formatted},
                                        {QStringLiteral("provisioningUri"), uri}});
}

// Second half of the setup. A wrong code leaves the pending secret in place, so the user can try
// again without starting over. Success clears it, and a repeated confirm then gets NO_SETUP.
DemoAnswer confirmAuthenticator(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    DemoUser &user = *store.user(request.userId);
    if (user.pendingAuthenticatorSecret.isEmpty())
        return DemoAnswer::error(400, QStringLiteral("Es läuft keine Einrichtung. Bitte beginne erneut."),
                                 QStringLiteral("NO_SETUP"));
    // The demo's authenticator always shows the one demo code.
    if (textField(*body, QStringLiteral("code")) != store.twoFactorCode())
        return DemoAnswer::error(400, QStringLiteral("Der Code ist nicht korrekt."),
                                 QStringLiteral("INVALID_CODE"),
                                 {{QStringLiteral("code"), QStringLiteral("Der Code ist nicht korrekt.")}});
    user.pendingAuthenticatorSecret.clear();
    user.twoFactor = true;
    return DemoAnswer::json(securitySummary(user));
}

// Either proof is enough, the current password or a code; both are evaluated and the request fails
// only if neither holds.
DemoAnswer disableAuthenticator(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    DemoUser &user = *store.user(request.userId);
    const QString password = textField(*body, QStringLiteral("currentPassword"));
    const QString code = textField(*body, QStringLiteral("code"));
    // An empty value never counts as proof, so a field left out of the body cannot match by being
    // empty.
    const bool passwordOk = !password.isEmpty() && store.checkPassword(user, password);
    const bool codeOk = !code.isEmpty() && code == store.twoFactorCode();
    if (!passwordOk && !codeOk)
        return DemoAnswer::error(400, QStringLiteral("Passwort oder Code ist nicht korrekt."),
                                 QStringLiteral("INVALID_CONFIRMATION"));
    user.twoFactor = false;
    return DemoAnswer::json(securitySummary(user));
}

DemoAnswer removePasskey(DemoStore &store, const DemoRequest &request)
{
    DemoUser &user = *store.user(request.userId);
    const qint64 id = request.idParam();
    // The size before and after removal tells whether the id existed, which decides between
    // notFound and noContent. Only the caller's own list is searched, so an id belonging to
    // another user is answered as not found.
    const qsizetype before = user.passkeys.size();
    user.passkeys.removeIf(
        [id](const QJsonObject &passkey) { return passkey.value(QStringLiteral("id")).toInteger() == id; });
    if (user.passkeys.size() == before)
        return DemoAnswer::notFound(QStringLiteral("Diesen Passkey gibt es nicht."));
    return DemoAnswer::noContent();
}

// Works out what deleting the account would do to each of the user's companies, without changing
// anything. A user who is a plain member of A, the sole user of owned B, and owner of C with two
// users gets REMOVE_ACCESS, DELETE_COMPANY and TRANSFER_OWNERSHIP_REQUIRED, each counter at 1, and
// deletionAllowed false because of C.
QJsonObject deletionImpact(DemoStore &store, const DemoUser &user)
{
    QJsonArray companies;
    int deleted = 0;
    int memberships = 0;
    int transfers = 0;
    for (const qint64 companyId : user.companyIds) {
        QString action;
        // Ownership is tested first, because the number of users matters only for a company the
        // user owns.
        if (!user.ownedCompanyIds.contains(companyId)) {
            action = QStringLiteral("REMOVE_ACCESS");
            ++memberships;
        } else if (store.usersOfCompany(companyId).size() > 1) {
            action = QStringLiteral("TRANSFER_OWNERSHIP_REQUIRED");
            ++transfers;
        } else {
            action = QStringLiteral("DELETE_COMPANY");
            ++deleted;
        }
        companies.append(QJsonObject{
            {QStringLiteral("companyId"), companyId},
            {QStringLiteral("companyName"), store.companies.value(companyId).value(QStringLiteral("name"))},
            {QStringLiteral("action"), action}});
    }
    return QJsonObject{{QStringLiteral("companies"), companies},
                       {QStringLiteral("companiesDeleted"), deleted},
                       {QStringLiteral("membershipsRemoved"), memberships},
                       {QStringLiteral("ownershipTransfersRequired"), transfers},
                       {QStringLiteral("deletionAllowed"), transfers == 0},
                       {QStringLiteral("passwordReauthenticationAvailable"), !user.passwordHash.isEmpty()}};
}

// The checks run from cheap to final: body, typed confirmation, password, then ownership. Nothing
// is removed until all have passed, so a refused request leaves account and companies as they
// were.
DemoAnswer deleteAccount(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    DemoUser &user = *store.user(request.userId);
    QMap<QString, QString> fields;
    // The address may differ in case and surrounding spaces. The confirmation text below may have
    // surrounding spaces too, but its case must match exactly.
    if (textField(*body, QStringLiteral("email")).trimmed().compare(user.email, Qt::CaseInsensitive) != 0)
        fields.insert(QStringLiteral("email"), QStringLiteral("Die E-Mail-Adresse passt nicht zum Konto."));
    if (textField(*body, QStringLiteral("confirmationText")).trimmed() != kConfirmationText)
        fields.insert(QStringLiteral("confirmationText"),
                      QStringLiteral("Bitte exakt ACCOUNT LÖSCHEN eingeben."));
    if (!fields.isEmpty())
        return DemoAnswer::validation(fields);
    if (!store.checkPassword(user, textField(*body, QStringLiteral("currentPassword"))))
        return DemoAnswer::error(400, QStringLiteral("Das aktuelle Passwort ist nicht korrekt."),
                                 QStringLiteral("INVALID_PASSWORD"));
    // Uses the same calculation as the deletion-impact route, so the preview and the actual
    // deletion agree on when a transfer is needed.
    if (deletionImpact(store, user).value(QStringLiteral("ownershipTransfersRequired")).toInt() > 0)
        return DemoAnswer::refused(
            QStringLiteral("Übertrage zuerst das Eigentum aller gemeinsamen Unternehmen."),
            QStringLiteral("OWNERSHIP_TRANSFER_REQUIRED"));
    // The companies go first because their ids are read from the user record. After removeUser the
    // reference must not be used any more.
    for (const qint64 companyId : user.ownedCompanyIds)
        store.companies.remove(companyId);
    store.removeUser(user.id);
    return DemoAnswer::noContent();
}

// The companies an export covers: one the caller may see, or all of the caller's.
std::optional<QList<qint64>> exportScope(DemoStore &store, const DemoRequest &request)
{
    const DemoUser &user = *store.user(request.userId);
    if (!request.hasQuery(QStringLiteral("companyId")))
        return user.companyIds;
    // Text that is not a number converts to 0 and then goes through the same access check as any
    // other id.
    const qint64 companyId = request.queryValue(QStringLiteral("companyId")).toLongLong();
    if (!store.hasCompanyAccess(user.id, companyId))
        return std::nullopt;
    return QList<qint64>{companyId};
}

// Wraps finished file content as an answer. Only body and content type are set; everything else
// keeps DemoAnswer's defaults.
DemoAnswer bytes(QByteArray body, QByteArray contentType)
{
    DemoAnswer answer;
    answer.body = std::move(body);
    answer.contentType = std::move(contentType);
    return answer;
}

DemoAnswer exportInvoiceYear(DemoStore &store, const DemoRequest &request)
{
    bool ok = false;
    // A missing or non-numeric year fails the conversion and leaves ok false. The bounds are
    // inclusive, so 2000 and 2100 are both accepted.
    const int year = request.queryValue(QStringLiteral("year")).toInt(&ok);
    if (!ok || year < 2000 || year > 2100)
        return DemoAnswer::validation(
            {{QStringLiteral("year"), QStringLiteral("Bitte ein gültiges Jahr angeben.")}});
    const std::optional<QList<qint64>> scope = exportScope(store, request);
    if (!scope)
        return DemoAnswer::forbidden();
    // One PDF per invoice of the year, drafts left out; a year without any gives an empty archive.
    QList<DemoZipEntry> entries;
    // Declared outside the company loop so that entry names are tracked across the whole archive,
    // as invoices of different companies can carry the same number.
    QSet<QString> taken;
    for (const qint64 companyId : *scope) {
        for (const QJsonObject &invoice : store.invoices.ofCompany(companyId)) {
            // Only the first ten characters are parsed, so a date with a time part works as well:
            // "2024-03-15T10:00:00" is read as 2024-03-15. An unreadable date has year 0, which is
            // below the accepted range, so such an invoice is skipped.
            const QDate date = QDate::fromString(
                invoice.value(QStringLiteral("invoiceDate")).toString().left(10), Qt::ISODate);
            if (invoice.value(QStringLiteral("status")).toString() == QLatin1String("DRAFT") ||
                date.year() != year)
                continue;
            const QString number = invoice.value(QStringLiteral("invoiceNumber")).toString();
            // The PDF the invoice's own route hands out: the kept one, drawn only if never kept.
            const QByteArray pdf = servedDocumentPdf(store, invoice, DemoPdfKind::invoice);
            entries.append(
                {demoZipEntryName(number, invoice.value(QStringLiteral("id")).toInteger(), taken), pdf});
        }
    }
    const std::optional<QByteArray> zip = demoZip(entries);
    if (!zip)
        return DemoAnswer::error(500, QStringLiteral("Das Archiv konnte nicht erstellt werden."),
                                 QStringLiteral("INTERNAL_ERROR"));
    return bytes(*zip, "application/zip");
}

// A vCard text value: line breaks and the separators escaped, so a name stays one field.
QByteArray vcardText(QString value)
{
    // The backslash has to be replaced first, otherwise the backslashes added by the later steps
    // would be doubled. In this order "A, B" becomes "A\, B". Both kinds of line break turn into
    // the two characters \n, and a remaining lone carriage return is dropped.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char(','), QStringLiteral("\\,"))
        .replace(QLatin1Char(';'), QStringLiteral("\\;"))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
        .remove(QLatin1Char('\r'));
    return value.toUtf8();
}

DemoAnswer exportCustomers(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QList<qint64>> scope = exportScope(store, request);
    if (!scope)
        return DemoAnswer::forbidden();
    QByteArray vcf;
    for (const qint64 companyId : *scope) {
        for (const QJsonObject &customer : store.customers.ofCompany(companyId)) {
            // The semicolons of N are added outside vcardText because they separate its parts:
            // last name, first name, additional names, prefix, suffix. The double semicolon keeps
            // the unused additional names empty so that the titles land in the right places.
            vcf += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" +
                   vcardText(customer.value(QStringLiteral("displayName")).toString()) +
                   "\r\nN:" + vcardText(customer.value(QStringLiteral("lastName")).toString()) + ';' +
                   vcardText(customer.value(QStringLiteral("firstName")).toString()) + ";;" +
                   vcardText(customer.value(QStringLiteral("titlePrefix")).toString()) + ';' +
                   vcardText(customer.value(QStringLiteral("titleSuffix")).toString());
            const QString business = customer.value(QStringLiteral("businessName")).toString();
            // The optional lines bring their own leading line break, and so does END, so the card
            // stays well formed whether both, one or none of them is written.
            if (!business.isEmpty())
                vcf += "\r\nORG:" + vcardText(business);
            const QString email = customer.value(QStringLiteral("email")).toString();
            if (!email.isEmpty())
                vcf += "\r\nEMAIL:" + vcardText(email);
            vcf += "\r\nEND:VCARD\r\n";
        }
    }
    return bytes(vcf, "text/vcard; charset=utf-8");
}

} // namespace

// The handlers dereference store.user(request.userId) directly and so depend on a caller who
// exists; a route added here should keep the signedIn access.
void registerAccountRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    // Takes a plain function pointer, so inline handlers must not capture anything and receive the
    // store as a parameter. The handler is captured by value because it is used long after this
    // call returns, while the store is held by reference and has to outlive the routes.
    const auto on = [&service, &store](const char *method, const char *path,
                                       DemoAnswer (*handler)(DemoStore &, const DemoRequest &)) {
        service.route(QString::fromLatin1(method), QString::fromLatin1(path), Access::signedIn,
                      [&store, handler](const DemoRequest &request) { return handler(store, request); });
    };
    on("PUT", "/api/auth/me/profile", &saveProfile);
    on("POST", "/api/auth/me/password", &changePassword);
    on("GET", "/api/auth/security", [](DemoStore &s, const DemoRequest &r) {
        return DemoAnswer::json(securitySummary(*s.user(r.userId)));
    });
    on("GET", "/api/auth/login-history", [](DemoStore &s, const DemoRequest &r) {
        QJsonArray history;
        for (const QJsonObject &entry : s.user(r.userId)->loginHistory)
            history.append(entry);
        return DemoAnswer::json(history);
    });
    on("GET", "/api/auth/security/passkeys", [](DemoStore &s, const DemoRequest &r) {
        QJsonArray passkeys;
        for (const QJsonObject &entry : s.user(r.userId)->passkeys)
            passkeys.append(entry);
        return DemoAnswer::json(passkeys);
    });
    on("DELETE", "/api/auth/security/passkeys/:id", &removePasskey);
    on("POST", "/api/auth/security/authenticator/setup", &setupAuthenticator);
    on("POST", "/api/auth/security/authenticator/confirm", &confirmAuthenticator);
    on("DELETE", "/api/auth/security/authenticator", &disableAuthenticator);
    on("GET", "/api/auth/me/deletion-impact", [](DemoStore &s, const DemoRequest &r) {
        return DemoAnswer::json(deletionImpact(s, *s.user(r.userId)));
    });
    on("DELETE", "/api/auth/me", &deleteAccount);
    on("GET", "/api/invoices/export/year", &exportInvoiceYear);
    on("GET", "/api/customers/export/vcf", &exportCustomers);
}

} // namespace torvana::demo
