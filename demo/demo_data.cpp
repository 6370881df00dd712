/*
 * Fills a store with demo users and, when the full data set is asked for, with one company and its
 * customers, offers, invoices, credit notes, recurring series and dunning notices. One seeded
 * random source feeds the stages in turn, so adding, removing or moving a draw shifts the data
 * drawn after it. Later stages read what earlier ones stored: offers need customers, invoices need
 * accepted offers, credit notes need numbered invoices. Documents are first collected, then sorted
 * by date, numbered and stored. The helpers at the end compute check digits and map postal codes
 * to federal states.
 */
#include "demo/demo_data.h"

#include "demo/demo_documents.h"
#include "demo/demo_recurring.h"
#include "demo/demo_store.h"
#include "demo/document_save.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <optional>

// Resources of a static library are registered by hand.
static void initDemoResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // torvana::demo. It has to run before the first ":/demo" path is opened.
    Q_INIT_RESOURCE(demo_data);
}

namespace torvana::demo {

namespace {

struct Place
{
    QString postalCode;
    QString city;
};

// Reads the tab-separated place table from the resources. The rows keep their file order, and
// since pick() draws an index, reordering or adding rows changes which places the customers get
// for the same seed.
QList<Place> loadPlaces()
{
    initDemoResources();
    QList<Place> places;
    QFile file(QStringLiteral(":/demo/austrian_postal_codes.tsv"));
    // One fixed place stands in when the resource cannot be opened, because pick() needs a list
    // with at least one entry.
    if (!file.open(QIODevice::ReadOnly))
        return {{QStringLiteral("1010"), QStringLiteral("Wien")}};
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Comment lines, blank lines and, below, rows with fewer than two columns are skipped
        // without an error.
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() < 2)
            continue;
        // The second column may name several places separated by semicolons; only the first is
        // kept, so "A;B" gives "A".
        places.append({columns.at(0).trimmed(), columns.at(1).split(QLatin1Char(';')).first().trimmed()});
    }
    return places;
}

// pick() draws an index bounded by the list's size. Changing the length or order of this or one of
// the following lists therefore changes the generated names and addresses even when the seed stays
// the same.
const QStringList kFirstNamesFemale = {
    QStringLiteral("Anna"),      QStringLiteral("Lena"),      QStringLiteral("Sophie"),
    QStringLiteral("Marie"),     QStringLiteral("Laura"),     QStringLiteral("Julia"),
    QStringLiteral("Sarah"),     QStringLiteral("Katharina"), QStringLiteral("Elisabeth"),
    QStringLiteral("Theresa"),   QStringLiteral("Magdalena"), QStringLiteral("Johanna"),
    QStringLiteral("Valentina"), QStringLiteral("Hannah"),    QStringLiteral("Barbara"),
    QStringLiteral("Christina")};
const QStringList kFirstNamesMale = {
    QStringLiteral("Lukas"),     QStringLiteral("David"),   QStringLiteral("Maximilian"),
    QStringLiteral("Tobias"),    QStringLiteral("Florian"), QStringLiteral("Jakob"),
    QStringLiteral("Elias"),     QStringLiteral("Felix"),   QStringLiteral("Paul"),
    QStringLiteral("Sebastian"), QStringLiteral("Stefan"),  QStringLiteral("Michael"),
    QStringLiteral("Andreas"),   QStringLiteral("Thomas"),  QStringLiteral("Wolfgang"),
    QStringLiteral("Georg")};
const QStringList kLastNames = {
    QStringLiteral("Gruber"),      QStringLiteral("Bauer"),    QStringLiteral("Wagner"),
    QStringLiteral("Müller"),      QStringLiteral("Pichler"),  QStringLiteral("Steiner"),
    QStringLiteral("Moser"),       QStringLiteral("Mayer"),    QStringLiteral("Hofer"),
    QStringLiteral("Leitner"),     QStringLiteral("Berger"),   QStringLiteral("Fuchs"),
    QStringLiteral("Eder"),        QStringLiteral("Fischer"),  QStringLiteral("Schmid"),
    QStringLiteral("Winkler"),     QStringLiteral("Weber"),    QStringLiteral("Schwarz"),
    QStringLiteral("Maier"),       QStringLiteral("Reiter"),   QStringLiteral("Wimmer"),
    QStringLiteral("Egger"),       QStringLiteral("Brunner"),  QStringLiteral("Lang"),
    QStringLiteral("Baumgartner"), QStringLiteral("Auer"),     QStringLiteral("Binder"),
    QStringLiteral("Lechner"),     QStringLiteral("Wallner"),  QStringLiteral("Aigner"),
    QStringLiteral("Ebner"),       QStringLiteral("Koller"),   QStringLiteral("Lehner"),
    QStringLiteral("Haas"),        QStringLiteral("Schuster"), QStringLiteral("Holzer"),
    QStringLiteral("Strasser"),    QStringLiteral("Kogler"),   QStringLiteral("Pöll"),
    QStringLiteral("Zöhrer")};
const QStringList kStreets = {
    QStringLiteral("Hauptstraße"),    QStringLiteral("Bahnhofstraße"), QStringLiteral("Kirchengasse"),
    QStringLiteral("Schulgasse"),     QStringLiteral("Wiener Straße"), QStringLiteral("Linzer Straße"),
    QStringLiteral("Grazer Straße"),  QStringLiteral("Dorfplatz"),     QStringLiteral("Lindenweg"),
    QStringLiteral("Mühlgasse"),      QStringLiteral("Feldgasse"),     QStringLiteral("Gartenweg"),
    QStringLiteral("Am Anger"),       QStringLiteral("Rathausplatz"),  QStringLiteral("Mozartstraße"),
    QStringLiteral("Schillerstraße"), QStringLiteral("Sonnenweg"),     QStringLiteral("Marktplatz")};
// Business names; %1 a last name, %2 a place.
const QStringList kBusinessPatterns = {QStringLiteral("%1 Bau GmbH"),
                                       QStringLiteral("Tischlerei %1 e.U."),
                                       QStringLiteral("Café %2"),
                                       QStringLiteral("Elektro %1 GmbH"),
                                       QStringLiteral("Gasthof %1"),
                                       QStringLiteral("%1 Consulting KG"),
                                       QStringLiteral("Bäckerei %1"),
                                       QStringLiteral("Weingut %1"),
                                       QStringLiteral("Architekturbüro %1"),
                                       QStringLiteral("Steuerberatung %1 GmbH"),
                                       QStringLiteral("Autohaus %1"),
                                       QStringLiteral("%2 Immobilien GmbH"),
                                       QStringLiteral("Installateur %1 OG"),
                                       QStringLiteral("Blumen %1"),
                                       QStringLiteral("Physiotherapie %1"),
                                       QStringLiteral("Sportverein %2")};
const QStringList kTitles = {QStringLiteral("Mag."), QStringLiteral("Dr."), QStringLiteral("DI"),
                             QStringLiteral("Ing.")};

// One catalogue entry, used both for the company's service templates and for the lines of drawn
// documents, so the codes on the documents match the templates.
struct Service
{
    // The code and the unit are converted as Latin-1, the name and the description as UTF-8.
    // Umlauts therefore belong only in the latter two.
    const char *code;
    const char *name;
    const char *description;
    const char *unitType;
    double unitPrice;
    // How this is read depends on the unit, see drawLines(): a middle value for hours, the exact
    // quantity for flat prices, and one less than the highest quantity for the rest.
    double typicalQuantity;
};

const Service kServices[] = {
    {"A1", "Webdesign", "Konzeption und Gestaltung der Seiten", "HOUR", 95.0, 12},
    {"A2", "Programmierung", "Umsetzung und Tests", "HOUR", 105.0, 16},
    {"A3", "Logo-Entwicklung", "Drei Entwürfe, zwei Korrekturschleifen", "FLAT", 890.0, 1},
    {"A4", "Hosting Jahrespaket", "Webspace, Domain und Sicherung für zwölf Monate", "UNIT", 240.0, 1},
    {"A5", "Fotografie Halbtag", "Aufnahmen vor Ort inklusive Bearbeitung", "FLAT", 480.0, 1},
    {"A6", "Beratung", "Workshop und Konzeptgespräch", "HOUR", 120.0, 3},
    {"A7", "Druckvorstufe", "Satz und Druckdatenaufbereitung", "HOUR", 78.0, 5},
    {"A8", "Wartung", "Updates und Sicherheitsprüfung je Monat", "UNIT", 65.0, 6},
    {"A9", "Visitenkarten", "Gestaltung und Druck je 250 Stück", "PIECE", 89.0, 2},
};

// Turns a name into the plain letters and digits of an e-mail address. Umlauts and ß are spelled
// out, é loses its accent, and other characters, spaces included, are dropped: "Müller" gives
// "mueller" and "Café Wien" gives "cafewien".
QString slug(const QString &text)
{
    QString result;
    for (const QChar c : text.toLower()) {
        // The text is already in lower case here, so the code points of ä, ö, ü, ß and é are
        // enough and capital umlauts need no branch of their own.
        if (c == QChar(0xe4))
            result += QStringLiteral("ae");
        else if (c == QChar(0xf6))
            result += QStringLiteral("oe");
        else if (c == QChar(0xfc))
            result += QStringLiteral("ue");
        else if (c == QChar(0xdf))
            result += QStringLiteral("ss");
        else if (c == QChar(0xe9))
            result += QLatin1Char('e');
        else if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                 (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            result += c;
    }
    return result;
}

// How offers written before lines existed kept their scope of work: a numbered block
// at the end of the notes, one item per line with its details, amount and date.
QString legacyScopeNotes(const QJsonArray &lines)
{
    QStringList block{QStringLiteral("Wir freuen uns auf Ihren Auftrag."),
                      QStringLiteral("Leistungsumfang:")};
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        const QString unit = line.value(QStringLiteral("unitType")).toString();
        // UNIT and unknown units share the last label. The label stays in the singular whatever
        // the quantity is.
        const QString label = unit == QLatin1String("HOUR")    ? QStringLiteral("Stunde")
                              : unit == QLatin1String("FLAT")  ? QStringLiteral("pauschal")
                              : unit == QLatin1String("PIECE") ? QStringLiteral("Stück")
                                                               : QStringLiteral("Einheit");
        // Two decimals with a decimal comma, so 95 is written as "95,00" and a line reads "12,00
        // Stunde zu 95,00 EUR".
        const auto number = [](double value) {
            return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
        };
        block << QString::number(line.value(QStringLiteral("position")).toInt()) + QStringLiteral(". ") +
                     line.value(QStringLiteral("description")).toString();
        block << QStringLiteral("Leistungsdetails: ") +
                     line.value(QStringLiteral("serviceDetails")).toString();
        block << number(line.value(QStringLiteral("quantity")).toDouble()) + QLatin1Char(' ') + label +
                     QStringLiteral(" zu ") + number(line.value(QStringLiteral("unitPrice")).toDouble()) +
                     QStringLiteral(" EUR");
        const QDate date =
            QDate::fromString(line.value(QStringLiteral("serviceDate")).toString(), Qt::ISODate);
        // A missing or unreadable service date leaves out the date row instead of printing an
        // empty one.
        if (date.isValid())
            block << QStringLiteral("Datum: ") + date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    return block.join(QLatin1Char('\n'));
}

// Offers that show every state and deadline the screens tell apart; days count from today.
struct OfferShowcase
{
    const char *status;
    // Days from today until the offer lapses; a negative value lies in the past. Without a value
    // the offer has no "validUntil" at all.
    std::optional<int> validInDays;
    // Moves the lines into the notes as text and removes the "lines" array, while the totals stay.
    bool legacyNotes;
};

// addOffers() uses the rows from top to bottom, one for each offer that was not drawn as accepted.
// If there are fewer such offers than rows, the last rows are not shown.
const OfferShowcase kOfferShowcase[] = {
    {"DRAFT", -10, false},
    {"SENT", 0, false},
    {"SENT", 1, false},
    {"SENT", 7, false},
    {"SENT", 10, false},
    {"SENT", -1, false},
    {"SENT", -2, false},
    {"EXPIRED", 5, false},
    {"DECLINED", 3, false},
    {"CANCELLED", -20, false},
    {"SENT", std::nullopt, false},
    {"SENT", 20, true},
    {"DRAFT", 14, true},
    {"DECLINED", -5, true},
};

// Year, month and day in this order make the texts sort like the dates themselves;
// numberAndStore() relies on that when it compares them as strings.
QString isoDate(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// The instant of a seeded event: `minutes` after 08:00 UTC of its day.
QDateTime seedInstant(const QDate &date, int minutes)
{
    return QDateTime(date, QTime(8, 0), Qt::UTC).addSecs(qint64(minutes) * 60);
}

using DocumentSave::cents;

// Lines and totals of a document drawn from the catalogue.
struct Lines
{
    QJsonArray lines;
    // The sum of the line amounts, each passed through cents() before it is added, so the total
    // agrees with the amounts shown on the lines.
    double net = 0;
    double tax = 0;
};

// Draws one to four lines from the catalogue; the same service can appear twice in one document.
// The number of draws varies with the line count and the units chosen, so the catalogue's content
// also influences the data that follows.
Lines drawLines(QRandomGenerator &random, const QDate &serviceDate)
{
    Lines result;
    const int count = 1 + int(random.bounded(4));
    for (int i = 0; i < count; ++i) {
        const Service &service = kServices[random.bounded(int(std::size(kServices)))];
        double quantity = service.typicalQuantity;
        // Hours vary between half and one and a half times the typical value: 12 gives 6 to 18,
        // and 3 gives 2 to 4. Flat prices keep their quantity. Other units run from 1 to one above
        // the typical value, so 6 gives 1 to 7. The lower limit of 1 matters only for a typical
        // value below one hour.
        if (QByteArray(service.unitType) == "HOUR")
            quantity = std::max(1.0, std::round(service.typicalQuantity * (0.5 + random.generateDouble())));
        else if (QByteArray(service.unitType) != "FLAT")
            quantity = 1 + random.bounded(int(service.typicalQuantity) + 1);
        // Net and tax go through cents() line by line. Two pieces at 89.00 give a net of 178.00
        // and, at 20 percent, a tax of 35.60.
        const double net = cents(quantity * service.unitPrice);
        result.net += net;
        result.tax += cents(net * 0.2);
        result.lines.append(
            QJsonObject{{QStringLiteral("id"), i + 1},
                        {QStringLiteral("position"), i + 1},
                        {QStringLiteral("serviceCode"), QString::fromLatin1(service.code)},
                        {QStringLiteral("description"), QString::fromUtf8(service.name)},
                        {QStringLiteral("serviceDetails"), QString::fromUtf8(service.description)},
                        {QStringLiteral("serviceDate"), isoDate(serviceDate)},
                        {QStringLiteral("quantity"), quantity},
                        {QStringLiteral("unitType"), QString::fromLatin1(service.unitType)},
                        {QStringLiteral("unitPrice"), service.unitPrice},
                        {QStringLiteral("taxRatePercent"), 20},
                        {QStringLiteral("netAmount"), net}});
    }
    // Adding doubles can leave tiny remainders, so the sums go through cents() once more.
    result.net = cents(result.net);
    result.tax = cents(result.tax);
    return result;
}

QJsonObject delivery(const QString &status, const QString &label, const QString &email, const QString &sentAt)
{
    return QJsonObject{{QStringLiteral("status"), status},
                       {QStringLiteral("statusLabel"), label},
                       {QStringLiteral("recipientEmail"), email},
                       {QStringLiteral("sentAt"), sentAt}};
}

// Holds the random source, the reference day and the customer cache that the stages share. run()
// is the entry point and is meant for one pass over a store: a second pass would add the users and
// records again.
class Generator
{
public:
    // The day comes from the options if it is valid, otherwise from the store. A scale of zero or
    // less counts as 1. m_now is the upper limit that stamp() puts on seeded times.
    Generator(DemoStore &store, const DemoOptions &options)
        : m_store(store), m_random(options.seed),
          m_today(options.today.isValid() ? options.today : store.today()),
          m_now(store.clockStart()),
          m_scale(std::max(1, options.scale))
    {
    }

    // Creates the users in either case and the business data only on request. The order of the
    // calls further down is fixed by what each stage reads from the store.
    void run(bool withData)
    {
        // This reference is still used after three more users have been added, so addUser() must
        // not invalidate references it has already returned.
        DemoUser &owner =
            m_store.addUser(DemoData::kDemoEmail, QStringLiteral("Katharina Huber"), DemoData::kPassword);
        DemoUser &secured =
            m_store.addUser(DemoData::kTwoFactorEmail, QStringLiteral("Markus Gruber"), DemoData::kPassword);
        secured.twoFactor = true;
        // Only these two accounts start with a login history; their registration event carries the
        // time at which the account was created.
        for (DemoUser *user : {&owner, &secured}) {
            user->loginHistory.append(
                QJsonObject{{QStringLiteral("eventType"), QStringLiteral("REGISTER")},
                            {QStringLiteral("provider"), QStringLiteral("EMAIL")},
                            {QStringLiteral("loggedInAt"), DemoStore::timestamp(user->createdAt)},
                            {QStringLiteral("ipAddress"), QStringLiteral("193.170.12.4")},
                            {QStringLiteral("countryName"), QStringLiteral("Österreich")},
                            {QStringLiteral("countryIsoCode"), QStringLiteral("AT")}});
        }
        owner.firstName = QStringLiteral("Katharina");
        owner.lastName = QStringLiteral("Huber");
        owner.salutation = QStringLiteral("FRAU");
        owner.passkeys.append(
            QJsonObject{{QStringLiteral("id"), 1},
                        {QStringLiteral("name"), QStringLiteral("MacBook Touch ID")},
                        {QStringLiteral("createdAt"), DemoStore::timestamp(owner.createdAt)},
                        {QStringLiteral("lastUsedAt"), QJsonValue()}});
        m_store.addUser(DemoData::kOnboardingEmail, QStringLiteral("Neue Nutzerin"), DemoData::kPassword);
        m_store.addUser(DemoData::kTeamEmail, QStringLiteral("Lukas Berger"), DemoData::kPassword);
        // Without data the accounts still exist, but none of them belongs to a company.
        if (!withData)
            return;

        m_places = loadPlaces();
        const qint64 companyId = addCompany();
        owner.companyIds.append(companyId);
        // Only the first user owns the company; the two-factor user is given access to it without
        // being listed as an owner.
        owner.ownedCompanyIds.append(companyId);
        secured.companyIds.append(companyId);
        addServiceTemplates(companyId);
        addCustomUnits(companyId);
        // Scale 1 is a smaller set of its own and not the base of the multiplication: it gives 60
        // customers, while scale 2 gives 160. The offers below follow the same pattern with 80 and
        // 400; the invoices grow evenly with 200 and 400.
        const int customers = m_scale == 1 ? 60 : 80 * m_scale;
        for (int i = 0; i < customers; ++i)
            addCustomer(companyId, i);
        const int offers = m_scale == 1 ? 80 : 200 * m_scale;
        const int invoices = 200 * m_scale;
        addOffers(companyId, offers);
        // The recurring series run first, as an argument, and their invoices are handed over
        // unstored so that they are sorted and numbered together with the others. The offers must
        // be stored by now, because some of them are turned into invoices.
        addInvoices(companyId, invoices, addRecurringSeries(companyId));
        // Comes last because a notice copies the id, the number and the open amount of a stored
        // invoice.
        addDunningNotices(companyId);
    }

private:
    // A seeded time: `minutes` after 08:00 UTC of its day, but never after the seed's now, so that
    // nothing the seed made today lies ahead of the service's clock.
    QString stamp(const QDate &date, int minutes) const
    {
        // If the seed's now is 09:00 UTC, an event 120 minutes into today would fall at 10:00 and
        // is set to 09:00; the same event on an earlier day stays at 10:00.
        return DemoStore::timestamp(std::min(seedInstant(date, minutes), m_now));
    }

    qint64 addCompany()
    {
        // The company is created 760 days back. Customers go back 759 days at most and drawn
        // documents 729, so none of them is older than the company.
        QJsonObject company{
            {QStringLiteral("name"), DemoData::kCompanyName},
            {QStringLiteral("personType"), QStringLiteral("NATURAL_PERSON")},
            {QStringLiteral("legalForm"), QStringLiteral("FREITEXT")},
            {QStringLiteral("customLegalForm"), QStringLiteral("e.U.")},
            {QStringLiteral("ownerName"), QStringLiteral("Katharina Huber")},
            {QStringLiteral("addressLine"), QStringLiteral("Mariahilfer Straße 47/12")},
            {QStringLiteral("postalCode"), QStringLiteral("1060")},
            {QStringLiteral("city"), QStringLiteral("Wien")},
            {QStringLiteral("federalState"), QStringLiteral("Wien")},
            {QStringLiteral("country"), QStringLiteral("Österreich")},
            {QStringLiteral("uidNumber"), DemoData::austrianUid(QStringLiteral("7340129"))},
            {QStringLiteral("commercialRegisterNumber"), QStringLiteral("FN 512384 x")},
            {QStringLiteral("email"), QStringLiteral("office@huber-grafik.at")},
            {QStringLiteral("phone"), QStringLiteral("+43 1 5223344")},
            {QStringLiteral("website"), QStringLiteral("https://huber-grafik.at")},
            {QStringLiteral("iban"),
             DemoData::austrianIban(QStringLiteral("20111"), QStringLiteral("28240567100"))},
            {QStringLiteral("bic"), QStringLiteral("GIBAATWWXXX")},
            {QStringLiteral("bankName"), QStringLiteral("Erste Bank der oesterreichischen Sparkassen AG")},
            {QStringLiteral("smallBusiness"), false},
            {QStringLiteral("defaultDueDays"), 14},
            {QStringLiteral("currency"), QStringLiteral("EUR")},
            {QStringLiteral("invoiceTemplate"), QStringLiteral("MINIMAL_MODERN")},
            {QStringLiteral("brandStyle"), QStringLiteral("CLASSIC")},
            {QStringLiteral("whiteLabelEnabled"), false},
            {QStringLiteral("role"), QStringLiteral("OWNER")},
            {QStringLiteral("version"), 1},
            {QStringLiteral("createdAt"), stamp(m_today.addDays(-760), 0)},
            {QStringLiteral("updatedAt"), stamp(m_today.addDays(-30), 0)}};
        return m_store.companies.insert(company);
    }

    void addServiceTemplates(qint64 companyId)
    {
        for (const Service &service : kServices) {
            m_store.serviceTemplates.insert(
                QJsonObject{{QStringLiteral("companyId"), companyId},
                            {QStringLiteral("serviceCode"), QString::fromLatin1(service.code)},
                            {QStringLiteral("name"), QString::fromUtf8(service.name)},
                            {QStringLiteral("description"), QString::fromUtf8(service.description)},
                            {QStringLiteral("unitType"), QString::fromLatin1(service.unitType)},
                            {QStringLiteral("unitPrice"), service.unitPrice},
                            {QStringLiteral("version"), 1}});
        }
    }

    // The company's own unit names, in the order they were created.
    void addCustomUnits(qint64 companyId)
    {
        for (const char *name : {"Tag", "Monat", "Seite", "km", "Lizenz", "Übernachtung"}) {
            m_store.customUnits.insert(QJsonObject{{QStringLiteral("companyId"), companyId},
                                                   {QStringLiteral("name"), QString::fromUtf8(name)},
                                                   {QStringLiteral("version"), 1}});
        }
    }

    // Costs exactly one draw. The list must not be empty, since an index is drawn below its size.
    template <typename T> const T &pick(const QList<T> &list)
    {
        return list.at(m_random.bounded(int(list.size())));
    }

    // Draws a number from 0 to 99 and therefore uses up one draw even for 0 percent, which never
    // succeeds, or 100 percent, which always does.
    bool chance(int percent) { return int(m_random.bounded(100)) < percent; }

    // A day of the last two years; recent weeks are busier, so open work shows.
    QDate recentDay()
    {
        // A quarter of the days comes from the last 35 days, today included, and the rest from the
        // last 730. As the second range covers the first, about 29 percent of the days fall into
        // the last five weeks (25 + 75 × 35 / 730).
        return m_today.addDays(-qint64(chance(25) ? m_random.bounded(35) : m_random.bounded(730)));
    }

    void addCustomer(qint64 companyId, int index)
    {
        // The place is drawn once and used for the address as well as for business names that
        // contain a place, so the two agree.
        const Place place = pick(m_places);
        const bool female = chance(50);
        const QString first = female ? pick(kFirstNamesFemale) : pick(kFirstNamesMale);
        const QString last = pick(kLastNames);
        // Roughly half are businesses; every fourth private person is without a full address
        // or contact, so the list's filters have something to find.
        const bool business = index % 2 == 0;
        QJsonObject customer{{QStringLiteral("companyId"), companyId}};
        QString displayName;
        if (business) {
            QString name = pick(kBusinessPatterns);
            // A pattern holds only one of the two markers. replace() leaves the absent one alone,
            // whereas chained arg() calls would fill the lowest marker present and put the last
            // name into "Café %2".
            name.replace(QStringLiteral("%1"), last).replace(QStringLiteral("%2"), place.city);
            displayName = name;
            customer.insert(QStringLiteral("businessName"), name);
            customer.insert(QStringLiteral("contactPerson"), first + QLatin1Char(' ') + last);
            if (chance(70)) {
                QString digits;
                // Drawn digit by digit so that leading zeros survive; austrianUid() needs exactly
                // seven of them.
                for (int i = 0; i < 7; ++i)
                    digits += QString::number(m_random.bounded(10));
                customer.insert(QStringLiteral("uidNumber"), DemoData::austrianUid(digits));
            }
            // The name is tested first, so a business without "GmbH" in its name uses no draw
            // here. The number lies between 100000 and 899999 and is followed by a letter.
            if (name.contains(QStringLiteral("GmbH")) && chance(60))
                customer.insert(QStringLiteral("commercialRegisterNumber"),
                                QStringLiteral("FN %1%2")
                                    .arg(100000 + m_random.bounded(800000))
                                    .arg(QLatin1Char('a' + m_random.bounded(26))));
        } else {
            customer.insert(QStringLiteral("firstName"), first);
            customer.insert(QStringLiteral("lastName"), last);
            customer.insert(QStringLiteral("gender"),
                            female ? QStringLiteral("FEMALE") : QStringLiteral("MALE"));
            QString title;
            if (chance(15)) {
                title = pick(kTitles);
                customer.insert(QStringLiteral("titlePrefix"), title);
            }
            if (chance(5))
                customer.insert(QStringLiteral("titleSuffix"), QStringLiteral("MSc"));
            displayName =
                (title.isEmpty() ? QString() : title + QLatin1Char(' ')) + first + QLatin1Char(' ') + last;
        }
        // setParty() copies this name onto the documents, so it has to be set for businesses and
        // private persons alike.
        customer.insert(QStringLiteral("displayName"), displayName);
        // Private persons have the odd indexes. Among 1, 3, 5 and 7 of each eight, the first gets
        // only a city and the second neither e-mail nor phone; no customer has both gaps.
        const bool incomplete = !business && index % 8 == 1;
        const bool noContact = !business && index % 8 == 3;
        if (!incomplete) {
            customer.insert(QStringLiteral("addressLine"),
                            QStringLiteral("%1 %2").arg(pick(kStreets)).arg(1 + m_random.bounded(80)));
            customer.insert(QStringLiteral("postalCode"), place.postalCode);
            customer.insert(QStringLiteral("city"), place.city);
            customer.insert(QStringLiteral("federalState"), DemoData::federalStateOf(place.postalCode));
        } else {
            customer.insert(QStringLiteral("city"), place.city);
        }
        customer.insert(QStringLiteral("country"), QStringLiteral("Österreich"));
        if (!noContact) {
            // A business takes the first two words of its name, because section() includes both
            // its start and its end field: "Gruber Bau GmbH" gives the label "gruberbau".
            const QString domain =
                business ? slug(displayName.section(QLatin1Char(' '), 0, 1)) + QStringLiteral(".at")
                         : pick(QStringList{QStringLiteral("gmx.at"), QStringLiteral("aon.at"),
                                            QStringLiteral("gmail.com")});
            customer.insert(
                QStringLiteral("email"),
                (business ? QStringLiteral("office") : slug(first) + QLatin1Char('.') + slug(last)) +
                    QLatin1Char('@') + domain);
            customer.insert(QStringLiteral("phone"),
                            QStringLiteral("+43 %1 %2")
                                .arg(pick(QStringList{QStringLiteral("664"), QStringLiteral("676"),
                                                      QStringLiteral("699"), QStringLiteral("1")}))
                                .arg(1000000 + m_random.bounded(8999999)));
        }
        // Keys that were not set above are stored as null, so each customer has the same set of
        // keys. "notes" is not set anywhere above and ends up null for each of them.
        for (const char *key : {"businessName", "uidNumber", "commercialRegisterNumber", "contactPerson",
                                "phone", "email", "titlePrefix", "firstName", "lastName", "titleSuffix",
                                "addressLine", "postalCode", "city", "federalState", "notes", "gender"}) {
            if (!customer.contains(QLatin1String(key)))
                customer.insert(QLatin1String(key), QJsonValue::Null);
        }
        customer.insert(QStringLiteral("version"), 1);
        // The creation day lies 0 to 759 days back, which keeps it after the company's own.
        const QDate created = m_today.addDays(-qint64(m_random.bounded(760)));
        customer.insert(QStringLiteral("createdAt"), stamp(created, m_random.bounded(600)));
        // The last change falls between the creation day and yesterday. For a customer created
        // today the distance is zero, and std::max keeps the bound at 1, so the change falls on
        // today as well.
        customer.insert(
            QStringLiteral("updatedAt"),
            stamp(created.addDays(m_random.bounded(int(std::max<qint64>(1, created.daysTo(m_today))))),
                  m_random.bounded(600)));
        m_store.customers.insert(customer);
    }

    QJsonObject customerFor(qint64 companyId)
    {
        // The list is read once and then reused, which saves a copy of the customers for each
        // document. Customers added after the first call would not be drawn, and the cache does
        // not tell companies apart; both hold because run() adds the customers of its single
        // company first.
        if (m_customers.isEmpty())
            m_customers = m_store.customers.ofCompany(companyId);
        return m_customers.at(m_random.bounded(int(m_customers.size())));
    }

    static void setParty(QJsonObject &document, const QJsonObject &customer)
    {
        // The customer's details are copied and not just referenced by id. Calling this again
        // replaces the party completely, which deliverSentOffer() uses to move an offer to another
        // customer.
        document.insert(QStringLiteral("customerId"), customer.value(QStringLiteral("id")));
        document.insert(QStringLiteral("customerName"), customer.value(QStringLiteral("displayName")));
        document.insert(QStringLiteral("customerEmail"), customer.value(QStringLiteral("email")));
        document.insert(QStringLiteral("companyName"), DemoData::kCompanyName);
        document.insert(QStringLiteral("currency"), QStringLiteral("EUR"));
    }

    // Writes the lines and the three totals together. The gross amount is derived from net and tax
    // here, so the three fit each other: 178.00 and 35.60 give 213.60.
    static void setAmounts(QJsonObject &document, const Lines &lines, double sign = 1)
    {
        document.insert(QStringLiteral("lines"), lines.lines);
        document.insert(QStringLiteral("netAmount"), sign * lines.net);
        document.insert(QStringLiteral("taxAmount"), sign * lines.tax);
        document.insert(QStringLiteral("grossAmount"), sign * cents(lines.net + lines.tax));
    }

    // Takes no random numbers, so the data drawn after it stays the same.
    void showcase(QJsonObject &offer, const OfferShowcase &shown) const
    {
        // Overwrites the drawn values of an offer with those of one showcase row. It has to run
        // after the drawing, since it also removes fields that were drawn.
        const QString status = QString::fromLatin1(shown.status);
        offer.insert(QStringLiteral("status"), status);
        if (shown.validInDays) {
            const QDate validUntil = m_today.addDays(*shown.validInDays);
            offer.insert(QStringLiteral("validUntil"), isoDate(validUntil));
            // The offer date is moved to 30 days before the end of validity, but not past today:
            // valid for 7 more days means written 23 days ago, and lapsed 10 days ago means
            // written 40 days ago. An offer without an end keeps its drawn date.
            offer.insert(QStringLiteral("offerDate"), isoDate(std::min(m_today, validUntil.addDays(-30))));
        } else {
            offer.remove(QStringLiteral("validUntil"));
        }
        // The offer may have been drawn as sent, so a draft must lose its PDF state and its
        // delivery again. The opposite case, a drawn draft shown as sent, gets its delivery
        // afterwards from deliverSentOffer().
        if (status == QLatin1String("DRAFT")) {
            offer.insert(QStringLiteral("pdfState"), QStringLiteral("NOT_CREATED"));
            offer.insert(QStringLiteral("deliveryStatus"), QStringLiteral("NOT_SENT"));
            offer.remove(QStringLiteral("latestEmailDelivery"));
        } else {
            offer.insert(QStringLiteral("pdfState"), QStringLiteral("AVAILABLE"));
        }
        // The notes are built from the lines and must therefore be written before the lines are
        // removed.
        if (shown.legacyNotes) {
            offer.insert(QStringLiteral("notes"),
                         legacyScopeNotes(offer.value(QStringLiteral("lines")).toArray()));
            offer.remove(QStringLiteral("lines"));
        }
    }

    // Draws the offers into a list, applies the showcase rows to the first suitable ones, numbers
    // and stores them, and finally finalises those that are no longer drafts.
    void addOffers(qint64 companyId, int count)
    {
        QList<QJsonObject> offers;
        std::size_t showcased = 0;
        for (int i = 0; i < count; ++i) {
            const QDate date = recentDay();
            const QDate validUntil = date.addDays(30);
            const QJsonObject customer = customerFor(companyId);
            QJsonObject offer{{QStringLiteral("companyId"), companyId},
                              {QStringLiteral("offerDate"), isoDate(date)},
                              {QStringLiteral("validUntil"), isoDate(validUntil)},
                              {QStringLiteral("bindingType"), QStringLiteral("BINDING")}};
            setParty(offer, customer);
            setAmounts(offer, drawLines(m_random, date));
            QString status;
            // While an offer is still valid, 30 percent are drafts, 55 percent sent and 15 percent
            // accepted. Once it has lapsed, 50 percent are accepted, 20 declined, 10 cancelled, 15
            // expired and 5 still marked as sent. A validity that ends today counts as valid.
            const int roll = int(m_random.bounded(100));
            if (validUntil >= m_today)
                status = roll < 30   ? QStringLiteral("DRAFT")
                         : roll < 85 ? QStringLiteral("SENT")
                                     : QStringLiteral("ACCEPTED");
            else
                status = roll < 50   ? QStringLiteral("ACCEPTED")
                         : roll < 70 ? QStringLiteral("DECLINED")
                         : roll < 80 ? QStringLiteral("CANCELLED")
                         : roll < 95 ? QStringLiteral("EXPIRED")
                                     : QStringLiteral("SENT");
            offer.insert(QStringLiteral("status"), status);
            const bool sent = status != QLatin1String("DRAFT");
            offer.insert(QStringLiteral("pdfState"),
                         sent ? QStringLiteral("AVAILABLE") : QStringLiteral("NOT_CREATED"));
            const QString email = customer.value(QStringLiteral("email")).toString();
            // The mail goes out after the offer was written.
            const int sentAfter = sent && !email.isEmpty() ? 20 + int(m_random.bounded(400)) : 0;
            offer.insert(QStringLiteral("version"), 1 + int(m_random.bounded(3)));
            const int createdMinute = int(m_random.bounded(300));
            offer.insert(QStringLiteral("createdAt"), stamp(date, createdMinute));
            // Zero stands for "not mailed": a mailed offer has at least 20 minutes here, while
            // drafts and customers without an address have none.
            if (sentAfter > 0) {
                offer.insert(QStringLiteral("deliveryStatus"), QStringLiteral("DELIVERED"));
                offer.insert(QStringLiteral("latestEmailDelivery"),
                             delivery(QStringLiteral("DELIVERED"), QStringLiteral("Zugestellt"), email,
                                      stamp(date, createdMinute + sentAfter)));
            } else {
                offer.insert(QStringLiteral("deliveryStatus"), QStringLiteral("NOT_SENT"));
            }
            offer.insert(QStringLiteral("updatedAt"), stamp(date, 400 + m_random.bounded(300)));
            // Accepted offers stay as drawn: invoices are made from them.
            if (status != QLatin1String("ACCEPTED") && showcased < std::size(kOfferShowcase))
                showcase(offer, kOfferShowcase[showcased++]);
            // Runs after showcase(), which may have turned a draft into a sent offer. It changes
            // nothing for an offer that already has a delivery.
            deliverSentOffer(offer, companyId, stamp(date, createdMinute + 20));
            offers.append(offer);
        }
        // Each offer gets a number, drafts included, unlike the invoices further down.
        const QList<qint64> ids =
            numberAndStore(offers, QStringLiteral("offerDate"), QStringLiteral("offerNumber"),
                           QStringLiteral("AN"), m_store.offers, [](const QJsonObject &) { return true; });
        // The ids exist only in the collection and not in the local list, so the stored offers are
        // read back, finalised and written again. Drafts are left as they are and need no write.
        for (const qint64 id : ids) {
            QJsonObject offer = m_store.offers.value(id);
            if (finaliseHandedOverOffer(offer))
                m_store.offers.replace(id, offer);
        }
    }

    // A sent offer went to its customer by e-mail: one without a delivery (drawn as a draft and
    // shown as sent, or drawn for a customer without an address) gets one at `sentAt`, to the next
    // customer of the company with an address when its own has none. Takes no random numbers.
    void deliverSentOffer(QJsonObject &offer, qint64 companyId, const QString &sentAt)
    {
        if (offer.value(QStringLiteral("status")).toString() != QLatin1String("SENT") ||
            !offer.value(QStringLiteral("latestEmailDelivery")).toObject().isEmpty())
            return;
        if (offer.value(QStringLiteral("customerEmail")).toString().isEmpty()) {
            const QList<QJsonObject> customers = m_store.customers.ofCompany(companyId);
            const qint64 own = offer.value(QStringLiteral("customerId")).toInteger();
            // The search starts behind the offer's own customer and wraps round. With five
            // customers and the own one at index 3 the order is 4, 0, 1, 2, 3. With an empty list
            // the loop body is not entered, so there is no division by zero.
            qsizetype start = 0;
            while (start < customers.size() &&
                   customers.at(start).value(QStringLiteral("id")).toInteger() != own)
                ++start;
            for (qsizetype step = 1; step <= customers.size(); ++step) {
                const QJsonObject &next = customers.at((start + step) % customers.size());
                if (!next.value(QStringLiteral("email")).toString().isEmpty()) {
                    setParty(offer, next);
                    break;
                }
            }
        }
        // Read again because the party may have changed just now. If no customer of the company
        // has an address, the offer stays without a delivery.
        const QString email = offer.value(QStringLiteral("customerEmail")).toString();
        if (email.isEmpty())
            return;
        offer.insert(QStringLiteral("deliveryStatus"), QStringLiteral("DELIVERED"));
        offer.insert(QStringLiteral("latestEmailDelivery"),
                     delivery(QStringLiteral("DELIVERED"), QStringLiteral("Zugestellt"), email, sentAt));
    }

    // An offer that went out was finalised then, as the service does when it sends one: locked,
    // with its PDF stored at that moment (served as the seed's company drew it).
    static bool finaliseHandedOverOffer(QJsonObject &offer)
    {
        // False tells the caller that nothing changed and that the offer need not be stored again.
        if (offer.value(QStringLiteral("status")).toString() == QLatin1String("DRAFT"))
            return false;
        QString at = offer.value(QStringLiteral("latestEmailDelivery"))
                         .toObject()
                         .value(QStringLiteral("sentAt"))
                         .toString();
        // Offers without a recorded mail, such as an accepted one whose customer has no address,
        // are finalised at the time they were created.
        if (at.isEmpty())
            at = offer.value(QStringLiteral("createdAt")).toString();
        DocumentSave::finalizeOfferSnapshot(offer, at);
        return true;
    }

    // `written` are the recurring series' invoices; they count towards the total.
    void addInvoices(qint64 companyId, int count, const QList<QJsonObject> &written)
    {
        // Gathers invoices from three sources: accepted offers, recurring series and new draws.
        // They are stored in one go so that the numbers follow the dates across all three, and the
        // links to offers and credit notes are added afterwards, when the ids are known.
        QList<QJsonObject> invoices;
        int cancelled = 0;
        // Some accepted offers became invoices; they count towards the total.
        for (const QJsonObject &offer : m_store.offers.ofCompany(companyId)) {
            // Converted offers make up a fifth of the target at most, which is 40 of 200.
            if (invoices.size() >= count / 5)
                break;
            // The status is tested first, so only accepted offers use up a draw.
            if (offer.value(QStringLiteral("status")).toString() != QLatin1String("ACCEPTED") || !chance(70))
                continue;
            // The invoice follows 7 to 26 days after the offer. If that lies in the future, the
            // offer stays accepted without an invoice.
            const QDate date =
                QDate::fromString(offer.value(QStringLiteral("offerDate")).toString(), Qt::ISODate)
                    .addDays(7 + m_random.bounded(20));
            if (date > m_today)
                continue;
            const QJsonObject customer =
                m_store.customers.value(offer.value(QStringLiteral("customerId")).toInteger());
            QJsonObject invoice = invoiceOn(companyId, date, customer);
            // Lines and totals are taken over unchanged, so the invoice amounts to exactly what
            // was offered. They must be in place before settle(), which reads the gross amount.
            for (const char *key : {"lines", "netAmount", "taxAmount", "grossAmount"})
                invoice.insert(QLatin1String(key), offer.value(QLatin1String(key)));
            // This link is used twice: it shows where the invoice came from, and the loop after
            // storing uses it to mark the offer as converted.
            invoice.insert(QStringLiteral("sourceOfferId"), offer.value(QStringLiteral("id")));
            invoice.insert(QStringLiteral("sourceOfferNumber"), offer.value(QStringLiteral("offerNumber")));
            cancelled += settle(invoice) ? 1 : 0;
            invoices.append(invoice);
        }
        invoices.append(written);
        // Every cancelled invoice brings its credit note, which counts as well.
        while (invoices.size() + cancelled < count) {
            // The total can end one above the target: at 199 of 200, a cancelled invoice adds
            // itself and its credit note.
            const QDate date = recentDay();
            QJsonObject invoice = invoiceOn(companyId, date, customerFor(companyId));
            setAmounts(invoice, drawLines(m_random, date));
            cancelled += settle(invoice) ? 1 : 0;
            invoices.append(invoice);
        }
        // Drafts are stored with a null number and leave no gap in the sequence.
        const auto numbered = [](const QJsonObject &invoice) {
            return invoice.value(QStringLiteral("status")).toString() != QLatin1String("DRAFT");
        };
        const QList<qint64> ids =
            numberAndStore(invoices, QStringLiteral("invoiceDate"), QStringLiteral("invoiceNumber"),
                           QStringLiteral("RE"), m_store.invoices, numbered);

        // An offer that became an invoice knows it, so it is not converted a second time.
        for (const qint64 id : ids) {
            const QJsonObject invoice = m_store.invoices.value(id);
            // An invoice without a source offer reads as 0 here and is skipped, since ids start at
            // 1.
            const qint64 offerId = invoice.value(QStringLiteral("sourceOfferId")).toInteger();
            if (offerId < 1)
                continue;
            QJsonObject offer = m_store.offers.value(offerId);
            offer.insert(QStringLiteral("convertedInvoiceId"), id);
            m_store.offers.replace(offerId, offer);
        }

        // Built only now because a credit note refers to the id and the number of the invoice it
        // cancels, and both are assigned when the invoices are stored.
        QList<QJsonObject> creditNotes;
        for (const qint64 id : ids) {
            const QJsonObject invoice = m_store.invoices.value(id);
            if (invoice.value(QStringLiteral("status")).toString() == QLatin1String("CANCELLED"))
                creditNotes.append(creditNoteFor(invoice));
        }
        // Credit notes live in the same collection as the invoices and share its ids, but "GS" has
        // a sequence of its own. Numbering the invoices first does not affect it.
        const QList<qint64> creditIds =
            numberAndStore(creditNotes, QStringLiteral("invoiceDate"), QStringLiteral("invoiceNumber"),
                           QStringLiteral("GS"), m_store.invoices, numbered);
        // The cancelled invoice knows the credit note that cancelled it.
        for (const qint64 creditId : creditIds) {
            QJsonObject creditNote = m_store.invoices.value(creditId);
            // The file name contains the number, which is known only after numberAndStore().
            creditNote.insert(QStringLiteral("pdfFileName"),
                              QStringLiteral("Gutschrift-") +
                                  creditNote.value(QStringLiteral("invoiceNumber")).toString() +
                                  QStringLiteral(".pdf"));
            m_store.invoices.replace(creditId, creditNote);
            const qint64 creditedId = creditNote.value(QStringLiteral("creditedInvoiceId")).toInteger();
            // replace() swaps the whole record, so the stored invoice is read, extended by the two
            // fields and written back.
            QJsonObject credited = m_store.invoices.value(creditedId);
            credited.insert(QStringLiteral("creditNoteId"), creditId);
            credited.insert(QStringLiteral("creditNoteNumber"),
                            creditNote.value(QStringLiteral("invoiceNumber")));
            m_store.invoices.replace(creditedId, credited);
        }
    }

    // Sent invoices more than a week overdue have been dunned: one notice per level reached,
    // a level for every further three weeks.
    void addDunningNotices(qint64 companyId)
    {
        static const QStringList levels{QStringLiteral("PAYMENT_REMINDER"), QStringLiteral("FIRST_DUNNING"),
                                        QStringLiteral("FINAL_DUNNING")};
        for (const QJsonObject &invoice : m_store.invoices.ofCompany(companyId)) {
            // Partially paid invoices are dunned as well, for what is still open. Credit notes
            // share the collection and are excluded by their document type.
            if (invoice.value(QStringLiteral("status")).toString() != QLatin1String("SENT") ||
                invoice.value(QStringLiteral("documentType")).toString() != QLatin1String("INVOICE") ||
                invoice.value(QStringLiteral("paymentStatus")).toString() == QLatin1String("PAID"))
                continue;
            const QDate due =
                QDate::fromString(invoice.value(QStringLiteral("dueDate")).toString(), Qt::ISODate);
            const qint64 late = due.daysTo(m_today);
            if (late <= 7)
                continue;
            // 8 to 28 days late gives one notice, 29 to 49 gives two, and from 50 days on it is
            // three, the number of levels.
            const int reached = int(std::min<qint64>(3, 1 + (late - 8) / 21));
            const QString email = invoice.value(QStringLiteral("customerEmail")).toString();
            for (int level = 0; level < reached; ++level) {
                // The notices are dated 8, 29 and 50 days after the due date. These are the same
                // limits by which `reached` was counted, so no notice is dated in the future.
                const QDate noticeDate = due.addDays(8 + 21 * level);
                // The fee is 0, 5 and 10 euros for the three levels. A notice's total is the open
                // amount plus its own fee only: 100 open gives 100, 105 and 110.
                const double fee = level == 0 ? 0 : 5.0 * level;
                const bool mailed = !email.isEmpty();
                // The new term is 10 days from the notice and 7 for the last level. Without an
                // e-mail address the notice counts as delivered by PDF and the recipient is null.
                QJsonObject notice{
                    {QStringLiteral("companyId"), companyId},
                    {QStringLiteral("customerId"), invoice.value(QStringLiteral("customerId"))},
                    {QStringLiteral("customerName"), invoice.value(QStringLiteral("customerName"))},
                    {QStringLiteral("invoiceId"), invoice.value(QStringLiteral("id"))},
                    {QStringLiteral("invoiceNumber"), invoice.value(QStringLiteral("invoiceNumber"))},
                    {QStringLiteral("level"), levels.at(level)},
                    {QStringLiteral("noticeDate"), isoDate(noticeDate)},
                    {QStringLiteral("dueDate"), isoDate(noticeDate.addDays(level == 2 ? 7 : 10))},
                    {QStringLiteral("feeAmount"), fee},
                    {QStringLiteral("totalAmount"),
                     cents(invoice.value(QStringLiteral("openAmount")).toDouble() + fee)},
                    {QStringLiteral("currency"), QStringLiteral("EUR")},
                    {QStringLiteral("delivery"), mailed ? QStringLiteral("EMAIL") : QStringLiteral("PDF")},
                    {QStringLiteral("recipientEmail"),
                     mailed ? QJsonValue(email) : QJsonValue(QJsonValue::Null)},
                    {QStringLiteral("pdfFileName"),
                     QStringLiteral("Mahnung-%1-%2.pdf")
                         .arg(invoice.value(QStringLiteral("invoiceNumber")).toString())
                         .arg(level + 1)},
                    {QStringLiteral("createdAt"), stamp(noticeDate, 480)}};
                if (mailed)
                    notice.insert(QStringLiteral("emailDelivery"),
                                  QJsonObject{{QStringLiteral("status"), QStringLiteral("DELIVERED")},
                                              {QStringLiteral("statusLabel"), QStringLiteral("Zugestellt")}});
                m_store.dunningNotices.insert(notice);
            }
        }
    }

    // Two running series and an archived one, for business customers, with the invoices they
    // wrote on their schedule up to today (the archived one's up to its archiving); drawn
    // without the random source. Answers those invoices, not yet stored.
    QList<QJsonObject> addRecurringSeries(qint64 companyId)
    {
        QList<QJsonObject> invoices;
        QList<QJsonObject> businesses;
        for (const QJsonObject &customer : m_store.customers.ofCompany(companyId)) {
            // The customer's address is copied into the invoice template below, so businesses
            // without one are passed over.
            if (!customer.value(QStringLiteral("businessName")).toString().isEmpty() &&
                !customer.value(QStringLiteral("addressLine")).toString().isEmpty())
                businesses.append(customer);
        }
        // Each plan takes one business by its index, so three are needed; with fewer, no series is
        // made and the invoices come from the other two sources.
        if (businesses.size() < 3)
            return invoices;
        // The braces in a description are placeholders that stay in the stored template, so that
        // each run's month or year can differ.
        struct Plan
        {
            const char *name;
            const char *interval;
            int count;
            const char *code;
            const char *description;
            const char *details;
            const char *unit;
            double quantity;
            double price;
            bool archived;
        };
        const Plan plans[] = {
            {"Webhosting und Wartung", "MONTHLY", 1, "WART", "Wartung {monat} {jahr}",
             "Updates, Sicherung und Überwachung der Website.", "FLAT", 1, 89, false},
            {"Social-Media-Betreuung", "QUARTERLY", 1, "SOME", "Betreuung Social Media ab {monat}",
             "Redaktionsplan, Beiträge und Auswertung.", "HOUR", 6, 75, false},
            {"Logo-Lizenz", "YEARLY", 1, "LIZ", "Nutzungslizenz {jahr}", "Jährliche Lizenz für das Logo.",
             "FLAT", 1, 240, true},
        };
        // The first of the current month is the anchor for the start dates, so the series begin on
        // a day that exists in each month.
        const QDate start(m_today.year(), m_today.month(), 1);
        for (int i = 0; i < int(std::size(plans)); ++i) {
            const Plan &plan = plans[i];
            const QJsonObject customer = businesses.at(i);
            // The quarterly plan gives 6 × 75 = 450 net, 90 tax and 540 gross.
            const double net = cents(plan.quantity * plan.price);
            const double tax = cents(net * 0.2);
            const QJsonObject line{{QStringLiteral("position"), 1},
                                   {QStringLiteral("serviceCode"), QString::fromLatin1(plan.code)},
                                   {QStringLiteral("description"), QString::fromUtf8(plan.description)},
                                   {QStringLiteral("serviceDetails"), QString::fromUtf8(plan.details)},
                                   {QStringLiteral("quantity"), plan.quantity},
                                   {QStringLiteral("unitType"), QString::fromLatin1(plan.unit)},
                                   {QStringLiteral("unitPrice"), plan.price},
                                   {QStringLiteral("taxRatePercent"), 20}};
            QJsonObject invoiceTemplate{
                {QStringLiteral("companyId"), companyId},
                {QStringLiteral("invoiceNumber"), QJsonValue::Null},
                {QStringLiteral("status"), QStringLiteral("DRAFT")},
                {QStringLiteral("paymentStatus"), QStringLiteral("OPEN")},
                {QStringLiteral("invoiceDate"), isoDate(start)},
                {QStringLiteral("dueDate"), isoDate(start.addDays(14))},
                {QStringLiteral("notes"), QStringLiteral("Vielen Dank für die Zusammenarbeit.")},
                {QStringLiteral("lines"), QJsonArray{line}},
                {QStringLiteral("netAmount"), net},
                {QStringLiteral("taxAmount"), tax},
                {QStringLiteral("grossAmount"), cents(net + tax)}};
            setParty(invoiceTemplate, customer);
            for (const char *key : {"addressLine", "postalCode", "city", "country"}) {
                // Puts "customer" in front and capitalises the first letter, so "postalCode"
                // becomes "customerPostalCode".
                const QString name = QLatin1String("customer") + QChar::fromLatin1(key[0]).toUpper() +
                                     QString::fromLatin1(key + 1);
                invoiceTemplate.insert(name, customer.value(QLatin1String(key)));
            }
            // The series start four, five and six months before the current month.
            const QDate created = start.addMonths(-4 - i);
            QJsonObject series{
                {QStringLiteral("companyId"), companyId},
                {QStringLiteral("name"), QString::fromUtf8(plan.name)},
                {QStringLiteral("interval"), QString::fromLatin1(plan.interval)},
                {QStringLiteral("intervalCount"), plan.count},
                {QStringLiteral("startDate"), isoDate(created)},
                {QStringLiteral("endDate"), QJsonValue::Null},
                {QStringLiteral("nextRunDate"),
                 plan.archived ? QJsonValue(QJsonValue::Null) : QJsonValue(isoDate(start.addMonths(1)))},
                {QStringLiteral("mode"), QStringLiteral("DRAFT")},
                {QStringLiteral("active"), !plan.archived},
                {QStringLiteral("version"), 1},
                {QStringLiteral("deletedAt"),
                 plan.archived ? QJsonValue(stamp(m_today.addDays(-10), 300)) : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("lastError"), QJsonValue::Null},
                {QStringLiteral("generatedInvoiceCount"), 0},
                {QStringLiteral("template"), invoiceTemplate},
                {QStringLiteral("createdAt"), stamp(created, 200)},
                {QStringLiteral("updatedAt"), stamp(created, 260)}};
            // Stored first and read back, because the id is assigned on insertion and the invoices
            // below are made from the series with its id. Count and run dates follow with
            // replace().
            const qint64 seriesId = m_store.recurringInvoices.insert(series);
            series = m_store.recurringInvoices.value(seriesId);
            // The archived series stops on the same day that "deletedAt" names, ten days ago.
            const QDate until = plan.archived ? m_today.addDays(-10) : m_today;
            const QList<QDate> runs = DemoRecurring::runDatesUntil(series, until);
            for (const QDate &run : runs)
                invoices.append(seriesInvoice(series, run));
            series.insert(QStringLiteral("generatedInvoiceCount"), int(runs.size()));
            // A series without any run keeps no "lastRunDate" at all.
            if (!runs.isEmpty())
                series.insert(QStringLiteral("lastRunDate"), isoDate(runs.last()));
            // The search starts tomorrow because a run due today is already among the invoices. It
            // replaces the provisional date set above; the archived series keeps its null.
            if (!plan.archived)
                series.insert(QStringLiteral("nextRunDate"),
                              isoDate(DemoRecurring::firstRunFrom(series, m_today.addDays(1))));
            m_store.recurringInvoices.replace(seriesId, series);
        }
        return invoices;
    }

    // A run's invoice as it stands today: finalised and sent on its date, paid a few days
    // before it fell due when that day has passed, else still open.
    QJsonObject seriesInvoice(const QJsonObject &series, const QDate &run)
    {
        QJsonObject invoice = DemoRecurring::invoiceForRun(m_store, series, run, true);
        const double gross = invoice.value(QStringLiteral("grossAmount")).toDouble();
        const QDate due = QDate::fromString(invoice.value(QStringLiteral("dueDate")).toString(), Qt::ISODate);
        // An invoice due today still counts as open, only one from yesterday or earlier as paid.
        const bool paid = due < m_today;
        // Used only for paid invoices. Their due date has passed, so three days before it is in
        // the past too.
        const QDate paidOn = std::min(m_today, due.addDays(-3));
        invoice.insert(QStringLiteral("serviceDate"), isoDate(run));
        invoice.insert(QStringLiteral("status"), paid ? QStringLiteral("PAID") : QStringLiteral("SENT"));
        invoice.insert(QStringLiteral("paymentStatus"),
                       paid ? QStringLiteral("PAID") : QStringLiteral("OPEN"));
        // Paid and open amount add up to the gross amount in either case.
        invoice.insert(QStringLiteral("paidAmount"), paid ? gross : 0);
        invoice.insert(QStringLiteral("openAmount"), paid ? 0 : gross);
        if (paid)
            invoice.insert(QStringLiteral("paidAt"), isoDate(paidOn));
        const QString email = invoice.value(QStringLiteral("customerEmail")).toString();
        if (email.isEmpty()) {
            invoice.insert(QStringLiteral("deliveryStatus"), QStringLiteral("NOT_SENT"));
        } else {
            invoice.insert(QStringLiteral("deliveryStatus"), QStringLiteral("DELIVERED"));
            invoice.insert(
                QStringLiteral("latestEmailDelivery"),
                delivery(QStringLiteral("DELIVERED"), QStringLiteral("Zugestellt"), email, stamp(run, 130)));
        }
        invoice.insert(QStringLiteral("version"), 2);
        // On the day of the run the invoice is created at 10:00 UTC and mailed at 10:10. The last
        // change is at 10:20, on the run day or, once paid, on the day of payment.
        invoice.insert(QStringLiteral("createdAt"), stamp(run, 120));
        invoice.insert(QStringLiteral("updatedAt"), stamp(paid ? paidOn : run, 140));
        return invoice;
    }

    // Expects an invoice as stored, with id and number. It starts from a copy, so customer,
    // company and currency carry over, and then overwrites what differs.
    QJsonObject creditNoteFor(const QJsonObject &invoice)
    {
        QJsonObject creditNote = invoice;
        // The copy must not pass for the invoice itself, nor for a document made from the offer;
        // only the invoice came from that.
        creditNote.remove(QStringLiteral("id"));
        creditNote.remove(QStringLiteral("sourceOfferId"));
        creditNote.remove(QStringLiteral("sourceOfferNumber"));
        const QDate due = QDate::fromString(invoice.value(QStringLiteral("dueDate")).toString(), Qt::ISODate);
        // Dated up to 19 days after the due date but not after today. settle() cancels only
        // invoices that are already overdue, so the credit note is not dated before the due date.
        const QDate date = std::min(m_today, due.addDays(m_random.bounded(20)));
        creditNote.insert(QStringLiteral("documentType"), QStringLiteral("CREDIT_NOTE"));
        creditNote.insert(QStringLiteral("status"), QStringLiteral("SENT"));
        creditNote.insert(QStringLiteral("paymentStatus"), QStringLiteral("PAID"));
        creditNote.insert(QStringLiteral("invoiceDate"), isoDate(date));
        creditNote.insert(QStringLiteral("dueDate"), isoDate(date));
        // Nothing is owed on a credit note, so both amounts are zero although its totals are not.
        creditNote.insert(QStringLiteral("paidAmount"), 0);
        creditNote.insert(QStringLiteral("openAmount"), 0);
        creditNote.insert(QStringLiteral("creditedInvoiceId"), invoice.value(QStringLiteral("id")));
        creditNote.insert(QStringLiteral("creditedInvoiceNumber"),
                          invoice.value(QStringLiteral("invoiceNumber")));
        // The totals change their sign: a gross amount of 213.60 becomes -213.60 and the two
        // cancel out. The lines are converted separately.
        for (const char *key : {"netAmount", "taxAmount", "grossAmount"})
            creditNote.insert(QLatin1String(key), -invoice.value(QLatin1String(key)).toDouble());
        creditNote.insert(QStringLiteral("lines"),
                          DemoDocuments::creditNoteLines(invoice.value(QStringLiteral("lines")).toArray()));
        creditNote.insert(QStringLiteral("createdAt"), stamp(date, m_random.bounded(300)));
        creditNote.insert(QStringLiteral("updatedAt"), stamp(date, 400 + m_random.bounded(300)));
        return creditNote;
    }

    // Gives the frame of an invoice without amounts; the caller has to add lines and totals before
    // settle(). The term is 14 days in 70 percent of the cases and otherwise 30, at the cost of
    // one draw.
    QJsonObject invoiceOn(qint64 companyId, const QDate &date, const QJsonObject &customer)
    {
        QJsonObject invoice{{QStringLiteral("companyId"), companyId},
                            {QStringLiteral("documentType"), QStringLiteral("INVOICE")},
                            {QStringLiteral("invoiceDate"), isoDate(date)},
                            {QStringLiteral("dueDate"), isoDate(date.addDays(chance(70) ? 14 : 30))},
                            {QStringLiteral("serviceDate"), isoDate(date)}};
        setParty(invoice, customer);
        return invoice;
    }

    // Decides what happened to an invoice since it was written; answers whether it was cancelled.
    bool settle(QJsonObject &invoice)
    {
        const QDate date =
            QDate::fromString(invoice.value(QStringLiteral("invoiceDate")).toString(), Qt::ISODate);
        const QDate due = QDate::fromString(invoice.value(QStringLiteral("dueDate")).toString(), Qt::ISODate);
        const double gross = invoice.value(QStringLiteral("grossAmount")).toDouble();
        // One draw decides the outcome, and the branches below divide the range from 0 to 99 among
        // themselves.
        const int roll = int(m_random.bounded(100));
        QString status = QStringLiteral("SENT");
        QString payment = QStringLiteral("OPEN");
        double paid = 0;
        // Not yet due: 25 percent drafts, 10 finalised, 10 partially paid, 10 paid, 45 sent and
        // open. Up to 90 days overdue: 55 paid, 30 open, 8 partially paid, 7 cancelled. Older: 90
        // paid, 3 open, 2 partially paid, 5 cancelled. Partially paid invoices keep the status
        // SENT.
        if (due >= m_today) {
            if (roll < 25)
                status = QStringLiteral("DRAFT");
            else if (roll < 35)
                status = QStringLiteral("FINALIZED");
            else if (roll < 45)
                payment = QStringLiteral("PARTIALLY_PAID");
            else if (roll < 55)
                status = QStringLiteral("PAID");
        } else if (due.daysTo(m_today) <= 90) {
            // Recently due: almost a third still waits for its money (sent, nothing paid).
            if (roll < 55)
                status = QStringLiteral("PAID");
            else if (roll >= 93)
                status = QStringLiteral("CANCELLED");
            else if (roll >= 85)
                payment = QStringLiteral("PARTIALLY_PAID");
        } else {
            // Older ones are settled, but for a few that were never paid.
            if (roll < 90)
                status = QStringLiteral("PAID");
            else if (roll >= 95)
                status = QStringLiteral("CANCELLED");
            else if (roll >= 93)
                payment = QStringLiteral("PARTIALLY_PAID");
        }
        if (status == QLatin1String("PAID")) {
            payment = QStringLiteral("PAID");
            paid = gross;
            // Payment arrives 3 days after the invoice date at the earliest and up to 12 days
            // after the due date: with a 14-day term on day 3 to 26. A later day than today is set
            // to today.
            invoice.insert(
                QStringLiteral("paidAt"),
                isoDate(std::min(m_today, date.addDays(3 + m_random.bounded(int(date.daysTo(due)) + 10)))));
        } else if (payment == QLatin1String("PARTIALLY_PAID")) {
            // Between 30 and 70 percent of the gross amount, so something is both paid and still
            // open.
            paid = cents(gross * (0.3 + 0.4 * m_random.generateDouble()));
        }
        invoice.insert(QStringLiteral("status"), status);
        // A draft asks for no payment yet, so its payment status is null and not OPEN.
        invoice.insert(QStringLiteral("paymentStatus"),
                       status == QLatin1String("DRAFT") ? QJsonValue(QJsonValue::Null) : QJsonValue(payment));
        invoice.insert(QStringLiteral("paidAmount"), paid);
        invoice.insert(QStringLiteral("openAmount"), cents(gross - paid));
        const bool draft = status == QLatin1String("DRAFT");
        // Lock, PDF and snapshot follow from the status together: a draft has none of them, the
        // others have all three.
        invoice.insert(QStringLiteral("locked"), !draft);
        invoice.insert(QStringLiteral("pdfState"),
                       draft ? QStringLiteral("NOT_CREATED") : QStringLiteral("AVAILABLE"));
        invoice.insert(QStringLiteral("snapshotState"),
                       draft ? QStringLiteral("NOT_CREATED") : QStringLiteral("CREATED"));
        const QString email = invoice.value(QStringLiteral("customerEmail")).toString();
        // A finalised invoice is complete but has not gone out, so like a draft it has no
        // delivery.
        const bool mailed = !draft && status != QLatin1String("FINALIZED") && !email.isEmpty();
        // The chance is drawn only for mailed invoices, of which 3 percent bounce.
        const bool bounced = mailed && chance(3);
        // Mailed after it was written and finalised.
        const int sentAfter = mailed ? 20 + int(m_random.bounded(300)) : 0;
        // Drafts are at version 1, the others at 2 to 4, since they have been changed at least
        // once.
        invoice.insert(QStringLiteral("version"), draft ? 1 : 2 + int(m_random.bounded(3)));
        const int createdMinute = int(m_random.bounded(300));
        invoice.insert(QStringLiteral("createdAt"), stamp(date, createdMinute));
        if (mailed) {
            invoice.insert(QStringLiteral("deliveryStatus"),
                           bounced ? QStringLiteral("BOUNCED") : QStringLiteral("DELIVERED"));
            invoice.insert(
                QStringLiteral("latestEmailDelivery"),
                delivery(bounced ? QStringLiteral("BOUNCED") : QStringLiteral("DELIVERED"),
                         bounced ? QStringLiteral("Nicht zugestellt") : QStringLiteral("Zugestellt"), email,
                         stamp(date, createdMinute + sentAfter)));
        } else {
            invoice.insert(QStringLiteral("deliveryStatus"), QStringLiteral("NOT_SENT"));
        }
        invoice.insert(QStringLiteral("updatedAt"), stamp(date, 400 + m_random.bounded(300)));

        // The caller counts this, because a cancelled invoice will bring a second document.
        return status == QLatin1String("CANCELLED");
    }

    // Numbers the documents per year in date order, stores them and answers their ids.
    template <typename Numbered>
    QList<qint64> numberAndStore(QList<QJsonObject> &documents, const QString &dateKey,
                                 const QString &numberKey, const QString &prefix, DemoCollection &collection,
                                 Numbered numbered)
    {
        // Sorting comes before storing, so the ids rise with the date just like the numbers. The
        // stable sort keeps documents of the same day in the order in which they were drawn.
        std::stable_sort(documents.begin(), documents.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            return a.value(dateKey).toString() < b.value(dateKey).toString();
        });
        // The counters start afresh with each call, so the documents of one prefix have to be
        // passed in a single call or numbers would repeat.
        QHash<int, int> perYear;
        QList<qint64> ids;
        for (QJsonObject &document : documents) {
            if (numbered(document)) {
                const int year = QDate::fromString(document.value(dateKey).toString(), Qt::ISODate).year();
                // The seventh document of a year gets 0007 behind the prefix and the year. The
                // padding is a minimum width: after 9999 the number simply becomes longer.
                document.insert(numberKey, QStringLiteral("%1-%2-%3")
                                               .arg(prefix)
                                               .arg(year)
                                               .arg(++perYear[year], 4, 10, QLatin1Char('0')));
            } else {
                document.insert(numberKey, QJsonValue::Null);
            }
            // insert() works on its own copy, so the documents in the caller's list get their
            // number but not their id.
            ids.append(collection.insert(document));
        }
        return ids;
    }

    DemoStore &m_store;
    QRandomGenerator m_random;
    QDate m_today;
    QDateTime m_now;
    int m_scale;
    QList<Place> m_places;
    // Filled by customerFor() on first use and not refreshed afterwards.
    QList<QJsonObject> m_customers;
};

} // namespace

// Only the demo data set brings business data; any other value gives the accounts alone. The store
// is marked as seeded after the last record is written.
void DemoData::populate(DemoStore &store, const DemoOptions &options)
{
    Generator(store, options).run(options.dataSet == DemoDataSet::demo);
    store.markSeeded();
}

QString DemoData::austrianIban(const QString &bankCode, const QString &account)
{
    // ISO 13616: the country letters (A = 10, T = 29) and "00" go behind the account
    // number, and 98 minus the remainder by 97 gives the check digits.
    const QString digits = bankCode + account + QStringLiteral("102900");
    // The number has 22 digits with a five-digit bank code and an eleven-digit account, too many
    // for an integer type, so the remainder is carried along digit by digit. For the demo company
    // it ends at 62, which gives the check digits 36.
    int remainder = 0;
    for (const QChar c : digits)
        remainder = (remainder * 10 + c.digitValue()) % 97;
    // The check digits are padded to two places. Bank code and account are not padded, so callers
    // must pass them at full length, leading zeros included.
    return QStringLiteral("AT%1%2%3").arg(98 - remainder, 2, 10, QLatin1Char('0')).arg(bankCode, account);
}

QString DemoData::austrianUid(const QString &sevenDigits)
{
    // Every second digit is doubled and its digit sum taken; the check digit closes the sum.
    int sum = 0;
    // For 7340129 the digits count 7, 6, 4, 0, 1, 4 and 9, together 31. With 4 added that is 35,
    // and 5 is missing to the next ten, so the check digit is 5. Fewer than seven digits would be
    // read past the end.
    for (int i = 0; i < 7; ++i) {
        int digit = sevenDigits.at(i).digitValue();
        if (i % 2 == 1) {
            digit *= 2;
            // Doubling gives 18 at most, so adding tens and units is enough: 7 becomes 14 and then
            // 5.
            digit = digit / 10 + digit % 10;
        }
        sum += digit;
    }
    // The outer remainder turns a 10 into 0 when the sum already ends in zero.
    const int check = (10 - (sum + 4) % 10) % 10;
    return QStringLiteral("ATU") + sevenDigits + QString::number(check);
}

QString DemoData::federalStateOf(const QString &postalCode)
{
    // Text that is not a number becomes 0, which matches no range and gives an empty result.
    const int code = postalCode.toInt();
    if (code >= 1000 && code < 2000)
        return QStringLiteral("Wien");
    if (code >= 2000 && code < 4000)
        return QStringLiteral("Niederösterreich");
    if (code >= 4000 && code < 5000)
        return QStringLiteral("Oberösterreich");
    // Must be tested before the range from 5000 to 5999 that encloses it: 5230 belongs here, 5020
    // to the next one.
    if (code >= 5200 && code < 5300)
        return QStringLiteral("Oberösterreich");
    if (code >= 5000 && code < 6000)
        return QStringLiteral("Salzburg");
    // Again the narrower range comes first; behind the test for 6000 to 6999 it would not be
    // reached.
    if (code >= 6700 && code < 7000)
        return QStringLiteral("Vorarlberg");
    if (code >= 6000 && code < 7000)
        return QStringLiteral("Tirol");
    if (code >= 7000 && code < 8000)
        return QStringLiteral("Burgenland");
    if (code >= 8000 && code < 9000)
        return QStringLiteral("Steiermark");
    // The codes from 9900 on belong to the same state as most of the 6000s, although they adjoin
    // the range below.
    if (code >= 9900 && code < 10000)
        return QStringLiteral("Tirol");
    if (code >= 9000 && code < 9900)
        return QStringLiteral("Kärnten");
    return {};
}

} // namespace torvana::demo
