/*
 * Turns the raw texts and answers of the calculators page into finished results: amounts,
 * headlines, badges and tones. Typed numbers pass through readCalculatorNumber first, so the
 * formulas see finite values of limited size, and unusable text counts as 0 or, for the VAT rate,
 * as the default rate. The functions keep no state and call no service; the VAT-number part merely
 * interprets an answer already received or describes a failed request. Amounts stay unrounded
 * doubles, with rounding left to the display.
 */
#include "tools/tools_rules.h"

#include "core/formatting.h"
#include "core/json_readers.h"

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

// Far beyond any figure of a small business, and small enough that a product of two such
// numbers stays finite.
constexpr double kCalculatorNumberLimit = 1e12;
// Below a millionth of a cent a number is 0 for every purpose of these tools.
constexpr double kCalculatorNumberFloor = 1e-8;

// Both limits belong to the amber band: exactly 35 and exactly 45 are a warning, 34.9 is a success
// and 45.1 a danger.
constexpr double kBurdenAmberFrom = 35;
constexpr double kBurdenRedAbove = 45;

StatusTone burdenToneOf(double burden)
{
    if (burden < kBurdenAmberFrom)
        return StatusTone::success;
    if (burden <= kBurdenRedAbove)
        return StatusTone::warning;
    return StatusTone::danger;
}

// Treats an absent key, a JSON null and a blank text alike, so that uidCheckResultFromAnswer can
// use its own fallback for all three.
bool hasUidText(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull() && !asString(value).trimmed().isEmpty();
}

} // namespace

std::optional<double> readCalculatorNumber(const QString &text)
{
    const std::optional<double> number = parseDecimalInput(text);
    // The finite check stands beside the size check because a NaN compares false with the limit
    // and would slip through.
    if (!number || !std::isfinite(*number) || std::abs(*number) > kCalculatorNumberLimit)
        return std::nullopt;
    if (std::abs(*number) < kCalculatorNumberFloor)
        return 0.0;
    return number;
}

// Applies the same limits as readCalculatorNumber, so a change to one has to be made in both, and
// in the figures written into the messages.
QString calculatorNumberProblem(const QString &text)
{
    const std::optional<double> number = parseDecimalInput(text);
    // A typed 0 leaves here, since the floor test below would otherwise report it as too small.
    if (!number || *number == 0)
        return QString();
    if (!std::isfinite(*number) || std::abs(*number) > kCalculatorNumberLimit)
        return QStringLiteral("Diese Zahl kann nicht verwendet werden: höchstens 1.000.000.000.000.");
    if (std::abs(*number) < kCalculatorNumberFloor)
        return QStringLiteral("Diese Zahl kann nicht verwendet werden: mindestens 0,00000001.");
    return QString();
}

QString percentLabel(double value)
{
    return formatDecimal(value, DecimalFormat{true, 1, 1}) + QStringLiteral(" %");
}

// Each bracket taxes just the part above its lower edge and adds the full tax of the brackets
// below. For 30000 that is (30000 - 21617) * 0.30 + 1661.80 = 4176.70. Changing an edge or a rate
// means recomputing the added bases of all higher brackets, or the tax jumps at the edge.
double incomeTax2026(double taxable)
{
    // Each added base is the full tax of the brackets below, as double arithmetic gives it.
    if (taxable <= 13308)
        return 0;
    if (taxable <= 21617)
        return (taxable - 13308) * 0.20;
    if (taxable <= 31736)
        return (taxable - 21617) * 0.30 + 1661.8000000000002;
    if (taxable <= 62080)
        return (taxable - 31736) * 0.41 + 4697.5;
    if (taxable <= 93120)
        return (taxable - 62080) * 0.48 + 17138.54;
    if (taxable <= 1000000)
        return (taxable - 93120) * 0.50 + 32037.739999999998;
    return (taxable - 1000000) * 0.55 + 485477.74;
}

// For a profit of 40000 with the allowance: the base is 40000, the contributions 7400 + 2720 + 612
// + 155.40 = 10887.40, the allowance 5460 and the taxable income 23652.60. The tax is then
// 2272.48, which leaves 26840.12 net and a burden of about 32.9 %, still in the success tone.
SvEstimate computeSvEstimate(const QString &profitText, bool withAllowance)
{
    SvEstimate estimate;
    const double profit = readCalculatorNumber(profitText).value_or(0);
    estimate.profit = profit;
    if (withAllowance) {
        // At 36400 the rate gives 0.15 * 36400 = 5460, the cap itself, so the two cases meet
        // without a jump.
        estimate.allowance =
            profit > kProfitAllowanceCapFrom ? kProfitAllowanceCap : kProfitAllowanceRate * profit;
    }
    // The contributions have a floor: below 518.44 a month the base is 12 * 518.44 = 6221.28. A
    // profit of 0 therefore still owes about 1824.57, and the net becomes negative.
    estimate.base = profit / 12 >= kMonthlyMinimumBase ? profit : 12 * kMonthlyMinimumBase;
    estimate.pension = kPensionRate * estimate.base;
    estimate.health = kHealthRate * estimate.base;
    estimate.provision = estimate.base * kProvisionRate;
    estimate.contributions = estimate.pension + estimate.health + estimate.provision + kAccidentInsurance;
    // Held at 0, because contributions on the minimum base can exceed a small profit.
    estimate.taxable = std::max(0.0, profit - estimate.contributions - estimate.allowance);
    estimate.incomeTax = incomeTax2026(estimate.taxable);
    // The allowance lowers only the taxable income, not what remains.
    estimate.net = profit - estimate.contributions - estimate.incomeTax;
    estimate.burden = profit > 0 ? (estimate.contributions + estimate.incomeTax) / profit * 100 : 0;
    estimate.burdenTone = burdenToneOf(estimate.burden);
    return estimate;
}

// The limits are inclusive: 55000 is still small with a room of 0, and 60500 is still within the
// tolerance. In the two upper zones the room stays empty.
SmallBusinessCheck computeSmallBusiness(const QString &revenueText)
{
    SmallBusinessCheck check;
    const double revenue = readCalculatorNumber(revenueText).value_or(0);
    check.revenue = revenue;
    // The slider alone is clamped: a revenue of 95000 puts it at 80000, while the zone is judged
    // by the full 95000.
    check.sliderPosition = std::clamp(revenue, 0.0, double(kRevenueSliderMaximum));
    if (revenue <= kSmallBusinessLimit) {
        check.zone = SmallBusinessZone::small;
        check.headline = QStringLiteral("Du bleibst Kleinunternehmer");
        check.badge = QStringLiteral("Kleinunternehmer");
        check.tone = StatusTone::success;
        check.message = QStringLiteral("Unter der Grenze von ") + formatWholeMoney(kSmallBusinessLimit) +
                        QStringLiteral(" brutto.");
        check.room = kSmallBusinessLimit - revenue;
    } else if (revenue <= kSmallBusinessTolerance) {
        check.zone = SmallBusinessZone::tolerance;
        check.headline = QStringLiteral("Toleranzbereich");
        check.badge = QStringLiteral("Toleranz");
        check.tone = StatusTone::warning;
        check.message = QStringLiteral("Einmalige 10-%-Toleranz bis ") +
                        formatWholeMoney(kSmallBusinessTolerance) + QStringLiteral(".");
    } else {
        check.zone = SmallBusinessZone::liable;
        check.headline = QStringLiteral("Umsatzsteuerpflichtig");
        check.badge = QStringLiteral("USt.-pflichtig");
        check.tone = StatusTone::danger;
        check.message = QStringLiteral("Über der Toleranzgrenze.");
    }
    return check;
}

QString revenueTextForSlider(double position)
{
    return QString::number(qRound64(std::clamp(position, 0.0, double(kRevenueSliderMaximum))));
}

// Both directions first find the net and then derive tax and gross from it. A gross of 120 at 20 %
// gives 120 / 1.2 = 100 net, 20 tax and 120 gross again.
VatCalculation computeVat(const QString &netText, const QString &grossText, const QString &rateText,
                          bool netToGross)
{
    VatCalculation result;
    std::optional<double> rate = readCalculatorNumber(rateText);
    // −100 % would divide by zero below; it is no rate.
    if (rate && *rate / 100 + 1 == 0)
        rate.reset();
    // The default of 20 steps in for an empty, unusable or rejected rate; a typed 0 is a value of
    // its own and stays 0.
    result.rate = rate.value_or(kDefaultVatRate);
    if (netToGross)
        result.net = readCalculatorNumber(netText).value_or(0);
    else
        result.net = readCalculatorNumber(grossText).value_or(0) / (result.rate / 100 + 1);
    result.tax = result.net * result.rate / 100;
    result.gross = result.net + result.tax;
    return result;
}

QList<InvoiceCheckItem> defaultInvoiceCheckItems()
{
    QList<InvoiceCheckItem> items;
    for (const char *label :
         {"Aussteller", "Empfänger", "Rechnungsnummer", "Rechnungsdatum", "Leistungsdatum",
          "Leistungsbeschreibung", "Entgelt", "Umsatzsteuer oder Hinweis"})
        items.append(InvoiceCheckItem{QString::fromUtf8(label), true});
    return items;
}

InvoiceCheckSummary summarizeInvoiceCheck(const QList<InvoiceCheckItem> &items)
{
    InvoiceCheckSummary summary;
    for (const InvoiceCheckItem &item : items) {
        // Missing labels are collected in the order of the list, and the message names them in
        // that order.
        if (!item.ticked)
            summary.missing.append(item.label);
    }
    const qsizetype missing = summary.missing.size();
    if (missing == 0)
        summary.headline = QStringLiteral("Pflichtangaben vollständig");
    else if (missing == 1)
        summary.headline = QStringLiteral("1 Pflichtangabe fehlt");
    else
        summary.headline = QString::number(missing) + QStringLiteral(" Pflichtangaben fehlen");
    summary.message = missing == 0 ? QStringLiteral("Die wichtigsten Angaben sind vorhanden.")
                                   : summary.missing.join(QStringLiteral(", "));
    summary.badge = missing == 0 ? QStringLiteral("OK") : QStringLiteral("Fehlt");
    summary.tone = missing == 0 ? StatusTone::success : StatusTone::warning;
    return summary;
}

UidCheckResult uidCheckResultFromAnswer(const QJsonValue &answer, const QString &country,
                                        const QString &number)
{
    const QJsonObject map = asMap(answer);
    UidCheckResult result;
    // Only the JSON boolean true counts as valid; a text "true" or a number 1 does not.
    result.valid = map.value(QStringLiteral("valid")) == QJsonValue(true);
    const QJsonValue message = map.value(QStringLiteral("message"));
    if (hasUidText(message))
        result.message = asString(message);
    else
        result.message = result.valid ? QStringLiteral("VIES hat die UID bestätigt.")
                                      : QStringLiteral("VIES hat die UID nicht bestätigt.");
    const QJsonValue answeredCountry = map.value(QStringLiteral("countryCode"));
    const QJsonValue answeredNumber = map.value(QStringLiteral("vatNumber"));
    // Country and number fall back separately to what was sent, so an answer with just one of them
    // still yields a complete number.
    result.vatNumber = (hasUidText(answeredCountry) ? asString(answeredCountry) : country) +
                       (hasUidText(answeredNumber) ? asString(answeredNumber) : number);
    // These three stay raw JSON values; a key the answer lacks is kept as undefined.
    result.name = map.value(QStringLiteral("name"));
    result.address = map.value(QStringLiteral("address"));
    result.requestDate = map.value(QStringLiteral("requestDate"));
    return result;
}

UidCheckResult uidCheckFailure(const QString &country, const QString &number)
{
    UidCheckResult result;
    result.failed = true;
    result.message = QStringLiteral("VIES-Abfrage fehlgeschlagen. Bitte später erneut versuchen.");
    result.vatNumber = country + number;
    return result;
}

QString uidCheckHeadline(const UidCheckResult &result)
{
    // Tested first, because a failed request also has valid == false and would otherwise read as
    // an invalid number.
    if (result.failed)
        return QStringLiteral("VIES-Abfrage fehlgeschlagen");
    return result.valid ? QStringLiteral("UID gültig") : QStringLiteral("UID ungültig");
}

QString uidRequestDate(const QJsonValue &value)
{
    const QString text = asString(value).trimmed();
    if (text.isEmpty())
        return QStringLiteral("-");
    // The first ten characters hold the date of an ISO timestamp: "2025-03-14T00:00:00" is cut to
    // "2025-03-14". If formatDate answers "-", the trimmed text is shown unchanged.
    const QString date = formatDate(text.left(10));
    return date == QLatin1String("-") ? text : date;
}

} // namespace torvana
