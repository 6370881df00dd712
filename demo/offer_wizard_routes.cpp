/*
 * Builds an offer draft from the answers of a wizard and registers the two routes that serve it. A
 * draft request is checked against the catalogue from DemoData, then each chosen work becomes
 * priced lines, and the ticked checklist points and billing answers become the closing notes. The
 * catalogue supplies labels, fields and the labour flag, the table here supplies the prices, and
 * the two are joined by trade id and work id, so a work has to be kept in step in both. Nothing is
 * stored; each draft is computed afresh.
 */
#include "demo/demo_data.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>

#include <cmath>

namespace torvana::demo {

namespace {

// How the demo prices one work: a main line by the quantity answer, factors by a choice,
// and an extra flat line when a switch is on.
struct WizardWorkPrice
{
    QString quantityField; // empty: one
    QString unitType;
    QString customUnit;
    double unitPrice = 0;
    // Share of the factored unit price that the material line keeps in a split; the labour line is
    // priced by hours and hourly rate, not by the remaining share.
    double materialShare = 0.4;
    double hoursPerUnit = 0;
    QString choiceField;
    // Keyed by the answer text itself, so a key has to match the sent choice letter for letter; an
    // answer without a key gets factor 1.
    QMap<QString, double> choiceFactors;
    QString extraToggle;
    QString extraDescription;
    double extraPrice = 0;
};

// Keys are trade id, slash and work id, the form offerWizardDraft puts together. An absent key
// yields a default WizardWorkPrice there: quantity 1, price 0, factor 1 and no extra line.
const QMap<QString, WizardWorkPrice> &wizardPrices()
{
    // Built once on first use. The values fill the struct by position, so a new member in the
    // middle of WizardWorkPrice shifts the values after it.
    static const QMap<QString, WizardWorkPrice> prices{
        {"maler/waende",
         {"flaeche",
          "CUSTOM",
          "m²",
          8.5,
          0.3,
          0.09,
          "anstriche",
          {{"1 Anstrich", 0.65}, {"2 Anstriche", 1.0}},
          "abdecken",
          "Abdeck- und Schutzarbeiten",
          120}},
        {"maler/lackieren",
         {"anzahl",
          "PIECE",
          "",
          145,
          0.25,
          2.5,
          "seiten",
          {{"einseitig", 0.6}, {"beidseitig", 1.0}},
          "",
          "",
          0}},
        {"maler/fassade",
         {"flaeche", "CUSTOM", "m²", 24, 0.4, 0, "", {}, "geruest", "Fassadengerüst auf- und abbauen", 890}},
        {"elektro/steckdosen",
         {"anzahl",
          "PIECE",
          "",
          68,
          0.35,
          0.75,
          "montage",
          {{"Aufputz", 0.8}, {"Unterputz", 1.0}},
          "schlitze",
          "Schlitze stemmen und verputzen",
          240}},
        {"elektro/befund", {"stromkreise", "UNIT", "", 28, 0, 0, "", {}, "", "", 0}},
        {"installateur/bad",
         {"flaeche",
          "CUSTOM",
          "m²",
          780,
          0.55,
          4,
          "ausstattung",
          {{"Standard", 0.8}, {"Komfort", 1.0}, {"Premium", 1.45}},
          "entsorgung",
          "Demontage und Entsorgung Altbestand",
          380}},
        {"installateur/therme", {"", "FLAT", "", 6900, 0, 0, "", {}, "", "", 0}},
        {"tischler/einbau",
         {"laufmeter",
          "CUSTOM",
          "lfm",
          1150,
          0,
          0,
          "holz",
          {{"Eiche geölt", 1.25}, {"Weiß lackiert", 1.0}},
          "",
          "",
          0}},
        {"reinigung/buero",
         {"flaeche",
          "CUSTOM",
          "m²",
          1.9,
          0.1,
          0.004,
          "intervall",
          {{"wöchentlich", 1.0}, {"14-tägig", 1.1}, {"monatlich", 1.25}},
          "",
          "",
          0}},
    };
    return prices;
}

double wizardRound(double value)
{
    return std::round(value * 100) / 100;
}

// The price is a QJsonValue rather than a double so that a line can carry null, as the labour line
// does without an hourly rate.
QJsonObject wizardLine(const QString &description, const QString &details, double quantity,
                       const QString &unitType, const QString &customUnit, const QJsonValue &unitPrice)
{
    return QJsonObject{{"description", description},   {"serviceDetails", details},
                       {"quantity", quantity},         {"unitType", unitType},
                       {"customUnitName", customUnit}, {"unitPrice", unitPrice}};
}

// Austrian German notation, without decimals for a whole value and otherwise with one: 65 gives
// "65", 72.5 gives "72,5", and 72.46 is rounded to "72,5".
QString wizardNumberText(double value)
{
    return QLocale(QLocale::German, QLocale::Austria)
        .toString(value, 'f', value == std::trunc(value) ? 0 : 1);
}

// The draft from the answers: the service's side of the wizard.
DemoAnswer offerWizardDraft(const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const QJsonArray trades = DemoData::offerWizardCatalog().value(QStringLiteral("trades")).toArray();
    const QString tradeId = body->value(QStringLiteral("tradeId")).toString();
    QJsonObject trade;
    // There is no break on a match, so with a repeated id the last entry counts; without a match
    // the trade stays empty and the request ends in the 404 below.
    for (const QJsonValue &entry : trades)
        if (entry.toObject().value(QStringLiteral("id")).toString() == tradeId)
            trade = entry.toObject();
    if (trade.isEmpty())
        return DemoAnswer::error(404, QStringLiteral("Dieser Fachbereich ist nicht mehr verfügbar."),
                                 QStringLiteral("OFFER_WIZARD_TRADE_UNKNOWN"));
    const QJsonArray works = body->value(QStringLiteral("works")).toArray();
    if (works.isEmpty())
        return DemoAnswer::error(422, QStringLiteral("Bitte wähle mindestens eine Leistung."),
                                 QStringLiteral("OFFER_WIZARD_NO_WORKS"));
    const bool split =
        body->value(QStringLiteral("pricingMode")).toString() == QLatin1String("MATERIAL_AND_LABOR");
    const QJsonValue rate = body->value(QStringLiteral("hourlyRate"));

    QMap<QString, QJsonObject> catalogWorks;
    for (const QJsonValue &work : trade.value(QStringLiteral("works")).toArray())
        catalogWorks.insert(work.toObject().value(QStringLiteral("id")).toString(), work.toObject());

    // Lines follow the order of the request. One work that fails a check returns at once and drops
    // the lines gathered so far, so a draft is either complete or refused.
    QJsonArray lines;
    for (const QJsonValue &entry : works) {
        const QJsonObject work = entry.toObject();
        const QString workId = work.value(QStringLiteral("id")).toString();
        const QJsonObject catalogWork = catalogWorks.value(workId);
        const WizardWorkPrice price = wizardPrices().value(tradeId + QLatin1Char('/') + workId);
        if (catalogWork.isEmpty())
            return DemoAnswer::error(422, QStringLiteral("Unbekannte Leistung."),
                                     QStringLiteral("OFFER_WIZARD_WORK_UNKNOWN"));
        const QJsonObject answers = work.value(QStringLiteral("answers")).toObject();
        double quantity = 1;
        if (!price.quantityField.isEmpty()) {
            bool ok = false;
            // The answer has to be JSON text in C notation: "12.5" is taken, while "12,5", a blank
            // or a JSON number fails the conversion.
            quantity = answers.value(price.quantityField).toString().toDouble(&ok);
            // An answer the service cannot compute with: refused without a message of its own.
            if (!ok || quantity <= 0)
                return DemoAnswer::error(422, QString(), QStringLiteral("OFFER_WIZARD_DRAFT_FAILED"));
        }
        const QString choice =
            price.choiceField.isEmpty() ? QString() : answers.value(price.choiceField).toString();
        const double factor = price.choiceFactors.value(choice, 1.0);
        QString description = catalogWork.value(QStringLiteral("label")).toString();
        if (!choice.isEmpty())
            description += QStringLiteral(" – ") + choice;
        QStringList details;
        // Only answered TEXT fields go into the details; the quantity and the choice already show
        // elsewhere in the line.
        for (const QJsonValue &field : catalogWork.value(QStringLiteral("fields")).toArray()) {
            const QJsonObject f = field.toObject();
            const QString answer = answers.value(f.value(QStringLiteral("id")).toString()).toString();
            if (f.value(QStringLiteral("type")).toString() == QLatin1String("TEXT") && !answer.isEmpty())
                details << f.value(QStringLiteral("label")).toString() + QStringLiteral(": ") + answer;
        }
        // Rounded before the split, so the material price is a share of the price a combined line
        // would show. For "installateur/bad" with Premium, 780 * 1.45 = 1131, and the material
        // line at share 0.55 gets 622.05.
        const double unitPrice = wizardRound(price.unitPrice * factor);
        const bool splitsLabor = catalogWork.value(QStringLiteral("splitsLabor")).toBool();
        // The request has to ask for the split and the catalogue has to allow it for this work;
        // other works keep one combined line even in a split draft.
        if (split && splitsLabor) {
            lines.append(wizardLine(QStringLiteral("Material: ") + description,
                                    details.join(QStringLiteral("\n")), quantity, price.unitType,
                                    price.customUnit, wizardRound(unitPrice * price.materialShare)));
            // A number sent by the caller wins over the estimate. 6 units at 4 hours each are
            // estimated at 24 hours; 50 units at 0.004 hours give 0.2, which the minimum below
            // lifts to 0.25. The minimum holds for a sent number too.
            const QJsonValue labor = work.value(QStringLiteral("laborHours"));
            const double hours =
                labor.isDouble() ? labor.toDouble() : wizardRound(quantity * price.hoursPerUnit);
            // The labour line uses the plain label without the choice, and its price is null when
            // the request has no numeric hourly rate.
            lines.append(wizardLine(QStringLiteral("Arbeitszeit: ") +
                                        catalogWork.value(QStringLiteral("label")).toString(),
                                    QString(), std::max(hours, 0.25), QStringLiteral("HOUR"), QString(),
                                    rate.isDouble() ? rate : QJsonValue()));
        } else {
            lines.append(wizardLine(description, details.join(QStringLiteral("\n")), quantity, price.unitType,
                                    price.customUnit, unitPrice));
        }
        // The toggle is compared as text, so a JSON true does not count. The extra is one flat
        // line after the work's own lines and takes no part in the factor or the split.
        if (!price.extraToggle.isEmpty() &&
            answers.value(price.extraToggle).toString() == QLatin1String("true"))
            lines.append(wizardLine(price.extraDescription, QString(), 1, QStringLiteral("FLAT"), QString(),
                                    price.extraPrice));
    }

    // The closing text: the clarification points by group, then billing, period and deposit.
    const QJsonArray chosen = body->value(QStringLiteral("checklistIds")).toArray();
    // As a set, repeated ids do no harm, and ids the trade does not list are never matched.
    QSet<QString> chosenIds;
    for (const QJsonValue &id : chosen)
        chosenIds.insert(id.toString());
    QStringList paragraphs;
    const QString clientTitle =
        trade.value(QStringLiteral("group")).toString() == QLatin1String("DIENSTLEISTUNG")
            ? QStringLiteral("Vom Kunden beizustellen")
            : QStringLiteral("Bauseits beizustellen");
    // This list fixes the order of the paragraphs, and inside each the points keep the catalogue's
    // order, whatever order the ids were sent in. A group without a chosen point gets no heading.
    const QList<std::pair<QString, QString>> groups{
        {"INCLUDED", "Im Angebot enthalten"}, {"CLIENT", clientTitle}, {"EXCLUDED", "Nicht enthalten"}};
    for (const auto &[group, title] : groups) {
        QStringList items;
        for (const QJsonValue &item : trade.value(QStringLiteral("checklist")).toArray()) {
            const QJsonObject point = item.toObject();
            if (point.value(QStringLiteral("group")).toString() == group &&
                chosenIds.contains(point.value(QStringLiteral("id")).toString()))
                items << QStringLiteral("- ") + point.value(QStringLiteral("label")).toString();
        }
        if (!items.isEmpty())
            paragraphs << QStringLiteral("<b>") + title + QStringLiteral(":</b>\n") +
                              items.join(QLatin1Char('\n'));
    }
    const QString billing = body->value(QStringLiteral("billing")).toString();
    // An unknown or missing billing value adds no sentence instead of refusing the draft.
    if (billing == QLatin1String("FLAT"))
        paragraphs << QStringLiteral("Die Abrechnung erfolgt pauschal zu den angeführten Preisen.");
    else if (billing == QLatin1String("MEASURED"))
        paragraphs << QStringLiteral("Die Abrechnung erfolgt nach tatsächlichem Aufmaß.");
    else if (billing == QLatin1String("TIME"))
        paragraphs << QStringLiteral("Die Abrechnung erfolgt nach tatsächlichem Aufwand.");
    if (rate.isDouble())
        paragraphs << QStringLiteral("Zusatzarbeiten werden mit ") + wizardNumberText(rate.toDouble()) +
                          QStringLiteral(" € netto je Stunde verrechnet.");
    const QString period = body->value(QStringLiteral("executionPeriod")).toString();
    if (!period.isEmpty())
        paragraphs << QStringLiteral("Ausführungszeitraum: ") + period;
    const QJsonValue deposit = body->value(QStringLiteral("depositPercent"));
    if (deposit.isDouble() && deposit.toDouble() > 0)
        paragraphs << QStringLiteral("Anzahlung: ") + wizardNumberText(deposit.toDouble()) +
                          QStringLiteral(" % bei Auftragserteilung.");
    return DemoAnswer::json(
        QJsonObject{{"lines", lines}, {"notes", paragraphs.join(QStringLiteral("\n\n"))}});
}

} // namespace

// Both routes need a signed-in caller; the first returns the same catalogue the draft is checked
// against.
void registerOfferWizardRoutes(DemoService &service)
{
    service.route(QStringLiteral("GET"), QStringLiteral("/api/offer-wizard/catalog"),
                  DemoService::Access::signedIn,
                  [](const DemoRequest &) { return DemoAnswer::json(DemoData::offerWizardCatalog()); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/offer-wizard/draft"),
                  DemoService::Access::signedIn,
                  [](const DemoRequest &request) { return offerWizardDraft(request); });
}

} // namespace torvana::demo
