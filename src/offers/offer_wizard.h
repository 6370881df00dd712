#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace torvana {

class Preferences;

// One question of a work of the offer wizard.
struct OfferWizardField
{
    QString id;
    QString label;
    QString type = QStringLiteral("TEXT");
    std::optional<QString> unit;
    QStringList options;
    std::optional<QString> defaultValue;
    bool required = false;
    std::optional<QString> helper;

    static OfferWizardField fromJson(const QJsonObject &json);
    // The answer the field starts with: its default, "false" for a switch, else empty.
    QString initialValue() const;
};

// One work (Leistung) of a trade with its questions.
struct OfferWizardWork
{
    QString id;
    QString label;
    std::optional<QString> summary;
    QList<OfferWizardField> fields;
    // The work gets its own working-hours estimate when material and labour are priced apart.
    bool splitsLabor = false;

    static OfferWizardWork fromJson(const QJsonObject &json);
};

// One clarification point of a trade (included, provided by the client, excluded).
struct OfferWizardChecklistItem
{
    QString id;
    QString group = QStringLiteral("INCLUDED");
    QString label;
    bool preselected = false;

    static OfferWizardChecklistItem fromJson(const QJsonObject &json);
};

// One trade (Fachbereich) of the service's catalogue.
struct OfferWizardTrade
{
    QString id;
    QString label;
    QString group;
    std::optional<QString> icon;
    std::optional<QString> summary;
    QStringList billingModes;
    QList<OfferWizardWork> works;
    QList<OfferWizardChecklistItem> checklist;

    static OfferWizardTrade fromJson(const QJsonObject &json);
};

// One line the offer wizard proposes, with the price the user confirmed (none when left empty).
struct OfferWizardDraftLine
{
    QString description;
    QString serviceDetails;
    double quantity = 1;
    QString unitType = QStringLiteral("FLAT");
    QString customUnitName;
    std::optional<double> unitPrice;

    static OfferWizardDraftLine fromJson(const QJsonObject &json);
};

// The service's proposal: lines and a closing text in notes markup.
struct OfferWizardDraft
{
    QList<OfferWizardDraftLine> lines;
    QString notes;

    static OfferWizardDraft fromJson(const QJsonValue &reply);
};

// What the wizard hands to the offer editor.
struct OfferWizardResult
{
    QList<OfferWizardDraftLine> lines;
    QString notes;
};

// Work id to field id to answer text.
using OfferWizardAnswers = QMap<QString, QMap<QString, QString>>;

// A list key that holds something other than a list: the reply cannot be read.
class OfferWizardFormatError : public std::exception
{
public:
    explicit OfferWizardFormatError(QString key);
    QString key() const { return m_key; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_key;
    QByteArray m_what;
};

inline const QString kOfferWizardTradeKey = QStringLiteral("torvana.offerWizard.tradeId");
inline const QString kOfferWizardUnitPrices = QStringLiteral("UNIT_PRICES");
inline const QString kOfferWizardMaterialAndLabor = QStringLiteral("MATERIAL_AND_LABOR");
// The most working hours and the most hourly rate a step lets through.
inline constexpr double kOfferWizardMaxAmount = 100000;
inline constexpr int kOfferWizardTextLimit = 200;
inline constexpr int kOfferWizardNotesLimit = 4000;

// The trades of the catalogue reply, in its order; throws OfferWizardFormatError.
QList<OfferWizardTrade> parseOfferWizardCatalog(const QJsonValue &reply);
// Every field of every work of the trade with its initial value.
OfferWizardAnswers offerWizardDefaultAnswers(const OfferWizardTrade &trade);

// The check of a number input; nothing when it passes.
std::optional<QString> offerWizardNumberError(const QString &text, bool required,
                                              std::optional<double> max = std::nullopt);
// The check of one answer by its field's type; nothing when it passes.
std::optional<QString> offerWizardFieldError(const OfferWizardField &field, const QString &answer);
// The check of a work's working hours: empty passes, at most 100000.
std::optional<QString> offerWizardLaborHoursError(const QString &text);
// A number answer as the service reads it: "12,0" gives "12", "0,5" gives "0.5";
// unreadable text goes as typed, trimmed.
QString offerWizardPlainNumber(const QString &answer);
// Nothing for an empty text or one that reads as no number.
std::optional<double> offerWizardOptionalNumber(const QString &text);

struct OfferWizardDraftInput
{
    OfferWizardTrade trade;
    QStringList selectedWorkIds;
    OfferWizardAnswers answers;
    QMap<QString, QString> laborHours; // work id to text
    QString pricingMode = kOfferWizardUnitPrices;
    QSet<QString> checklistIds;
    std::optional<QString> billing;
    QString hourlyRate;
    QString executionPeriod;
    QString depositPercent;
};

// The body of the draft request, always with its eight keys.
QJsonObject offerWizardDraftRequest(const OfferWizardDraftInput &input);

// Rounds to cents, halves away from zero.
double offerWizardRoundCents(double value);
// What a price input of the review holds.
struct OfferWizardPriceValue
{
    std::optional<double> number; // nothing: empty or unreadable
    bool unreadable = false;
    // Unreadable text or a number below 0; an empty input and 0 are valid.
    bool invalid() const { return unreadable || (number && *number < 0); }
};
OfferWizardPriceValue offerWizardPriceValue(const QString &text);
// The draft's lines with the confirmed prices (one text per line) rounded to cents.
QList<OfferWizardDraftLine> offerWizardResultLines(const QList<OfferWizardDraftLine> &lines,
                                                   const QStringList &prices);

// The existing closing text and the wizard's, trimmed, with a blank line between them.
QString offerWizardMergedNotes(const QString &existing, const QString &addition);
// Whether the wizard's closing text would make the offer's notes longer than allowed.
bool offerWizardNotesTooLong(int existingLength, const QString &addition);

// The trade used last; nothing when none is stored or the store fails.
std::optional<QString> readOfferWizardLastTrade(const Preferences &preferences);
// Remembers the trade; a failing store is ignored.
void rememberOfferWizardTrade(Preferences &preferences, const QString &tradeId);

} // namespace torvana
