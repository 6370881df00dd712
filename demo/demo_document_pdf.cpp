/*
 * Turns an offer, invoice, credit note or dunning notice into the bytes of an A4 PDF with German
 * texts. Work runs in two steps: pdfContent or dunningLetterPdf gathers a JSON record, its
 * customer and its company into one PdfContent, and drawContentPdf has PdfPainter lay that out, or
 * writes a plain page when no GUI application runs. The painter works from top to bottom with one
 * shared cursor, so its parts must run in order. The store keeps drawn files under a key of kind
 * and id. servedDocumentPdf returns such a copy for a finalised document and draws other documents
 * afresh on each call.
 */
#include "demo/demo_document_pdf.h"

#include "demo/demo_format.h"
#include "demo/demo_pdf.h"
#include "demo/demo_store.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace torvana::demo {

namespace {

// The page in points (72 per inch): A4 with 56-point margins.
constexpr double kPdfPageWidth = 595;
// A4 is about 595.28 by 841.89 points; the layout counts in the nearest whole points.
constexpr double kPdfPageHeight = 842;
constexpr double kPdfLeft = 56;
constexpr double kPdfRight = kPdfPageWidth - 56;
// The footer's rule lies here. Table rows and totals must end 20 points above it, the closing
// texts 10 points above it.
constexpr double kPdfFooterTop = 770;

const QColor kPdfInk(0x14, 0x1B, 0x2D);
const QColor kPdfMuted(0x5B, 0x66, 0x7A);
const QColor kPdfRule(0xD5, 0xDA, 0xE3);
const QColor kPdfBrand(0x14, 0x63, 0xFF);
const QColor kPdfBand(0xF1, 0xF4, 0xF9);

// Reads a field as trimmed text whether it is stored as a string or a number, so a postal code
// 1010 and "1010" print alike. A missing, null or boolean value gives an empty string, which
// callers take as "not set".
QString pdfField(const QJsonObject &record, const char *key)
{
    const QJsonValue value = record.value(QLatin1String(key));
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString().trimmed();
}

// Rounds to whole cents, halves away from zero: 0.125 becomes 12.5, then 13, so 0.13.
double pdfCents(double amount)
{
    return std::round(amount * 100) / 100;
}

QString pdfNumber(double amount, int decimals)
{
    return DemoFormat::number(amount, decimals);
}

QString pdfMoney(double amount, const QString &currency)
{
    return DemoFormat::money(amount, currency);
}

// A quantity without needless zeros: "2", "1,5".
QString pdfQuantity(double quantity)
{
    // With two decimals "2,00" loses three characters, "1,50" loses one and "1,25" stays. The
    // ",00" case comes first, since the second case would cut only one of its zeros. Both tests
    // rely on the decimal comma in the formatted number.
    QString text = pdfNumber(quantity, 2);
    if (text.endsWith(QLatin1String(",00")))
        text.chop(3);
    else if (text.contains(QLatin1Char(',')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

// Callers test the result for emptiness to decide whether there is a date to show, rather than
// testing the stored field.
QString pdfDate(const QString &iso)
{
    return DemoFormat::date(iso);
}

// The unit as printed after a quantity. A line without a unit counts as hours. A value outside the
// four known ones falls through to the line's own unit name, and to "Einh." when that is empty
// too.
QString pdfUnit(const QJsonObject &line)
{
    const QString unit = pdfField(line, "unitType");
    if (unit == QLatin1String("HOUR") || unit.isEmpty())
        return QStringLiteral("Std.");
    if (unit == QLatin1String("PIECE"))
        return QStringLiteral("Stk.");
    if (unit == QLatin1String("FLAT"))
        return QStringLiteral("pauschal");
    if (unit == QLatin1String("UNIT"))
        return QStringLiteral("Einh.");
    const QString custom = pdfField(line, "customUnitName");
    return custom.isEmpty() ? QStringLiteral("Einh.") : custom;
}

// The notes as plain text: markup and the offer's scope block left out.
QString pdfNotes(const QString &notes)
{
    static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>|</p>|</li>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = notes;
    // Everything from the first "Leistungsumfang" to the end is cut. For an offer without stored
    // lines, pdfScopeLines reads that block from the untouched notes and it appears as table rows
    // instead.
    const qsizetype scope = text.indexOf(QStringLiteral("Leistungsumfang"));
    if (scope >= 0)
        text = text.left(scope);
    // Breaks and closing paragraph or list tags become line feeds before the remaining tags go;
    // the other way round, the texts of neighbouring paragraphs would run together.
    text.replace(breaks, QStringLiteral("\n")).remove(tags);
    // The ampersand is decoded last, so an escaped "&amp;nbsp;" ends as the literal text "&nbsp;"
    // and not as a space.
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.trimmed();
}

// One table row. The texts are formatted for printing already, while the amounts stay numbers:
// they feed the sums, and the painter formats the net amount when it draws the row.
struct PdfLine
{
    QString position;
    QString description;
    QString details;
    QString quantity;
    QString unitPrice;
    // In percent, so 20 stands for 20 %. It is also the key under which the row's tax is summed in
    // taxByRate.
    double taxRate = 0;
    double net = 0;
    double tax = 0;
};

// Everything the painter needs, so that it reads neither the store nor JSON. Amounts are in units
// of the currency, not in cents. An empty heading, intro, closing or notes text is skipped or
// replaced when drawing.
struct PdfContent
{
    QString title;
    QString number;
    // Label and value in the order they are printed on the right of the head. Both builders remove
    // pairs with an empty value before drawing.
    QList<std::pair<QString, QString>> facts;
    QStringList sender;
    QStringList recipient;
    QList<PdfLine> lines;
    // Tax sums by rate. The map is sorted by key, so the totals list a 10 % row before a 20 % row
    // whatever the order of the lines.
    QMap<double, double> taxByRate;
    double net = 0;
    double tax = 0;
    double gross = 0;
    QString currency;
    QString closing;
    QString notes;
    // A letter (the dunning notice): its heading, the greeting and text before a table of
    // description and amount, and one total under its own label.
    bool letter = false;
    QString heading;
    QString intro;
    // Printed by a letter's totals and by the plain page. The totals of offers and invoices write
    // their label themselves, so changing this one does not alter them.
    QString totalLabel = QStringLiteral("Gesamtbetrag");
    // Sets the rates of the rows to 0, leaves the tax rows out of the totals and adds the
    // exemption note below them.
    bool smallBusiness = false;
    QString companyName;
    QStringList footerCompany;
    QStringList footerContact;
    QStringList footerBank;
    QImage logo;
};

// Decodes a logo held as a data URL: what follows the first comma is taken as Base64. Any other
// kind of address, or bytes that are no readable image, give a null image, and paintLogo then
// draws the initials.
QImage pdfLogo(const QJsonObject &company)
{
    const QString url = pdfField(company, "logoDataUrl");
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (!url.startsWith(QLatin1String("data:image/")) || comma < 0)
        return QImage();
    return QImage::fromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()));
}

// The company's part of every page: name, logo, the sender line and the footer.
void pdfCompanyParts(PdfContent &content, const QJsonObject &company, const QString &fallbackName)
{
    // The record's own name wins over the fallback. pdfContent passes the company name noted in
    // the document, the dunning letter passes none.
    content.companyName = pdfField(company, "name");
    if (content.companyName.isEmpty())
        content.companyName = fallbackName;
    const QString companyStreet = pdfField(company, "addressLine");
    // Trimming leaves no stray space when only the postal code or only the city is known, and an
    // empty string when both are missing, which the clean-up below removes.
    const QString companyCity =
        (pdfField(company, "postalCode") + QLatin1Char(' ') + pdfField(company, "city")).trimmed();
    // The name has to come first: paintHead prints the list from its second entry on beneath the
    // separately drawn name.
    content.sender = {content.companyName, companyStreet, companyCity};
    content.sender.removeAll(QString());
    content.logo = pdfLogo(company);
    content.footerCompany = {content.companyName, companyStreet, companyCity};
    if (!pdfField(company, "uidNumber").isEmpty())
        content.footerCompany.append(QStringLiteral("UID: ") + pdfField(company, "uidNumber"));
    if (!pdfField(company, "commercialRegisterNumber").isEmpty())
        content.footerCompany.append(pdfField(company, "commercialRegisterNumber"));
    content.footerContact = {pdfField(company, "ownerName"), pdfField(company, "phone"),
                             pdfField(company, "email"), pdfField(company, "website")};
    content.footerBank = {pdfField(company, "bankName")};
    if (!pdfField(company, "iban").isEmpty())
        content.footerBank.append(QStringLiteral("IBAN: ") + pdfField(company, "iban"));
    if (!pdfField(company, "bic").isEmpty())
        content.footerBank.append(QStringLiteral("BIC: ") + pdfField(company, "bic"));
    // Empty entries go last, over all three columns at once, so that a missing phone number or
    // website leaves no blank row in the footer.
    for (QStringList *list : {&content.footerCompany, &content.footerContact, &content.footerBank})
        list->removeAll(QString());
}

// The tax rate of an offer without lines: its tax over its net, whole percent; 20 % without them.
double pdfScopeTaxRate(const QJsonObject &offer, bool smallBusiness)
{
    if (smallBusiness)
        return 0;
    // Net 33.33 and tax 6.67 give 20.01, rounded to 20, so cent rounding in the stored tax does
    // not produce an odd rate. A net of 0 would divide by zero and takes 20 instead.
    const double net = offer.value(QStringLiteral("netAmount")).toDouble();
    const double tax = offer.value(QStringLiteral("taxAmount")).toDouble();
    return net > 0 ? std::round(tax / net * 100) : 20;
}

// The items of an older offer's scope block in its notes ("Leistungsumfang:" and numbered
// items with "Leistungsdetails:", "Datum:" and "2,5 Stunde zu 80,00 EUR") as lines.
QList<QJsonObject> pdfScopeLines(const QString &notes, double taxRate)
{
    // The heading must start its line and end in a colon; the word within a sentence does not open
    // the block.
    static const QRegularExpression start(QStringLiteral("(^|\\n)[ \\t]*Leistungsumfang:\\s*"));
    // Splits at the line feed before "2. " and looks ahead only, so the number stays with its item
    // for the head pattern to read.
    static const QRegularExpression itemCut(QStringLiteral("\\n(?=\\d+\\.\\s)"));
    static const QRegularExpression head(QStringLiteral("^\\s*(\\d+)\\.\\s*([^\\n]+)"));
    static const QRegularExpression detailsLine(
        QStringLiteral("(?:^|\\n)[ \\t]*Leistungsdetails:[ \\t]*([^\\n]*)"));
    static const QRegularExpression dateLine(
        QStringLiteral("(?:^|\\n)[ \\t]*Datum:[ \\t]*(\\d{2})\\.(\\d{2})\\.(\\d{4})"));
    // Quantity, unit, "zu", price and a three-letter currency on a line of their own. The unit may
    // hold spaces, as it runs up to the first "zu" that lets the rest match. The currency must be
    // there but is not captured.
    static const QRegularExpression amountLine(QStringLiteral(
        "(?:^|\\n)[ \\t]*([\\d.,]+)[ \\t]+(.+?)[ \\t]+zu[ \\t]+([\\d.,]+)[ \\t]+[A-Z]{3}[ \\t]*(?=\\n|$)"));
    // The patterns know only the line feed as a line end. With a carriage return left after the
    // currency, the amount pattern would not match and the item would lose its quantity and price.
    const QString text = QString(notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QRegularExpressionMatch found = start.match(text);
    if (!found.hasMatch())
        return {};
    const auto number = [](QString written) {
        // "1.234,50" and "2,5": full stops group, the comma is the decimal one.
        written.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        // Text that does not form a number, such as "1,2,3", gives 0.
        return written.toDouble();
    };
    QList<QJsonObject> lines;
    for (const QString &item : text.mid(found.capturedEnd()).trimmed().split(itemCut)) {
        const QRegularExpressionMatch itemHead = head.match(item);
        // A piece that does not begin with a number and a full stop, such as text ahead of the
        // first item, yields no line.
        if (item.trimmed().isEmpty() || !itemHead.hasMatch())
            continue;
        // The keys are those of stored lines, so pdfContent treats both sources alike. An item
        // without an amount line keeps these defaults and is printed as one hour at a price of 0.
        QJsonObject line{{QStringLiteral("position"), itemHead.captured(1).toInt()},
                         {QStringLiteral("description"), itemHead.captured(2).trimmed()},
                         {QStringLiteral("quantity"), 1},
                         {QStringLiteral("unitType"), QStringLiteral("HOUR")},
                         {QStringLiteral("unitPrice"), 0},
                         {QStringLiteral("taxRatePercent"), taxRate}};
        const QRegularExpressionMatch details = detailsLine.match(item);
        if (details.hasMatch())
            line.insert(QStringLiteral("serviceDetails"), details.captured(1).trimmed());
        const QRegularExpressionMatch date = dateLine.match(item);
        // "05.03.2025" is put back into the order 2025-03-05, the form pdfContent hands on to
        // pdfDate.
        if (date.hasMatch())
            line.insert(QStringLiteral("serviceDate"), date.captured(3) + QLatin1Char('-') +
                                                           date.captured(2) + QLatin1Char('-') +
                                                           date.captured(1));
        const QRegularExpressionMatch amount = amountLine.match(item);
        // "2,5 Stunde zu 80,00 EUR" sets quantity 2.5 and price 80 and keeps the unit HOUR, which
        // pdfContent then computes as 200.00 net.
        if (amount.hasMatch()) {
            const QString unit = amount.captured(2).trimmed();
            line.insert(QStringLiteral("quantity"), number(amount.captured(1)));
            line.insert(QStringLiteral("unitPrice"), number(amount.captured(3)));
            if (unit == QLatin1String("pauschal"))
                line.insert(QStringLiteral("unitType"), QStringLiteral("FLAT"));
            else if (unit == QLatin1String("Stück") || unit == QLatin1String("Stk."))
                line.insert(QStringLiteral("unitType"), QStringLiteral("PIECE"));
            else if (unit == QLatin1String("Einheit"))
                line.insert(QStringLiteral("unitType"), QStringLiteral("UNIT"));
            else if (unit != QLatin1String("Stunde") && unit != QLatin1String("Std.")) {
                // An unknown unit keeps its wording: pdfUnit has no case for CUSTOM and so reaches
                // the name stored here.
                line.insert(QStringLiteral("unitType"), QStringLiteral("CUSTOM"));
                line.insert(QStringLiteral("customUnitName"), unit);
            }
        }
        lines.append(line);
    }
    return lines;
}

// The recipient's address block: the document's own address, else the linked customer's.
QStringList pdfRecipient(const QJsonObject &document, const QJsonObject &customer)
{
    QStringList recipient;
    // Falls back field by field, not address by address: a document with its own street but no
    // city shows that street with the customer's city.
    const auto party = [&document, &customer](const char *own, const char *record) {
        const QString value = pdfField(document, own);
        return value.isEmpty() ? pdfField(customer, record) : value;
    };
    QString name = pdfField(document, "customerName");
    if (name.isEmpty())
        name = pdfField(customer, "displayName");
    recipient.append(name);
    // The contact person and the UID come from the customer record alone. A contact equal to the
    // name, as with a private customer, would only repeat the first row.
    const QString contact = pdfField(customer, "contactPerson");
    if (!contact.isEmpty() && contact != name)
        recipient.append(QStringLiteral("z. Hd. ") + contact);
    recipient.append(party("customerAddressLine", "addressLine"));
    recipient.append(
        (party("customerPostalCode", "postalCode") + QLatin1Char(' ') + party("customerCity", "city"))
            .trimmed());
    const QString country = party("customerCountry", "country");
    // The country is left out for addresses within Austria, in either of the two spellings.
    if (!country.isEmpty() && country != QStringLiteral("Österreich") && country != QLatin1String("AT"))
        recipient.append(country);
    const QString customerUid = pdfField(customer, "uidNumber");
    if (!customerUid.isEmpty())
        recipient.append(QStringLiteral("UID: ") + customerUid);
    // Missing parts close up here. The first remaining entry is the one printed in bold and the
    // one the plain page names.
    recipient.removeAll(QString());
    return recipient;
}

// Builds the content of an offer, invoice or credit note. The order matters: the lines must be
// known before the date of supply is settled, the sums before the gross amount, and the closing
// before the notes are compared with it. The company is a parameter so that the caller decides
// which state of its data is printed.
PdfContent pdfContent(const DemoStore &store, const QJsonObject &document, DemoPdfKind kind,
                      const QJsonObject &company)
{
    PdfContent content;
    const QJsonObject customer =
        store.customers.value(document.value(QStringLiteral("customerId")).toInteger());
    const bool offer = kind == DemoPdfKind::offer;
    // A credit note is requested with the same kind as an invoice and differs by this field only,
    // which is why the offer is tested first wherever a text is chosen.
    const bool creditNote = pdfField(document, "documentType") == QLatin1String("CREDIT_NOTE");
    content.smallBusiness = company.value(QStringLiteral("smallBusiness")).toBool();
    content.currency = pdfField(document, "currency");
    if (content.currency.isEmpty())
        content.currency = QStringLiteral("EUR");

    pdfCompanyParts(content, company, pdfField(document, "companyName"));
    content.recipient = pdfRecipient(document, customer);

    content.number = pdfField(document, offer ? "offerNumber" : "invoiceNumber");
    content.title = offer        ? QStringLiteral("Angebot")
                    : creditNote ? QStringLiteral("Gutschrift")
                                 : QStringLiteral("Rechnung");
    // The linking "s" fits all three titles: Angebotsnummer, Gutschriftsnummer, Rechnungsnummer.
    // The date label below is joined the same way.
    const QString numberLabel = content.title + QStringLiteral("snummer");
    content.facts.append(
        {numberLabel, content.number.isEmpty() ? QStringLiteral("Entwurf") : content.number});
    // Lines as stored; an offer written before lines existed keeps its items in its notes.
    QList<QJsonObject> lines;
    for (const QJsonValue &value : document.value(QStringLiteral("lines")).toArray())
        lines.append(value.toObject());
    // The fallback is for offers only; an invoice without lines keeps an empty table and shows its
    // stored totals.
    if (offer && lines.isEmpty())
        lines = pdfScopeLines(pdfField(document, "notes"), pdfScopeTaxRate(document, content.smallBusiness));
    // One dated line is enough. The dates then stand beside the lines, and the invoice date is not
    // used as the date of supply.
    bool linesDated = false;
    for (const QJsonObject &line : std::as_const(lines))
        linesDated = linesDated || !pdfDate(pdfField(line, "serviceDate")).isEmpty();
    // Without a date of supply of its own or on its lines, an invoice was supplied on its date.
    const bool suppliedOnInvoiceDate =
        !offer && !creditNote && !linesDated && pdfDate(pdfField(document, "serviceDate")).isEmpty();

    if (offer) {
        content.facts.append({QStringLiteral("Angebotsdatum"), pdfDate(pdfField(document, "offerDate"))});
        content.facts.append({QStringLiteral("Gültig bis"), pdfDate(pdfField(document, "validUntil"))});
        content.facts.append({QStringLiteral("Bindung"),
                              pdfField(document, "bindingType").toUpper() == QLatin1String("BINDING")
                                  ? QStringLiteral("Verbindlich")
                                  : QStringLiteral("Unverbindlich")});
    } else {
        content.facts.append(
            {content.title + QStringLiteral("sdatum"), pdfDate(pdfField(document, "invoiceDate"))});
        // For an invoice with dated lines and no date of its own, and for a credit note without
        // one, this value is empty and the row is dropped below.
        content.facts.append(
            {QStringLiteral("Leistungsdatum"),
             pdfDate(pdfField(document, suppliedOnInvoiceDate ? "invoiceDate" : "serviceDate"))});
        if (!creditNote)
            content.facts.append({QStringLiteral("Fällig am"), pdfDate(pdfField(document, "dueDate"))});
        else
            content.facts.append(
                {QStringLiteral("Zu Rechnung"), pdfField(document, "creditedInvoiceNumber")});
    }
    const qint64 customerId = document.value(QStringLiteral("customerId")).toInteger();
    if (customerId > 0)
        content.facts.append({QStringLiteral("Kundennummer"), QString::number(customerId)});
    // Must follow the last append, since the rows above are added without checking whether they
    // have a value.
    content.facts.removeIf([](const std::pair<QString, QString> &fact) { return fact.second.isEmpty(); });

    // Lines by position; amounts as stored, else computed as the service does.
    std::stable_sort(lines.begin(), lines.end(), [](const QJsonObject &a, const QJsonObject &b) {
        // A line without a position counts as 0 and moves to the front. The stable sort keeps
        // lines with equal positions in their stored order.
        return a.value(QStringLiteral("position")).toInt() < b.value(QStringLiteral("position")).toInt();
    });
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject &line = lines.at(i);
        PdfLine shown;
        // The printed number counts the rows and is not the stored position: positions 1, 3 and 7
        // appear as 1, 2 and 3.
        shown.position = QString::number(i + 1);
        shown.description = pdfField(line, "description");
        QStringList details;
        const QString serviceDate = pdfDate(pdfField(line, "serviceDate"));
        if (!serviceDate.isEmpty())
            details.append(serviceDate);
        if (!pdfField(line, "serviceDetails").isEmpty())
            details.append(pdfField(line, "serviceDetails"));
        shown.details = details.join(QStringLiteral(" · "));
        // Only a missing or non-numeric quantity becomes 1; a stored 0 stays 0. The tax rate's
        // default of 20 works the same way.
        const double quantity = line.value(QStringLiteral("quantity")).toDouble(1);
        const double price = line.value(QStringLiteral("unitPrice")).toDouble();
        shown.quantity = pdfQuantity(quantity) + QLatin1Char(' ') + pdfUnit(line);
        shown.unitPrice = pdfMoney(price, content.currency);
        shown.taxRate = content.smallBusiness ? 0 : line.value(QStringLiteral("taxRatePercent")).toDouble(20);
        const QJsonValue net = line.value(QStringLiteral("netAmount"));
        const QJsonValue tax = line.value(QStringLiteral("taxAmount"));
        // Without stored amounts, 1.5 hours at 79.90 give 119.85 net and, at 20 %, 23.97 tax. The
        // tax is computed from the net amount already rounded to cents, so the order of these two
        // lines counts.
        shown.net = net.isDouble() ? net.toDouble() : pdfCents(quantity * price);
        shown.tax = tax.isDouble() ? tax.toDouble() : pdfCents(shown.net * shown.taxRate / 100);
        content.taxByRate[shown.taxRate] += shown.tax;
        content.lines.append(shown);
        // Rounding after each addition keeps the small errors of binary fractions from adding up
        // over many lines.
        content.net = pdfCents(content.net + shown.net);
        content.tax = pdfCents(content.tax + shown.tax);
    }
    // The document's own totals stand where it has them.
    if (document.value(QStringLiteral("netAmount")).isDouble())
        content.net = document.value(QStringLiteral("netAmount")).toDouble();
    // Only the sums are replaced. The split by rate still comes from the lines, as the document's
    // totals do not hold one.
    if (document.value(QStringLiteral("taxAmount")).isDouble())
        content.tax = document.value(QStringLiteral("taxAmount")).toDouble();
    // Comes after both totals are settled, so a gross amount that has to be computed adds the net
    // and tax actually shown.
    content.gross = document.value(QStringLiteral("grossAmount")).isDouble()
                        ? document.value(QStringLiteral("grossAmount")).toDouble()
                        : pdfCents(content.net + content.tax);

    // A draft has no number yet, so the payment reference falls back to the title.
    const QString number = content.number.isEmpty() ? content.title : content.number;
    if (offer) {
        const QString until = pdfDate(pdfField(document, "validUntil"));
        const QString binding = pdfField(document, "bindingType").toUpper() == QLatin1String("BINDING")
                                    ? QStringLiteral("Das Angebot ist verbindlich")
                                    : QStringLiteral("Das Angebot ist unverbindlich");
        content.closing = binding +
                          (until.isEmpty() ? QStringLiteral(".")
                                           : QStringLiteral(" und gilt bis ") + until + QLatin1Char('.')) +
                          QStringLiteral(" Wir freuen uns auf Ihren Auftrag.");
    } else if (creditNote) {
        content.closing = QStringLiteral("Der Betrag wird Ihnen auf Ihr Konto gutgeschrieben.");
    } else {
        const QString due = pdfDate(pdfField(document, "dueDate"));
        content.closing =
            (due.isEmpty() ? QStringLiteral("Zahlbar ohne Abzug")
                           : QStringLiteral("Zahlbar bis ") + due + QStringLiteral(" ohne Abzug")) +
            QStringLiteral(" auf das unten angeführte Konto, Verwendungszweck: ") + number + QLatin1Char('.');
        // Uses the same condition as the Leistungsdatum row, so this sentence appears exactly when
        // that row repeats the invoice date.
        if (suppliedOnInvoiceDate)
            content.closing += QStringLiteral(" Das Leistungsdatum entspricht dem Rechnungsdatum.");
    }
    // What the closing says already is not said again by the notes.
    QStringList notes = pdfNotes(pdfField(document, "notes")).split(QLatin1Char('\n'));
    // A notes line is dropped when its text occurs anywhere in the closing, for instance "Wir
    // freuen uns auf Ihren Auftrag." on an offer. Blank lines need the first test: an empty string
    // is contained in every string, and the paragraphs would lose their spacing. The closing must
    // be complete by now.
    notes.removeIf([&content](const QString &line) {
        return !line.trimmed().isEmpty() && content.closing.contains(line.trimmed());
    });
    content.notes = notes.join(QLatin1Char('\n')).trimmed();

    return content;
}

// The size is in points, which equal the layout's units at the writer's resolution of 72. The
// style hint steers Qt to another sans serif face when the named one is not installed.
QFont pdfFont(double size, bool bold = false)
{
    QFont font(QStringLiteral("Noto Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

// Draws the text in the rectangle's width from `top`, wrapped; answers the height used.
double pdfParagraph(QPainter &painter, const QRectF &area, const QString &text, const QFont &font,
                    const QColor &color, Qt::Alignment align = Qt::AlignLeft)
{
    // The font is set before measuring because boundingRect uses the painter's current one. Font
    // and pen stay changed afterwards, so callers set their own pen again before drawing a rule.
    painter.setFont(font);
    painter.setPen(color);
    // The height of the given area is ignored: the text is measured in a very tall box and drawn
    // at its full wrapped height. Heights of 12 or 14 at the calls do not clip, and a caller that
    // stacks text must move on by the returned height.
    const QRectF used = painter.boundingRect(QRectF(area.left(), area.top(), area.width(), 10000),
                                             align | Qt::TextWordWrap, text);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), used.height()), align | Qt::TextWordWrap,
                     text);
    return used.height();
}

// Lays out one PdfContent. m_y is the top of the next free space on the current page; each body
// part starts there and moves it down. Painting begins in the constructor and ends in paint(), so
// an object serves for one document and paint() is called once.
class PdfPainter
{
public:
    PdfPainter(QPdfWriter &writer, const PdfContent &content) : m_writer(writer), m_content(content)
    {
        m_painter.begin(&writer);
        m_painter.setRenderHint(QPainter::Antialiasing);
    }

    void paint()
    {
        // The head sets the cursor from which the table, totals and closing follow. The footer
        // here belongs to the last page, as newPage draws it on the earlier ones. Ending the
        // painter completes the PDF.
        paintHead();
        paintLineTable();
        paintTotals();
        paintClosing();
        paintFooter();
        m_painter.end();
    }

private:
    void paintLogo(const QRectF &box)
    {
        if (!m_content.logo.isNull()) {
            // Fits the logo into the box without distortion: 200 by 100 pixels become 44 by 22
            // points at the box's top left. Small logos are enlarged in the same way.
            const QSizeF size = QSizeF(m_content.logo.size()).scaled(box.size(), Qt::KeepAspectRatio);
            m_painter.drawImage(QRectF(box.topLeft(), size), m_content.logo);
            return;
        }
        // Without a logo of its own the company shows its initials in a brand mark.
        QPainterPath mark;
        mark.addRoundedRect(box, 9, 9);
        m_painter.fillPath(mark, kPdfBrand);
        QString initials;
        // "Grafik & Web" gives "GW": words that do not start with a capital letter are passed
        // over, and two initials are enough. Skipping empty parts guarantees each word a first
        // character.
        for (const QString &word : m_content.companyName.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word.front().isLetter() && word.front().isUpper())
                initials += word.front();
            if (initials.size() == 2)
                break;
        }
        m_painter.setFont(pdfFont(15, true));
        m_painter.setPen(Qt::white);
        m_painter.drawText(box, Qt::AlignCenter, initials);
    }

    void paintHead()
    {
        paintLogo(QRectF(kPdfLeft, 44, 44, 44));
        pdfParagraph(m_painter, QRectF(kPdfLeft + 56, 46, 240, 20), m_content.companyName, pdfFont(13, true),
                     kPdfInk);
        // The sender list starts with the name, which is drawn above already.
        pdfParagraph(m_painter, QRectF(kPdfLeft + 56, 66, 240, 20),
                     m_content.sender.mid(1).join(QStringLiteral(" · ")), pdfFont(8.5), kPdfMuted);
        pdfParagraph(m_painter, QRectF(kPdfRight - 220, 42, 220, 30), m_content.title, pdfFont(22, true),
                     kPdfInk, Qt::AlignRight);

        // The sender line over the address, as a window envelope shows it.
        double y = 132;
        pdfParagraph(m_painter, QRectF(kPdfLeft, y, 250, 12), m_content.sender.join(QStringLiteral(" · ")),
                     pdfFont(6.5), kPdfMuted);
        // Set after the text call, which leaves the pen in the text's colour.
        m_painter.setPen(QPen(kPdfRule, 0.6));
        m_painter.drawLine(QPointF(kPdfLeft, y + 12), QPointF(kPdfLeft + 250, y + 12));
        y += 18;
        // Each row moves on by its real height, so a long name that wraps pushes the rest of the
        // address down instead of being overprinted.
        for (int i = 0; i < m_content.recipient.size(); ++i)
            y += pdfParagraph(m_painter, QRectF(kPdfLeft, y, 250, 14), m_content.recipient.at(i),
                              pdfFont(10, i == 0), kPdfInk);

        // The facts start level with the sender line and advance in fixed steps of 15 points.
        double factY = 132;
        for (const auto &[label, value] : m_content.facts) {
            pdfParagraph(m_painter, QRectF(kPdfRight - 210, factY, 110, 14), label, pdfFont(8.5), kPdfMuted);
            pdfParagraph(m_painter, QRectF(kPdfRight - 100, factY, 100, 14), value, pdfFont(8.5, true),
                         kPdfInk, Qt::AlignRight);
            factY += 15;
        }
        // The longer of the two columns decides where the body starts. Five facts end at 132 + 75
        // = 207, so with a shorter address the heading stands at 233.
        m_y = std::max(y, factY) + 26;
        // drawContentPdf makes the same choice for the file's title; the two should stay alike. A
        // letter brings its own heading, a draft is marked as such.
        const QString heading = !m_content.heading.isEmpty() ? m_content.heading
                                : m_content.number.isEmpty()
                                    ? m_content.title + QStringLiteral(" (Entwurf)")
                                    : m_content.title + QLatin1Char(' ') + m_content.number;
        m_y += pdfParagraph(m_painter, QRectF(kPdfLeft, m_y, kPdfRight - kPdfLeft, 20), heading,
                            pdfFont(14, true), kPdfInk) +
               12;
        if (!m_content.intro.isEmpty())
            m_y += pdfParagraph(m_painter, QRectF(kPdfLeft, m_y, kPdfRight - kPdfLeft, 14), m_content.intro,
                                pdfFont(9.5), kPdfInk) +
                   14;
    }

    // Column edges: position, description, quantity, price, tax, amount. The amount column
    // holds "€ −10.000,00" on one line; a letter's table has only description and amount.
    static constexpr double kColPosition = kPdfLeft + 4;
    static constexpr double kColDescription = kPdfLeft + 30;
    // The widths given where these columns are drawn (62, 72 and 32) leave 4 points to the next
    // column: quantity runs from 276 to 338, price starts at 342. Moving an edge means adjusting
    // the widths in both the table head and the rows.
    static constexpr double kColQuantity = kPdfLeft + 220;
    static constexpr double kColPrice = kPdfLeft + 286;
    static constexpr double kColTax = kPdfLeft + 362;
    static constexpr double kColAmount = kPdfLeft + 398;
    // 539 − 454 − 4 = 81 points, ending 4 points inside the right margin, where the values of the
    // totals end too.
    static constexpr double kAmountWidth = kPdfRight - kColAmount - 4;

    // 360 points in a letter, whose description may take the space of the missing columns,
    // otherwise 184. The rows are measured and drawn with this same width, or the page break test
    // would count the wrong number of text lines.
    double descriptionWidth() const
    {
        return m_content.letter ? kColAmount - kColDescription - 8 : kColQuantity - kColDescription - 6;
    }

    // Draws the band at the cursor and moves below it. It is called again after a page break
    // within the table, so it depends on nothing but the cursor and the content.
    void paintTableHead()
    {
        m_painter.fillRect(QRectF(kPdfLeft, m_y, kPdfRight - kPdfLeft, 20), kPdfBand);
        const QFont font = pdfFont(8, true);
        const double y = m_y + 5;
        pdfParagraph(m_painter, QRectF(kColPosition, y, 24, 12), QStringLiteral("Pos."), font, kPdfMuted);
        pdfParagraph(m_painter, QRectF(kColDescription, y, descriptionWidth(), 12),
                     QStringLiteral("Beschreibung"), font, kPdfMuted);
        if (!m_content.letter) {
            pdfParagraph(m_painter, QRectF(kColQuantity, y, 62, 12), QStringLiteral("Menge"), font, kPdfMuted,
                         Qt::AlignRight);
            pdfParagraph(m_painter, QRectF(kColPrice, y, 72, 12), QStringLiteral("Einzelpreis"), font,
                         kPdfMuted, Qt::AlignRight);
            pdfParagraph(m_painter, QRectF(kColTax, y, 32, 12), QStringLiteral("USt."), font, kPdfMuted,
                         Qt::AlignRight);
        }
        pdfParagraph(m_painter, QRectF(kColAmount, y, kAmountWidth, 12),
                     m_content.letter ? QStringLiteral("Betrag") : QStringLiteral("Netto"), font, kPdfMuted,
                     Qt::AlignRight);
        m_y += 26;
    }

    // The footer comes first, while the painter still stands on the old page and m_page holds its
    // number. The table head is left to the caller, since totals and closing texts break pages as
    // well and need none.
    void newPage()
    {
        paintFooter();
        m_writer.newPage();
        ++m_page;
        m_y = 56;
    }

    void paintLineTable()
    {
        paintTableHead();
        const double width = descriptionWidth();
        for (const PdfLine &line : m_content.lines) {
            const QFont descriptionFont = pdfFont(9, true);
            const QFont detailFont = pdfFont(8);
            // Each row is measured in the fonts it is drawn with before anything is painted, so
            // the break falls before the row and not inside it. The extra 10 points are the space
            // around the rule below.
            m_painter.setFont(descriptionFont);
            double height =
                m_painter.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, line.description)
                    .height() +
                10;
            if (!line.details.isEmpty()) {
                m_painter.setFont(detailFont);
                height += m_painter.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, line.details)
                              .height() +
                          1;
            }
            // With the cursor at 740, a row of 21 points would end at 761, past the limit of 750.
            // It moves to the next page and starts at 56 + 26 = 82, under a repeated table head.
            if (m_y + height > kPdfFooterTop - 20) {
                newPage();
                paintTableHead();
            }
            const QFont valueFont = pdfFont(9);
            pdfParagraph(m_painter, QRectF(kColPosition, m_y, 24, 12), line.position, valueFont, kPdfMuted);
            double used = pdfParagraph(m_painter, QRectF(kColDescription, m_y, width, 12), line.description,
                                       descriptionFont, kPdfInk);
            if (!line.details.isEmpty())
                pdfParagraph(m_painter, QRectF(kColDescription, m_y + used + 1, width, 12), line.details,
                             detailFont, kPdfMuted);
            if (!m_content.letter) {
                pdfParagraph(m_painter, QRectF(kColQuantity, m_y, 62, 12), line.quantity, valueFont, kPdfInk,
                             Qt::AlignRight);
                pdfParagraph(m_painter, QRectF(kColPrice, m_y, 72, 12), line.unitPrice, valueFont, kPdfInk,
                             Qt::AlignRight);
                pdfParagraph(m_painter, QRectF(kColTax, m_y, 32, 12),
                             pdfQuantity(line.taxRate) + QStringLiteral(" %"), valueFont, kPdfInk,
                             Qt::AlignRight);
            }
            // In a letter the net field carries the claimed amount, so this one call serves both
            // kinds of table.
            pdfParagraph(m_painter, QRectF(kColAmount, m_y, kAmountWidth, 12),
                         pdfMoney(line.net, m_content.currency), valueFont, kPdfInk, Qt::AlignRight);
            // The cursor moves past the row first; the rule then lies 5 points above it, in the
            // middle of the row's spare 10 points.
            m_y += height;
            m_painter.setPen(QPen(kPdfRule, 0.5));
            m_painter.drawLine(QPointF(kPdfLeft, m_y - 5), QPointF(kPdfRight, m_y - 5));
        }
    }

    // One label and value at the cursor. The strong form is for the final sum and takes 20 points
    // instead of 15.
    void totalRow(const QString &label, const QString &value, bool strong)
    {
        const QFont font = pdfFont(strong ? 11 : 9, strong);
        pdfParagraph(m_painter, QRectF(kPdfRight - 250, m_y, 150, 14), label, font,
                     strong ? kPdfInk : kPdfMuted);
        pdfParagraph(m_painter, QRectF(kPdfRight - 150, m_y, 146, 14), value, font, kPdfInk, Qt::AlignRight);
        m_y += strong ? 20 : 15;
    }

    void paintTotals()
    {
        // Tested once for the whole block, as its rows do not break pages themselves. With one tax
        // rate it takes 6 + 15 + 15 + 6 + 20 + 14 = 76 points; each further rate adds 15.
        if (m_y + 90 > kPdfFooterTop - 20)
            newPage();
        m_y += 6;
        // A letter shows its one total and returns before the net and tax rows, whose values it
        // does not fill.
        if (m_content.letter) {
            m_painter.setPen(QPen(kPdfInk, 0.8));
            m_painter.drawLine(QPointF(kPdfRight - 250, m_y + 1), QPointF(kPdfRight, m_y + 1));
            m_y += 6;
            totalRow(m_content.totalLabel, pdfMoney(m_content.gross, m_content.currency), true);
            m_y += 14;
            return;
        }
        totalRow(QStringLiteral("Summe netto"), pdfMoney(m_content.net, m_content.currency), false);
        if (!m_content.smallBusiness) {
            for (auto rate = m_content.taxByRate.cbegin(); rate != m_content.taxByRate.cend(); ++rate)
                totalRow(QStringLiteral("USt. ") + pdfQuantity(rate.key()) + QStringLiteral(" %"),
                         pdfMoney(rate.value(), m_content.currency), false);
            // Without lines there is no split by rate, so the document's tax is shown as one row
            // without a percentage.
            if (m_content.taxByRate.isEmpty())
                totalRow(QStringLiteral("USt."), pdfMoney(m_content.tax, m_content.currency), false);
        }
        m_painter.setPen(QPen(kPdfInk, 0.8));
        m_painter.drawLine(QPointF(kPdfRight - 250, m_y + 1), QPointF(kPdfRight, m_y + 1));
        m_y += 6;
        totalRow(QStringLiteral("Gesamtbetrag"), pdfMoney(m_content.gross, m_content.currency), true);
        if (m_content.smallBusiness)
            m_y += pdfParagraph(
                m_painter, QRectF(kPdfLeft, m_y, kPdfRight - kPdfLeft, 14),
                QStringLiteral("Umsatzsteuerbefreit – Kleinunternehmer gemäß § 6 Abs. 1 Z 27 UStG."),
                pdfFont(8.5), kPdfMuted);
        m_y += 14;
    }

    void paintClosing()
    {
        // Closing and notes are separate blocks: each is measured whole and moves to a new page if
        // it does not fit, so the notes may follow on the next page while the closing stays.
        for (const QString &text : {m_content.closing, m_content.notes}) {
            if (text.isEmpty())
                continue;
            m_painter.setFont(pdfFont(9));
            const double height =
                m_painter.boundingRect(QRectF(0, 0, kPdfRight - kPdfLeft, 10000), Qt::TextWordWrap, text)
                    .height();
            if (m_y + height > kPdfFooterTop - 10)
                newPage();
            m_y += pdfParagraph(m_painter, QRectF(kPdfLeft, m_y, kPdfRight - kPdfLeft, 14), text, pdfFont(9),
                                kPdfInk) +
                   10;
        }
    }

    // Works at fixed places and leaves the cursor alone, so it can be called at any point of a
    // page. The page width splits into three columns of 483 / 3 = 161 points, each with 8 points
    // left free at its right.
    void paintFooter()
    {
        m_painter.setPen(QPen(kPdfRule, 0.6));
        m_painter.drawLine(QPointF(kPdfLeft, kPdfFooterTop), QPointF(kPdfRight, kPdfFooterTop));
        const double width = (kPdfRight - kPdfLeft) / 3;
        const QFont font = pdfFont(7);
        int column = 0;
        for (const QStringList *lines :
             {&m_content.footerCompany, &m_content.footerContact, &m_content.footerBank}) {
            pdfParagraph(m_painter, QRectF(kPdfLeft + column * width, kPdfFooterTop + 8, width - 8, 60),
                         lines->join(QLatin1Char('\n')), font, kPdfMuted);
            ++column;
        }
        // Shows the page number without a total, which is not known while earlier pages are being
        // drawn.
        pdfParagraph(m_painter, QRectF(kPdfRight - 80, kPdfPageHeight - 24, 80, 10),
                     QStringLiteral("Seite ") + QString::number(m_page), pdfFont(7), kPdfMuted,
                     Qt::AlignRight);
    }

    // Writer and content are held by reference and must outlive the painter.
    QPdfWriter &m_writer;
    const PdfContent &m_content;
    QPainter m_painter;
    double m_y = 0;
    int m_page = 1;
};

// Chooses between the laid-out document and the plain page, which carries just the company, the
// heading, the recipient's first row and the total.
QByteArray drawContentPdf(const PdfContent &content)
{
    const QString heading = !content.heading.isEmpty() ? content.heading
                            : content.number.isEmpty() ? content.title + QStringLiteral(" (Entwurf)")
                                                       : content.title + QLatin1Char(' ') + content.number;
    // Fonts need the GUI side of Qt; a process without it gets a plain page.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return demoPdf(
            {content.companyName, heading, content.recipient.value(0),
             content.totalLabel + QStringLiteral(": ") + pdfMoney(content.gross, content.currency)});
    QBuffer buffer;
    // The inner block ends the writer's life before the buffer is read, so the returned bytes are
    // the complete file.
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the origin is the corner of the sheet, which the layout's constants
        // count from. A resolution of 72 then makes one painter unit one point. All this is set
        // before PdfPainter's constructor starts painting.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        writer.setTitle(heading);
        writer.setCreator(content.companyName);
        PdfPainter(writer, content).paint();
    }
    return buffer.data();
}

// Takes the company separately, so that servedDocumentPdf can print a document with the company
// data of the seed.
QByteArray drawDocumentPdf(const DemoStore &store, const QJsonObject &document, DemoPdfKind kind,
                           const QJsonObject &company)
{
    return drawContentPdf(pdfContent(store, document, kind, company));
}

// A line of the letter's claim table.
PdfLine letterLine(int position, const QString &description, const QString &details, double amount)
{
    // Quantity, price and tax stay empty, as the table of a letter does not print them.
    PdfLine line;
    line.position = QString::number(position);
    line.description = description;
    line.details = details;
    line.net = amount;
    return line;
}

// The prefix keeps apart an offer and an invoice with the same id: "OFFER:7" and "INVOICE:7".
// Storing, dropping and serving must all build their key here to find the same entry.
QString storedPdfKey(const QJsonObject &document, DemoPdfKind kind)
{
    return (kind == DemoPdfKind::offer ? QStringLiteral("OFFER:") : QStringLiteral("INVOICE:")) +
           QString::number(document.value(QStringLiteral("id")).toInteger());
}

// Both conditions are needed: a locked document whose PDF state is not AVAILABLE is still drawn
// afresh on every request.
bool finalisedDocument(const QJsonObject &document)
{
    return document.value(QStringLiteral("locked")).toBool() &&
           document.value(QStringLiteral("pdfState")).toString() == QLatin1String("AVAILABLE");
}

} // namespace

// Draws from the store's present data and neither reads nor changes the stored copies.
QByteArray documentPdf(const DemoStore &store, const QJsonObject &document, DemoPdfKind kind)
{
    return drawDocumentPdf(store, document, kind,
                           store.companies.value(document.value(QStringLiteral("companyId")).toInteger()));
}

// Keeps the document as it looks now, replacing an earlier copy. Once the document is finalised,
// servedDocumentPdf returns these bytes even if the company or customer changes later.
void storeDocumentPdf(DemoStore &store, const QJsonObject &document, DemoPdfKind kind)
{
    store.storedPdfs.insert(storedPdfKey(document, kind), documentPdf(store, document, kind));
}

// After this, the next request for a finalised document draws it again and stores the result.
void dropDocumentPdf(DemoStore &store, const QJsonObject &document, DemoPdfKind kind)
{
    store.storedPdfs.remove(storedPdfKey(document, kind));
}

// A document that is not finalised shows each change at once and leaves no copy. A finalised one
// is drawn at most once while its copy stays in the store, so repeated downloads are identical.
QByteArray servedDocumentPdf(DemoStore &store, const QJsonObject &document, DemoPdfKind kind)
{
    if (!finalisedDocument(document))
        return documentPdf(store, document, kind);
    const QString key = storedPdfKey(document, kind);
    const auto stored = store.storedPdfs.constFind(key);
    if (stored != store.storedPdfs.cend())
        return *stored;
    // Finalised before the service started: drawn as it was then, with the seed's company.
    const qint64 companyId = document.value(QStringLiteral("companyId")).toInteger();
    // Ids up to the seed's highest count as seeded: with a limit of 40, invoice 40 is and invoice
    // 41 is not. Offers and invoices have separate limits.
    const bool seeded = document.value(QStringLiteral("id")).toInteger() <=
                        (kind == DemoPdfKind::offer ? store.seeded.offers : store.seeded.invoices);
    const QByteArray pdf = drawDocumentPdf(store, document, kind,
                                           seeded && store.seeded.companies.contains(companyId)
                                               ? store.seeded.companies.value(companyId)
                                               : store.companies.value(companyId));
    // Stored before returning, so the next call takes the early return above.
    store.storedPdfs.insert(key, pdf);
    return pdf;
}

// Uses the company as it stands in the store; the other overload lets the caller supply it.
QByteArray dunningLetterPdf(const DemoStore &store, const QJsonObject &notice, const QString &title,
                            const QString &salutation, const QString &message)
{
    return dunningLetterPdf(store, notice, title, salutation, message,
                            store.companies.value(notice.value(QStringLiteral("companyId")).toInteger()));
}

// Fills the same PdfContent as pdfContent does, but as a letter. A notice is either tied to an
// invoice or stands for a claim of its own, and whether the invoice object is empty decides
// between the two sources throughout.
QByteArray dunningLetterPdf(const DemoStore &store, const QJsonObject &notice, const QString &title,
                            const QString &salutation, const QString &message, const QJsonObject &company)
{
    PdfContent content;
    content.letter = true;
    const QJsonObject customer =
        store.customers.value(notice.value(QStringLiteral("customerId")).toInteger());
    const qint64 invoiceId = notice.value(QStringLiteral("invoiceId")).toInteger();
    const QJsonObject invoice = invoiceId > 0 ? store.invoices.value(invoiceId) : QJsonObject();
    pdfCompanyParts(content, company, QString());
    content.currency = pdfField(notice, "currency");
    if (content.currency.isEmpty())
        content.currency = QStringLiteral("EUR");
    if (!invoice.isEmpty()) {
        content.recipient = pdfRecipient(invoice, customer);
    } else {
        content.recipient = {pdfField(notice, "customerName")};
        // The address is one text with line feeds. Its lines are trimmed before the empty ones are
        // removed, as a line of mere spaces would otherwise stay as a gap.
        content.recipient.append(pdfField(notice, "recipientAddress").split(QLatin1Char('\n')));
        for (QString &line : content.recipient)
            line = line.trimmed();
        content.recipient.removeAll(QString());
    }

    content.title = title;
    const QString number =
        invoice.isEmpty() ? pdfField(notice, "claimTitle") : pdfField(invoice, "invoiceNumber");
    content.number = number;
    // Given as a ready heading, since the painter would otherwise only join title and number
    // without the "zu".
    content.heading =
        title + (invoice.isEmpty() ? QStringLiteral(" zu ") : QStringLiteral(" zu Rechnung ")) + number;
    const QString due =
        pdfDate(invoice.isEmpty() ? pdfField(notice, "claimDueDate") : pdfField(invoice, "dueDate"));
    const QString deadline = pdfDate(pdfField(notice, "paymentDeadline"));
    content.facts = {{QStringLiteral("Datum"), pdfDate(pdfField(notice, "noticeDate"))}};
    if (!invoice.isEmpty()) {
        content.facts.append({QStringLiteral("Rechnungsnummer"), number});
        content.facts.append({QStringLiteral("Rechnungsdatum"), pdfDate(pdfField(invoice, "invoiceDate"))});
    }
    content.facts.append({QStringLiteral("Fällig seit"), due});
    content.facts.append({QStringLiteral("Zahlbar bis"), deadline});
    const qint64 customerId = notice.value(QStringLiteral("customerId")).toInteger();
    if (customerId > 0)
        content.facts.append({QStringLiteral("Kundennummer"), QString::number(customerId)});
    content.facts.removeIf([](const std::pair<QString, QString> &fact) { return fact.second.isEmpty(); });

    // A blank message is replaced by a standard sentence naming the invoice or claim. The line
    // feeds in the text leave an empty row after the salutation.
    content.intro =
        salutation + QStringLiteral(",\n\n") +
        (message.trimmed().isEmpty() ? QStringLiteral("leider haben wir zu ") + number +
                                           QStringLiteral(" noch keinen Zahlungseingang feststellen können.")
                                     : message.trimmed());
    const QString claim = invoice.isEmpty() ? number
                                            : QStringLiteral("Rechnung ") + number + QStringLiteral(" vom ") +
                                                  pdfDate(pdfField(invoice, "invoiceDate"));
    content.lines.append(letterLine(1, claim,
                                    due.isEmpty() ? QString() : QStringLiteral("fällig seit ") + due,
                                    notice.value(QStringLiteral("openAmount")).toDouble()));
    const double fee = notice.value(QStringLiteral("feeAmount")).toDouble();
    // A fee of 0 gets no row. Positions are taken from the list's size, so the interest row is
    // number 3 with a fee and number 2 without one.
    if (fee > 0)
        content.lines.append(
            letterLine(int(content.lines.size()) + 1, QStringLiteral("Mahnspesen"), QString(), fee));
    // The flag alone decides here: enabled interest is listed with its rate and days even when the
    // amount is 0.
    if (notice.value(QStringLiteral("interestEnabled")).toBool())
        content.lines.append(
            letterLine(int(content.lines.size()) + 1, QStringLiteral("Verzugszinsen"),
                       pdfNumber(notice.value(QStringLiteral("interestRatePercent")).toDouble(), 2) +
                           QStringLiteral(" % p. a. für ") +
                           QString::number(notice.value(QStringLiteral("interestDays")).toInteger()) +
                           QStringLiteral(" Tage"),
                       notice.value(QStringLiteral("interestAmount")).toDouble()));
    // Taken from the notice and not added up from the rows above; the total row and the closing
    // both print this value.
    content.gross = notice.value(QStringLiteral("totalAmount")).toDouble();
    content.totalLabel = QStringLiteral("Offener Gesamtbetrag");
    content.closing =
        QStringLiteral("Bitte überweisen Sie ") + pdfMoney(content.gross, content.currency) +
        (deadline.isEmpty() ? QString() : QStringLiteral(" bis spätestens ") + deadline) +
        QStringLiteral(" auf das unten angeführte Konto, Verwendungszweck: ") + number +
        // What to do when it was paid meanwhile is the letter's own text, which the level chose.
        QStringLiteral(".\n\nMit freundlichen Grüßen\n") + content.companyName;
    return drawContentPdf(content);
}

} // namespace torvana::demo
