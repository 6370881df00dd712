/*
 * Reads one input as an offer's JSON, a logo URL and raw bytes, and checks what the public offer
 * page would show. The status and decision come first, then each line, using the currency and tax
 * setting read from the same offer, then the tax label, PDF name and heading. The logo is tested
 * last, with the URL as given and with a data URL built from the raw bytes.
 */
#include "fuzz_input.h"
#include "offers/public_offer_rules.h"

#include <QImage>

#include <cmath>

using namespace torvana;
using namespace torvana::fuzz;

namespace {

// Digits after the decimal comma of a formatted number.
bool publicOfferLineFractionOk(const QString &quantity, bool hours)
{
    // For "1,25" the comma is at 1 and the size is 4, so 4 - 1 - 1 = 2 digits. Without a comma the
    // count is 0. Hours may show two digits, other units three.
    const qsizetype comma = quantity.lastIndexOf(QLatin1Char(','));
    const qsizetype digits = comma < 0 ? 0 : quantity.size() - comma - 1;
    return digits <= (hours ? 2 : 3);
}

} // namespace

// Whatever an anonymous offer link answers: the page's readers never fail, keep their
// shapes (status upper-cased and trimmed, no empty line, digits per unit, no tax label
// below half a cent), and a logo is only taken from an image data URL, decoded to the
// bytes it carries and drawn within bounds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 200000)
        return 0;
    FuzzInput input(data, size);
    // JSON that is not an object becomes an empty offer, so the readers must also cope with every
    // field missing.
    const QJsonObject offer = jsonOf(input.takeBytes()).toObject();
    const QString logoUrl = input.takeText();
    const QByteArray carried = input.rest();

    const QString status = publicOfferStatus(offer);
    check(status == status.trimmed().toUpper(), "the status is trimmed and upper-cased");
    check(!publicOfferToneLabel(status).isEmpty() && !publicOfferStatusNotice(status).isEmpty(),
          "every status has a label and a sentence");
    const bool allowed = publicOfferDecisionAllowed(offer);
    // The comparison includes the JSON type: 1 or the text "true" does not count. It works one way
    // only, so a true field may still end in a refusal.
    check(!allowed || offer.value(QStringLiteral("decisionAllowed")) == QJsonValue(true),
          "only true allows a decision");

    const QList<QJsonObject> lines = publicOfferLines(offer);
    // A "lines" field that is not an array counts as zero entries, and then no line may come back.
    check(lines.size() <= offer.value(QStringLiteral("lines")).toArray().size(), "no line is made up");
    const bool noTax = publicOfferHasNoTax(offer);
    const QString currency = publicOfferCurrency(offer);
    int place = 0;
    for (const QJsonObject &line : lines) {
        check(!line.isEmpty(), "empty lines are dropped");
        const QString quantity = publicOfferLineQuantity(line);
        const bool hours = line.value(QStringLiteral("unitType")) == QJsonValue(QStringLiteral("HOUR"));
        // A missing or non-numeric quantity falls back to 0.5, which is finite and small, so the
        // digit check still runs on whatever text is shown for it.
        const double value = line.value(QStringLiteral("quantity")).toDouble(0.5);
        if (std::isfinite(value) && std::abs(value) < 1e12)
            check(publicOfferLineFractionOk(quantity, hours), "quantity digits follow the unit");
        const QString detail = publicOfferLineDetail(line, currency, noTax);
        check(noTax || detail.endsWith(QStringLiteral(" %")), "with tax the line names its rate");
        check(!publicOfferLineNumber(line, ++place).isEmpty(), "every line has a number");
        publicOfferLineSecondLine(line);
        publicOfferLineAmount(line);
    }
    const double tax = offer.value(QStringLiteral("taxAmount")).toDouble();
    // Checks both directions: 0.004 must give no label, while 0.005 and -0.01 must give one. A tax
    // amount that is absent or not a number is left out.
    if (offer.value(QStringLiteral("taxAmount")).isDouble())
        check(offerTaxIncludedLabel(publicOfferLineRates(lines), tax).isEmpty() == !(std::abs(tax) >= 0.005),
              "no tax label below half a cent");
    check(publicOfferPdfName(offer).endsWith(QStringLiteral(".pdf")), "the PDF name ends in .pdf");
    check(publicOfferHeading(offer).startsWith(QStringLiteral("Angebot ")), "the heading names the offer");

    const std::optional<QByteArray> logo = publicOfferLogoBytes(logoUrl);
    check(!logo || (logoUrl.startsWith(QStringLiteral("data:image/")) && logoUrl.contains(QLatin1Char(','))),
          "a logo comes only from an image data URL");
    const QString built = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(carried.toBase64());
    // The bytes are rarely a real PNG, so the reader must return them without judging the content.
    // With no bytes left the result must be an empty array, since an absent value would not
    // compare equal.
    check(publicOfferLogoBytes(built) == carried, "a data URL gives back the bytes it carries");
    // Long URLs skip the drawing step; the byte reader above has already handled them.
    if (logoUrl.size() < 70000) {
        const QImage image = publicOfferLogoImage(logoUrl);
        check(image.isNull() || (image.width() <= 4096 && image.height() <= 4096), "a drawn logo is bounded");
    }
    return 0;
}
