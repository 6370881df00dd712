/*
 * Translates between business type ids, the person type with its legal form, and company names.
 * The option table leads from an id to the stored fields, companyBusinessTypeIdFor leads from
 * those fields back to an id, and detectLegalFormFromCompanyName reads a form out of free text.
 * The three share codes such as "GMBH" and "FREITEXT", so a code changed in one place has to
 * change in the others.
 */
#include "core/company_business_type.h"

#include <QRegularExpression>

namespace torvana {

namespace {

// One row of the detection table: the result is given when at least one of the patterns matches.
struct CompanyLegalFormDetection
{
    DetectedLegalForm result;
    QList<QRegularExpression> patterns;
};

// A form stands on its own: at the start or after a blank or one of , . ; ( ) / & -, and
// before the end or such a character.
QRegularExpression companyLegalFormPattern(const QString &pattern)
{
    // With Unicode properties, \b treats letters such as Ö as part of a word, so "ÖVerein" does
    // not count as "Verein".
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
}

QRegularExpression companyStandaloneForm(const QString &form)
{
    // The form is inserted without a group of its own, so alternatives inside it need their own
    // (?:...), as in the "GmbH & Co. KG" pattern; a bare | would split the whole expression. A
    // letter in front blocks the match: "Bergkg" is no KG.
    return companyLegalFormPattern(QStringLiteral("(^|[\\s,.;()/&-])") + form +
                                   QStringLiteral("(?=$|[\\s,.;()/&-])"));
}

// Checked in this order: the first pattern that matches decides, so a GmbH & Co. KG is a KG.
const QList<CompanyLegalFormDetection> &companyLegalFormDetections()
{
    // Built on the first call and then reused. Optional dots and blanks let one pattern cover
    // "OG", "O.G." and "O. G.". Rows with "FREITEXT" carry the form's wording in the second field;
    // the other rows leave it unset.
    static const QList<CompanyLegalFormDetection> detections = {
        {{QStringLiteral("KG"), std::nullopt},
         {companyStandaloneForm(QStringLiteral("GmbH\\s*(?:&|und)\\s*Co\\.?\\s*KG")),
          companyStandaloneForm(QStringLiteral("K\\.?\\s*G\\.?")),
          companyLegalFormPattern(QStringLiteral("\\bKommanditgesellschaft\\b"))}},
        {{QStringLiteral("GMBH"), std::nullopt},
         {companyStandaloneForm(QStringLiteral("GmbH")), companyStandaloneForm(QStringLiteral("GesmbH")),
          companyLegalFormPattern(
              QStringLiteral("\\bGesellschaft\\s+mit\\s+beschr(?:\u00e4|ae)nkter\\s+Haftung\\b"))}},
        {{QStringLiteral("OG"), std::nullopt},
         {companyStandaloneForm(QStringLiteral("O\\.?\\s*G\\.?")),
          companyLegalFormPattern(QStringLiteral("\\bOffene\\s+Gesellschaft\\b"))}},
        {{QStringLiteral("AG"), std::nullopt},
         {companyStandaloneForm(QStringLiteral("A\\.?\\s*G\\.?")),
          companyLegalFormPattern(QStringLiteral("\\bAktiengesellschaft\\b"))}},
        {{QStringLiteral("FREITEXT"), QStringLiteral("e.U.")},
         {companyStandaloneForm(QStringLiteral("e\\.?\\s*U\\.?"))}},
        {{QStringLiteral("FREITEXT"), QStringLiteral("Verein")},
         {companyLegalFormPattern(QStringLiteral("\\bVerein\\b"))}},
        {{QStringLiteral("FREITEXT"), QStringLiteral("Genossenschaft")},
         {companyStandaloneForm(QStringLiteral("eGen")),
          companyLegalFormPattern(QStringLiteral("\\bGenossenschaft\\b"))}},
    };
    return detections;
}

} // namespace

const QList<CompanyBusinessTypeOption> &companyBusinessTypeOptions()
{
    // The three "FREITEXT" entries differ by their custom form: "e.U." and "Verein" lead back to
    // their own ids, an unset one to "sonstiges". An entry added here needs its own branch in
    // companyBusinessTypeIdFor to be found again.
    static const QList<CompanyBusinessTypeOption> options = {
        {QStringLiteral("einzelunternehmer-eingetragen"),
         QStringLiteral("Im Firmenbuch eingetragener Einzelunternehmer"),
         QStringLiteral("Mit Rechtsform e.U."), QStringLiteral("LEGAL_PERSON"), QStringLiteral("FREITEXT"),
         QStringLiteral("e.U.")},
        {QStringLiteral("einzelunternehmer"),
         QStringLiteral("Nicht im Firmenbuch eingetragener Einzelunternehmer"),
         QStringLiteral("Ohne Firmenbucheintrag."), QStringLiteral("NATURAL_PERSON"), QString(),
         std::nullopt},
        {QStringLiteral("og"), QStringLiteral("OG"), QStringLiteral("Offene Gesellschaft"),
         QStringLiteral("LEGAL_PERSON"), QStringLiteral("OG"), std::nullopt},
        {QStringLiteral("kg"), QStringLiteral("KG"), QStringLiteral("Kommanditgesellschaft"),
         QStringLiteral("LEGAL_PERSON"), QStringLiteral("KG"), std::nullopt},
        {QStringLiteral("gmbh"), QStringLiteral("GmbH"),
         QStringLiteral("Gesellschaft mit beschränkter Haftung"), QStringLiteral("LEGAL_PERSON"),
         QStringLiteral("GMBH"), std::nullopt},
        {QStringLiteral("verein"), QStringLiteral("Verein"), QStringLiteral("Verein oder Organisation"),
         QStringLiteral("LEGAL_PERSON"), QStringLiteral("FREITEXT"), QStringLiteral("Verein")},
        {QStringLiteral("ag"), QStringLiteral("AG"), QStringLiteral("Aktiengesellschaft"),
         QStringLiteral("LEGAL_PERSON"), QStringLiteral("AG"), std::nullopt},
        {QStringLiteral("sonstiges"), QStringLiteral("Sonstiges"), QStringLiteral("Andere Rechtsform"),
         QStringLiteral("LEGAL_PERSON"), QStringLiteral("FREITEXT"), std::nullopt},
    };
    return options;
}

QString companyBusinessTypeIdFor(const QString &customLegalForm, const QString &legalForm,
                                 const QString &personType)
{
    // The person type is checked first and compared exactly, so an empty or unknown one gives
    // "einzelunternehmer" whatever the legal form says.
    if (personType != QLatin1String("LEGAL_PERSON"))
        return QStringLiteral("einzelunternehmer");
    if (legalForm == QLatin1String("OG"))
        return QStringLiteral("og");
    if (legalForm == QLatin1String("KG"))
        return QStringLiteral("kg");
    if (legalForm == QLatin1String("GMBH"))
        return QStringLiteral("gmbh");
    if (legalForm == QLatin1String("AG"))
        return QStringLiteral("ag");
    if (legalForm == QLatin1String("FREITEXT")) {
        // Unlike the codes above, the custom text is matched loosely: " VEREIN " still gives
        // "verein".
        const QString custom = customLegalForm.trimmed().toLower();
        // "e.U.", "e. U." and "eu" all name a registered sole trader.
        static const QRegularExpression blanksAndDots(QStringLiteral("[\\s.]"));
        // Works on a copy because remove changes the string in place, and the check for "verein"
        // below needs the text as it was.
        if (QString(custom).remove(blanksAndDots) == QLatin1String("eu"))
            return QStringLiteral("einzelunternehmer-eingetragen");
        if (custom == QLatin1String("verein"))
            return QStringLiteral("verein");
    }
    // Unknown codes end here, and so does "FREITEXT" with other wording, such as the
    // "Genossenschaft" that the name detection can return.
    return QStringLiteral("sonstiges");
}

std::optional<DetectedLegalForm> detectLegalFormFromCompanyName(const QString &name)
{
    // No-break spaces become plain blanks first; a name made of blanks alone then counts as empty.
    const QString text = QString(name).replace(QChar(0x00A0), QLatin1Char(' ')).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The order of the rows decides, not the position in the name: "Verein Alpen GmbH" gives
    // "GMBH" because that row comes before the one for "Verein".
    for (const CompanyLegalFormDetection &detection : companyLegalFormDetections()) {
        for (const QRegularExpression &pattern : detection.patterns) {
            if (pattern.match(text).hasMatch())
                return detection.result;
        }
    }
    return std::nullopt;
}

} // namespace torvana
