/*
 * Turns the service's replies for the offer wizard into value types, checks what the user typed,
 * and builds the draft request and the final lines. Readers fill gaps with defaults, but a list
 * key that holds something else throws. Answers travel as text, keyed by work id and field id,
 * until the request is built. The request builder does not validate: unreadable number answers go
 * out as text and unreadable rates as null, so the error checks have to run before it.
 */
#include "offers/offer_wizard.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/preferences.h"

#include <QJsonArray>
#include <QLocale>
#include <QVariantMap>

#include <cmath>

namespace torvana {

namespace {

// The list under the key: missing or null is empty, anything else but a list fails the read.
QJsonArray offerWizardList(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw OfferWizardFormatError(key);
    return value.toArray();
}

// An entry that is no object becomes an empty object instead of being dropped, so the list keeps
// its length and such an entry is filled with the reader's defaults.
QList<QJsonObject> offerWizardObjects(const QJsonObject &json, const QString &key)
{
    QList<QJsonObject> objects;
    for (const QJsonValue &entry : offerWizardList(json, key))
        objects.append(entry.isObject() ? entry.toObject() : QJsonObject());
    return objects;
}

// `upper` is for code lists such as the billing modes, which are compared with fixed uppercase
// codes. Select options keep their spelling because they are shown and sent back as answers.
QStringList offerWizardTexts(const QJsonObject &json, const QString &key, bool upper)
{
    QStringList texts;
    for (const QJsonValue &entry : offerWizardList(json, key)) {
        const QString text = asString(entry);
        texts.append(upper ? text.toUpper() : text);
    }
    return texts;
}

// Trimmed text; nothing for an empty one.
std::optional<QString> offerWizardOptionalText(const QJsonValue &value)
{
    const QString text = asString(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Just a JSON true counts; the text "true" and the number 1 read as false.
bool offerWizardFlag(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

QString offerWizardLimitText(double max)
{
    return QStringLiteral("Höchstens ") + formatDecimalInput(max, 2, 0) + QLatin1Char('.');
}

const QString kOfferWizardInvalidNumber = QStringLiteral("Bitte gib eine gültige Zahl ein.");

} // namespace

// `key` is moved into m_key first, so the message has to be built from m_key. That works because
// m_key is declared before m_what and members are initialised in that order.
OfferWizardFormatError::OfferWizardFormatError(QString key)
    : m_key(std::move(key)), m_what(("the offer wizard's \"" + m_key + "\" is no list").toUtf8())
{
}

OfferWizardField OfferWizardField::fromJson(const QJsonObject &json)
{
    OfferWizardField field;
    field.id = asString(json.value(QStringLiteral("id")));
    field.label = asString(json.value(QStringLiteral("label")));
    // Uppercase matters here: the later checks compare the type exactly with "NUMBER", "TEXT",
    // "TOGGLE" and "SELECT".
    field.type = asString(json.value(QStringLiteral("type")), QStringLiteral("TEXT")).toUpper();
    field.unit = offerWizardOptionalText(json.value(QStringLiteral("unit")));
    field.options = offerWizardTexts(json, QStringLiteral("options"), false);
    // No default and an empty default are kept apart: a TOGGLE without one starts as "false",
    // while one with "" starts with an empty answer.
    const QJsonValue def = json.value(QStringLiteral("default"));
    if (!def.isUndefined() && !def.isNull())
        field.defaultValue = asString(def);
    field.required = offerWizardFlag(json.value(QStringLiteral("required")));
    field.helper = offerWizardOptionalText(json.value(QStringLiteral("helper")));
    return field;
}

QString OfferWizardField::initialValue() const
{
    if (defaultValue)
        return *defaultValue;
    return type == QLatin1String("TOGGLE") ? QStringLiteral("false") : QString();
}

OfferWizardWork OfferWizardWork::fromJson(const QJsonObject &json)
{
    OfferWizardWork work;
    work.id = asString(json.value(QStringLiteral("id")));
    work.label = asString(json.value(QStringLiteral("label")));
    work.summary = offerWizardOptionalText(json.value(QStringLiteral("summary")));
    for (const QJsonObject &field : offerWizardObjects(json, QStringLiteral("fields")))
        work.fields.append(OfferWizardField::fromJson(field));
    work.splitsLabor = offerWizardFlag(json.value(QStringLiteral("splitsLabor")));
    return work;
}

OfferWizardChecklistItem OfferWizardChecklistItem::fromJson(const QJsonObject &json)
{
    OfferWizardChecklistItem item;
    item.id = asString(json.value(QStringLiteral("id")));
    item.group = asString(json.value(QStringLiteral("group")), QStringLiteral("INCLUDED")).toUpper();
    item.label = asString(json.value(QStringLiteral("label")));
    item.preselected = offerWizardFlag(json.value(QStringLiteral("preselected")));
    return item;
}

OfferWizardTrade OfferWizardTrade::fromJson(const QJsonObject &json)
{
    OfferWizardTrade trade;
    trade.id = asString(json.value(QStringLiteral("id")));
    trade.label = asString(json.value(QStringLiteral("label")));
    trade.group = asString(json.value(QStringLiteral("group"))).toUpper();
    trade.icon = offerWizardOptionalText(json.value(QStringLiteral("icon")));
    trade.summary = offerWizardOptionalText(json.value(QStringLiteral("summary")));
    trade.billingModes = offerWizardTexts(json, QStringLiteral("billingModes"), true);
    for (const QJsonObject &work : offerWizardObjects(json, QStringLiteral("works")))
        trade.works.append(OfferWizardWork::fromJson(work));
    for (const QJsonObject &item : offerWizardObjects(json, QStringLiteral("checklist")))
        trade.checklist.append(OfferWizardChecklistItem::fromJson(item));
    return trade;
}

OfferWizardDraftLine OfferWizardDraftLine::fromJson(const QJsonObject &json)
{
    OfferWizardDraftLine line;
    line.description = asString(json.value(QStringLiteral("description")));
    line.serviceDetails = asString(json.value(QStringLiteral("serviceDetails")));
    line.quantity = asDouble(json.value(QStringLiteral("quantity")), 1);
    // A blank unit counts like a missing one, so "  " also becomes FLAT.
    const QString unit = asString(json.value(QStringLiteral("unitType")), QStringLiteral("FLAT")).trimmed();
    line.unitType = unit.isEmpty() ? QStringLiteral("FLAT") : unit;
    line.customUnitName = asString(json.value(QStringLiteral("customUnitName")));
    // A missing or null price stays empty instead of becoming 0, so the review shows an empty
    // input and not a price of zero.
    const QJsonValue price = json.value(QStringLiteral("unitPrice"));
    if (!price.isUndefined() && !price.isNull())
        line.unitPrice = asDouble(price, 0);
    return line;
}

OfferWizardDraft OfferWizardDraft::fromJson(const QJsonValue &reply)
{
    const QJsonObject json = asMap(reply);
    OfferWizardDraft draft;
    for (const QJsonObject &line : offerWizardObjects(json, QStringLiteral("lines")))
        draft.lines.append(OfferWizardDraftLine::fromJson(line));
    draft.notes = asString(json.value(QStringLiteral("notes")));
    return draft;
}

QList<OfferWizardTrade> parseOfferWizardCatalog(const QJsonValue &reply)
{
    QList<OfferWizardTrade> trades;
    for (const QJsonObject &trade : offerWizardObjects(asMap(reply), QStringLiteral("trades")))
        trades.append(OfferWizardTrade::fromJson(trade));
    return trades;
}

// Works the user has not selected get their values too, so choosing one later needs no further
// setup. Works that share an id would share one entry, the last one's.
OfferWizardAnswers offerWizardDefaultAnswers(const OfferWizardTrade &trade)
{
    OfferWizardAnswers answers;
    for (const OfferWizardWork &work : trade.works) {
        QMap<QString, QString> values;
        for (const OfferWizardField &field : work.fields)
            values.insert(field.id, field.initialValue());
        answers.insert(work.id, values);
    }
    return answers;
}

// The order of the tests picks the message: empty, then unreadable or negative, then zero, then
// the upper limit. "0" passes when optional and fails when required; with a limit of 100, "100"
// passes and "100,5" does not.
std::optional<QString> offerWizardNumberError(const QString &text, bool required, std::optional<double> max)
{
    if (text.trimmed().isEmpty())
        return required ? std::optional<QString>(QStringLiteral("Bitte ausfüllen.")) : std::nullopt;
    const std::optional<double> value = parseDecimalInput(text);
    if (!value || *value < 0)
        return kOfferWizardInvalidNumber;
    if (*value == 0 && required)
        return QStringLiteral("Bitte gib einen Wert größer als 0 ein.");
    if (max && *value > *max)
        return offerWizardLimitText(*max);
    return std::nullopt;
}

std::optional<QString> offerWizardFieldError(const OfferWizardField &field, const QString &answer)
{
    if (field.type == QLatin1String("NUMBER"))
        return offerWizardNumberError(answer, field.required);
    if (field.type == QLatin1String("TEXT")) {
        if (field.required && answer.trimmed().isEmpty())
            return QStringLiteral("Bitte ausfüllen.");
        // The length counts the text as typed, so spaces at its ends use up the limit too.
        if (answer.size() > kOfferWizardTextLimit)
            return QStringLiteral("Höchstens 200 Zeichen.");
    }
    return std::nullopt;
}

// Zero hours pass here, unlike in a required number field.
std::optional<QString> offerWizardLaborHoursError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> value = parseDecimalInput(text);
    if (!value || *value < 0)
        return kOfferWizardInvalidNumber;
    if (*value > kOfferWizardMaxAmount)
        return offerWizardLimitText(kOfferWizardMaxAmount);
    return std::nullopt;
}

QString offerWizardPlainNumber(const QString &answer)
{
    const std::optional<double> value = parseDecimalInput(answer);
    if (!value)
        return answer.trimmed();
    // Whole values lose their decimals. Others get the fewest digits that still read back as the
    // same double, and the C locale writes a point without grouping whatever the user's language.
    if (std::trunc(*value) == *value)
        return QLocale::c().toString(*value, 'f', 0);
    return QLocale::c().toString(*value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> offerWizardOptionalNumber(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return parseDecimalInput(text);
}

QJsonObject offerWizardDraftRequest(const OfferWizardDraftInput &input)
{
    // A value that is absent becomes JSON null, so its key still appears in the body.
    auto number = [](std::optional<double> value) { return value ? QJsonValue(*value) : QJsonValue(); };
    QJsonArray works;
    // Walking the trade's works instead of the selection gives the catalogue's order and drops
    // selected ids that the trade does not have.
    for (const OfferWizardWork &work : input.trade.works) {
        if (!input.selectedWorkIds.contains(work.id))
            continue;
        const QMap<QString, QString> raw = input.answers.value(work.id);
        QJsonObject answers;
        for (const OfferWizardField &field : work.fields) {
            // A question without a stored answer is still sent, with an empty text.
            const QString answer = raw.value(field.id);
            answers.insert(field.id, field.type == QLatin1String("NUMBER") ? offerWizardPlainNumber(answer)
                                                                           : answer.trimmed());
        }
        // Hours go out just when labour is priced apart, the work splits it and something was
        // typed. Hours left in the input from before a switch to unit prices are therefore not
        // sent.
        QJsonValue labor;
        const QString hours = input.laborHours.value(work.id);
        if (input.pricingMode == kOfferWizardMaterialAndLabor && work.splitsLabor &&
            !hours.trimmed().isEmpty())
            labor = number(parseDecimalInput(hours));
        QJsonObject entry;
        entry.insert(QStringLiteral("id"), work.id);
        entry.insert(QStringLiteral("answers"), answers);
        entry.insert(QStringLiteral("laborHours"), labor);
        works.append(entry);
    }
    QJsonArray checklist;
    // The chosen ids come from an unordered set; the trade's checklist gives them a stable order.
    for (const OfferWizardChecklistItem &item : input.trade.checklist) {
        if (input.checklistIds.contains(item.id))
            checklist.append(item.id);
    }
    const QString period = input.executionPeriod.trimmed();
    // QJsonObject keeps its keys sorted; the service reads them by name.
    QJsonObject body;
    body.insert(QStringLiteral("tradeId"), input.trade.id);
    body.insert(QStringLiteral("works"), works);
    body.insert(QStringLiteral("pricingMode"), input.pricingMode);
    body.insert(QStringLiteral("checklistIds"), checklist);
    body.insert(QStringLiteral("billing"), input.billing ? QJsonValue(*input.billing) : QJsonValue());
    body.insert(QStringLiteral("hourlyRate"), number(offerWizardOptionalNumber(input.hourlyRate)));
    body.insert(QStringLiteral("executionPeriod"), period.isEmpty() ? QJsonValue() : QJsonValue(period));
    body.insert(QStringLiteral("depositPercent"), number(offerWizardOptionalNumber(input.depositPercent)));
    return body;
}

double offerWizardRoundCents(double value)
{
    if (!std::isfinite(value))
        return value;
    // The nudge makes binary near-misses such as 1.005 (really 1.00499...) round away from zero.
    const double magnitude = (std::fabs(value) + std::pow(2.0, -52)) * 100;
    // For 1.005 the magnitude is about 100.5, adding 0.5 and flooring gives 101, and the result is
    // 1.01. The sign was taken off before and is put back after, so -1.005 gives -1.01 and not
    // -1.00.
    const double rounded = std::floor(magnitude + 0.5) / 100;
    return value < 0 ? -rounded : rounded;
}

// Three outcomes: empty text leaves both members unset, "abc" sets the unreadable flag, and "-5"
// gives a number that invalid() then rejects.
OfferWizardPriceValue offerWizardPriceValue(const QString &text)
{
    OfferWizardPriceValue price;
    if (text.trimmed().isEmpty())
        return price;
    price.number = parseDecimalInput(text);
    price.unreadable = !price.number;
    return price;
}

// Lines and prices are paired by index. A missing text reads as empty, and an empty or unreadable
// one clears the price the service proposed.
QList<OfferWizardDraftLine> offerWizardResultLines(const QList<OfferWizardDraftLine> &lines,
                                                   const QStringList &prices)
{
    QList<OfferWizardDraftLine> result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        OfferWizardDraftLine line = lines.at(i);
        const OfferWizardPriceValue price = offerWizardPriceValue(prices.value(i));
        line.unitPrice =
            price.number ? std::optional<double>(offerWizardRoundCents(*price.number)) : std::nullopt;
        result.append(line);
    }
    return result;
}

QString offerWizardMergedNotes(const QString &existing, const QString &addition)
{
    QStringList parts;
    for (const QString &text : {existing.trimmed(), addition.trimmed()}) {
        // Empty parts are left out, so a single text gets no blank line before or after it.
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral("\n\n"));
}

bool offerWizardNotesTooLong(int existingLength, const QString &addition)
{
    // The 2 stands for the two line breaks that offerWizardMergedNotes puts between the texts.
    // With 3000 characters in place, an addition of 998 makes exactly 4000 and passes; 999 is too
    // long.
    const int blankLine = existingLength > 0 ? 2 : 0;
    return existingLength + blankLine + addition.size() > kOfferWizardNotesLimit;
}

std::optional<QString> readOfferWizardLastTrade(const Preferences &preferences)
{
    try {
        return preferences.text(kOfferWizardTradeKey);
    } catch (...) {
        return std::nullopt;
    }
}

void rememberOfferWizardTrade(Preferences &preferences, const QString &tradeId)
{
    try {
        preferences.setText(kOfferWizardTradeKey, tradeId);
    } catch (...) {
        // A lost preselection is no reason to spoil the take-over.
    }
}

} // namespace torvana
