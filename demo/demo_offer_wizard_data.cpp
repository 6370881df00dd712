/*
 * Builds a constant JSON catalog of five trades, each with its billing modes, its works with their
 * typed input fields, and a checklist. Three helpers shape the inner objects, so the keys of a
 * field, a work or a checklist entry are spelled in one place. Nothing is read from a store or
 * from the caller, and each call builds an equal object anew. Ids are unique only within their own
 * list: "flaeche" occurs in four works, and "maler" is both a trade and a checklist entry, so a
 * lookup has to go through trade and work.
 */
#include "demo/demo_data.h"

#include <QJsonArray>

namespace torvana::demo {

namespace {

// `more` carries the keys that only some fields have: "unit", "required", "helper", "options" and
// "default". A key not given stays absent rather than false or empty, so a reader must treat a
// missing "required" as not required.
QJsonObject wizardField(const QString &id, const QString &label, const QString &type, QJsonObject more = {})
{
    // Inserted after the extras, so the three fixed keys win should `more` hold one of the same
    // name.
    more.insert(QStringLiteral("id"), id);
    more.insert(QStringLiteral("label"), label);
    more.insert(QStringLiteral("type"), type);
    return more;
}

// Unlike a field's optional keys, all five keys are written for each work, "splitsLabor" also when
// it is false. `fields` keeps the order in which it is listed.
QJsonObject wizardWork(const QString &id, const QString &label, const QString &summary, bool splitsLabor,
                       const QJsonArray &fields)
{
    return QJsonObject{
        {"id", id}, {"label", label}, {"summary", summary}, {"splitsLabor", splitsLabor}, {"fields", fields}};
}

// `group` is one of "INCLUDED", "CLIENT" or "EXCLUDED" in this catalog. It is stored unchecked, so
// a misspelt group would go out as it is.
QJsonObject wizardCheck(const QString &id, const QString &group, const QString &label, bool preselected)
{
    return QJsonObject{{"id", id}, {"group", group}, {"label", label}, {"preselected", preselected}};
}

} // namespace

// Trades appear in the answer in the order they are appended. The plain literals are decoded as
// UTF-8, so the source has to stay in that encoding for the umlauts to survive.
QJsonObject DemoData::offerWizardCatalog()
{
    QJsonArray trades;
    // The one trade that offers "MEASURED" besides "FLAT" and "TIME". The default of a "SELECT"
    // repeats the text of an option, not its index: rewording "2 Anstriche" means changing it in
    // both places. "geruest" shows a toggle without a default, while "abdecken" starts switched
    // on. Two works here have a "flaeche" of their own, with different labels.
    trades.append(QJsonObject{
        {"id", "maler"},
        {"label", "Maler & Anstreicher"},
        {"group", "BAU_AUSBAU"},
        {"icon", "format_paint"},
        {"summary", "Innenanstrich, Lackierarbeiten, Fassade"},
        {"billingModes", QJsonArray{"FLAT", "MEASURED", "TIME"}},
        {"works",
         QJsonArray{
             wizardWork(
                 "waende", "Wände & Decken streichen", "Dispersionsanstrich in Wohnräumen", true,
                 QJsonArray{
                     wizardField(
                         "flaeche", "Fläche", "NUMBER",
                         {{"unit", "m²"}, {"required", true}, {"helper", "Wand- und Deckenfläche zusammen"}}),
                     wizardField(
                         "anstriche", "Anstriche", "SELECT",
                         {{"options", QJsonArray{"1 Anstrich", "2 Anstriche"}}, {"default", "2 Anstriche"}}),
                     wizardField("abdecken", "Möbel und Böden abdecken", "TOGGLE", {{"default", true}}),
                     wizardField("farbton", "Farbton", "TEXT", {{"helper", "z. B. RAL 9010 Reinweiß"}})}),
             wizardWork("lackieren", "Türen & Zargen lackieren", "Schleifen, grundieren, zweimal lackieren",
                        true,
                        QJsonArray{wizardField("anzahl", "Anzahl Türen", "NUMBER",
                                               {{"unit", "Stk."}, {"required", true}}),
                                   wizardField("seiten", "Seiten", "SELECT",
                                               {{"options", QJsonArray{"einseitig", "beidseitig"}},
                                                {"default", "beidseitig"}})}),
             wizardWork("fassade", "Fassade streichen", "Silikatfarbe inkl. Grundierung", false,
                        QJsonArray{wizardField("flaeche", "Fassadenfläche", "NUMBER",
                                               {{"unit", "m²"}, {"required", true}}),
                                   wizardField("geruest", "Gerüst erforderlich", "TOGGLE")})}},
        {"checklist",
         QJsonArray{wizardCheck("abdeckung", "INCLUDED", "Abdeck- und Schutzarbeiten", true),
                    wizardCheck("reinigung", "INCLUDED", "Endreinigung der Arbeitsbereiche", true),
                    wizardCheck("strom", "CLIENT", "Strom- und Wasseranschluss", true),
                    wizardCheck("raeumen", "CLIENT", "Räume frei von Möbeln", false),
                    wizardCheck("spachtel", "EXCLUDED", "Spachtelarbeiten über Q2", true),
                    wizardCheck("schimmel", "EXCLUDED", "Schimmelsanierung", false)}}});
    // "objekt" is a text that must be filled in, whereas the painter's "farbton" may stay empty.
    // "stromkreise" is a plain count and therefore has no unit, so a reader cannot rely on one for
    // each "NUMBER" field.
    trades.append(QJsonObject{
        {"id", "elektro"},
        {"label", "Elektrotechnik"},
        {"group", "HAUSTECHNIK"},
        {"icon", "electrical_services"},
        {"summary", "Installationen, Steckdosen, E-Befund"},
        {"billingModes", QJsonArray{"FLAT", "TIME"}},
        {"works",
         QJsonArray{
             wizardWork("steckdosen", "Steckdosen & Schalter", "Neue Auslässe setzen oder tauschen", true,
                        QJsonArray{wizardField("anzahl", "Anzahl Auslässe", "NUMBER",
                                               {{"unit", "Stk."}, {"required", true}}),
                                   wizardField("montage", "Montage", "SELECT",
                                               {{"options", QJsonArray{"Aufputz", "Unterputz"}},
                                                {"default", "Unterputz"}}),
                                   wizardField("schlitze", "Schlitze stemmen und verputzen", "TOGGLE")}),
             wizardWork("befund", "E-Befund nach ÖVE/ÖNORM E 8001", "Prüfung der Anlage mit Protokoll", false,
                        QJsonArray{wizardField("stromkreise", "Stromkreise", "NUMBER", {{"required", true}}),
                                   wizardField("objekt", "Objekt", "TEXT", {{"required", true}})})}},
        {"checklist",
         QJsonArray{wizardCheck("protokoll", "INCLUDED", "Mess- und Prüfprotokoll", true),
                    wizardCheck("zugang", "CLIENT", "Zugang zum Verteiler", true),
                    wizardCheck("maler", "EXCLUDED", "Malerarbeiten nach dem Verputzen", true)}}});
    // "leistung" is the catalog's only number without "required", so a "therme" work can come back
    // with no figures at all. The checklist has no "CLIENT" entry; a group may be empty for a
    // trade.
    trades.append(QJsonObject{
        {"id", "installateur"},
        {"label", "Installateur"},
        {"group", "HAUSTECHNIK"},
        {"icon", "plumbing"},
        {"summary", "Bad, Heizung, Sanitär"},
        {"billingModes", QJsonArray{"FLAT", "TIME"}},
        {"works",
         QJsonArray{
             wizardWork(
                 "bad", "Badsanierung", "Sanitärinstallation inkl. Montage", true,
                 QJsonArray{
                     wizardField("flaeche", "Badfläche", "NUMBER", {{"unit", "m²"}, {"required", true}}),
                     wizardField(
                         "ausstattung", "Ausstattung", "SELECT",
                         {{"options", QJsonArray{"Standard", "Komfort", "Premium"}}, {"default", "Komfort"}}),
                     wizardField("entsorgung", "Altbestand entsorgen", "TOGGLE", {{"default", true}})}),
             wizardWork("therme", "Thermentausch", "Gas-Brennwerttherme samt Inbetriebnahme", false,
                        QJsonArray{wizardField("leistung", "Heizleistung", "NUMBER", {{"unit", "kW"}})})}},
        {"checklist", QJsonArray{wizardCheck("dichtheit", "INCLUDED", "Dichtheitsprüfung", true),
                                 wizardCheck("fliesen", "EXCLUDED", "Fliesenlegerarbeiten", true)}}});
    // "holz" is the one "SELECT" without a default, so nothing is chosen beforehand. Id and label
    // are independent: "laufmeter" is labelled "Breite" and counted in "lfm". With "FLAT" alone,
    // the trade leaves no choice of billing mode.
    trades.append(QJsonObject{
        {"id", "tischler"},
        {"label", "Tischlerei"},
        {"group", "HOLZ_AUSSEN"},
        {"icon", "carpenter"},
        {"summary", "Einbaumöbel und Innentüren"},
        {"billingModes", QJsonArray{"FLAT"}},
        {"works",
         QJsonArray{wizardWork(
             "einbau", "Einbauschrank", "Nach Maß gefertigt, montiert", false,
             QJsonArray{wizardField("laufmeter", "Breite", "NUMBER", {{"unit", "lfm"}, {"required", true}}),
                        wizardField("holz", "Oberfläche", "SELECT",
                                    {{"options", QJsonArray{"Eiche geölt", "Weiß lackiert"}}})})}},
        {"checklist", QJsonArray{wizardCheck("montage", "INCLUDED", "Lieferung und Montage", true)}}});
    // Billed by "TIME" alone, so the required "flaeche" describes the job and does not open a
    // "MEASURED" mode. The trade's id is also that of a checklist entry of the painter, which is
    // harmless as the two stand in different lists.
    trades.append(QJsonObject{
        {"id", "reinigung"},
        {"label", "Gebäudereinigung"},
        {"group", "DIENSTLEISTUNG"},
        {"icon", "cleaning_services"},
        {"summary", "Unterhalts- und Grundreinigung"},
        {"billingModes", QJsonArray{"TIME"}},
        {"works",
         QJsonArray{wizardWork(
             "buero", "Büroreinigung", "Regelmäßige Unterhaltsreinigung", true,
             QJsonArray{wizardField("flaeche", "Fläche", "NUMBER", {{"unit", "m²"}, {"required", true}}),
                        wizardField("intervall", "Intervall", "SELECT",
                                    {{"options", QJsonArray{"wöchentlich", "14-tägig", "monatlich"}},
                                     {"default", "wöchentlich"}})})}},
        {"checklist", QJsonArray{wizardCheck("mittel", "INCLUDED", "Reinigungsmittel", true),
                                 wizardCheck("wasser", "CLIENT", "Warmwasser und Abstellraum", true)}}});
    // The array is wrapped under "trades", so further top-level keys can be added without changing
    // the shape for readers.
    return QJsonObject{{"trades", trades}};
}

} // namespace torvana::demo
