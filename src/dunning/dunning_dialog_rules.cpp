/*
 * Checks the typed fields of a dunning letter and turns them into the request body for the
 * service. Each error function answers a message for its field, or nothing when the text is
 * acceptable, and dunningLetterValid() combines most of them into one verdict.
 * dunningRequestBody() does no checking of its own and writes 0 for an unreadable amount, so a new
 * letter has to pass the check first. DunningClaimDraft::fromNotice() supplies the start values
 * when a claim is dunned again.
 */
#include "dunning/dunning_dialog_rules.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "dunning/dunning_rules.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace torvana {

// Prepares the follow-up to an earlier claim notice: recipient, claim and amount carry over, while
// the level moves on to the next one.
DunningClaimDraft DunningClaimDraft::fromNotice(const QJsonObject &notice)
{
    DunningClaimDraft draft;
    draft.level = nextDunningLevel(notice.value(QLatin1String("level")));
    const QJsonValue id = notice.value(QLatin1String("id"));
    // Missing and null both leave the field unset; converting them would store a number that the
    // notice never had.
    if (!id.isUndefined() && !id.isNull())
        draft.noticeId = asInt(id);
    const QJsonValue customerId = notice.value(QLatin1String("customerId"));
    if (!customerId.isUndefined() && !customerId.isNull())
        draft.customerId = asInt(customerId);
    draft.customerName = asString(notice.value(QLatin1String("customerName")));
    draft.recipientAddress = asString(notice.value(QLatin1String("recipientAddress")));
    draft.claimTitle = asString(notice.value(QLatin1String("claimTitle")));
    draft.recipientEmail = asString(notice.value(QLatin1String("recipientEmail")));
    const QString due = asString(notice.value(QLatin1String("claimDueDate")));
    // A blank date stays unset, and the dialog then shows an empty due date.
    if (!due.trimmed().isEmpty())
        draft.claimDueDate = due;
    const QJsonValue amount = notice.value(QLatin1String("openAmount"));
    if (!amount.isUndefined() && !amount.isNull())
        draft.openAmount = asDouble(amount);
    return draft;
}

std::optional<QString> dunningRecipientNameError(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Bitte gib an, wer gemahnt wird.");
    // Measured after trimming, because the trimmed name is what the request carries. Exactly 200
    // characters still pass.
    if (trimmed.size() > 200)
        return QStringLiteral("Höchstens 200 Zeichen.");
    return std::nullopt;
}

std::optional<QString> dunningRecipientAddressError(const QString &text)
{
    // The address is optional, so empty text passes and only the length is limited.
    if (text.trimmed().size() > 1000)
        return QStringLiteral("Höchstens 1.000 Zeichen.");
    return std::nullopt;
}

std::optional<QString> dunningClaimTitleError(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Bitte gib an, worum es geht.");
    if (trimmed.size() > 160)
        return QStringLiteral("Höchstens 160 Zeichen.");
    return std::nullopt;
}

std::optional<QString> dunningClaimDueDateError(const QString &text)
{
    const std::optional<QDate> date = parseFlexibleDate(text);
    if (!date)
        return QStringLiteral("Bitte gib ein gültiges Datum ein.");
    // A claim due today passes; tomorrow is refused.
    if (*date > Clock::today())
        return QStringLiteral("Die Forderung muss bereits fällig sein.");
    return std::nullopt;
}

std::optional<QString> dunningDeadlineError(const QString &text)
{
    const std::optional<QDate> date = parseFlexibleDate(text);
    if (!date)
        return QStringLiteral("Bitte gib ein gültiges Datum ein.");
    // Today and the limit date itself are both accepted.
    if (*date < Clock::today())
        return QStringLiteral("Die Frist darf nicht in der Vergangenheit liegen.");
    if (*date > dunningLimitDate())
        return QStringLiteral("Höchstens 90 Tage ab heute.");
    return std::nullopt;
}

std::optional<QString> dunningOpenAmountError(const QString &text, std::optional<double> grossAmount,
                                              const QString &currency)
{
    const std::optional<double> amount = parseDecimalInput(text);
    // The finite test is needed because NaN would slip through the comparison with 0.
    if (!amount || !std::isfinite(*amount) || *amount <= 0)
        return QStringLiteral("Bitte gib den offenen Betrag ein.");
    // The small tolerance absorbs floating-point noise: against a gross amount of 100, 100.0000005
    // passes and 100.01 does not. A claim has no gross amount and therefore no upper limit.
    if (grossAmount && *amount > *grossAmount + 0.000001)
        return QStringLiteral("Höchstens ") + formatMoney(*grossAmount, currency) + QLatin1Char('.');
    return std::nullopt;
}

std::optional<QString> validateDunningFee(const QString &text)
{
    // An empty field means no fee and is valid, unlike the open amount. A typed 0 passes too, as
    // does exactly 10000.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> fee = parseDecimalInput(text);
    if (!fee || !std::isfinite(*fee) || *fee < 0)
        return QStringLiteral("Bitte gib einen gültigen Betrag ein.");
    if (*fee > 10000)
        return QStringLiteral("Höchstens 10.000.");
    return std::nullopt;
}

std::optional<QString> dunningInterestRateError(const QString &text)
{
    const std::optional<double> rate = parseDecimalInput(text);
    // The range excludes 0 and includes 30. A letter without interest is expressed by the switch,
    // not by a rate of 0.
    if (!rate || !std::isfinite(*rate) || *rate <= 0 || *rate > 30)
        return QStringLiteral("Bitte einen Zinssatz bis 30 % angeben.");
    return std::nullopt;
}

std::optional<QString> dunningRecipientEmailError(const QString &text)
{
    static const QRegularExpression address(QStringLiteral("^\\S+@\\S+\\.\\S+$"));
    if (!address.match(text.trimmed()).hasMatch())
        return QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein.");
    return std::nullopt;
}

namespace {

// No value means that the open amount has no upper limit, which is the case for a claim.
std::optional<double> dunningCandidateGross(const DunningLetterInput &input)
{
    if (!input.candidate)
        return std::nullopt;
    return asDouble(input.candidate->value(QLatin1String("grossAmount")));
}

QString dunningCandidateCurrency(const DunningLetterInput &input)
{
    if (!input.candidate)
        return QStringLiteral("EUR");
    return asString(input.candidate->value(QLatin1String("currency")), QStringLiteral("EUR"));
}

// Cents of a typed amount; 0 when it does not read as a number.
double dunningTypedMoney(const QString &text)
{
    const std::optional<double> value = parseDecimalInput(text);
    // Rounds to whole cents but stays in currency units. An empty fee field therefore becomes 0,
    // the value the dialog turns back into an empty field.
    return value && std::isfinite(*value) ? roundMoney(*value) : 0.0;
}

} // namespace

// The mail address is left out on purpose of this check, as it belongs to the delivery step;
// runSend() tests it separately.
bool dunningLetterValid(const DunningLetterInput &input, int maxMessageMarkup)
{
    const bool claim = !input.candidate;
    // With a candidate these three fields are not typed and not sent, so they are checked for
    // claims alone.
    if (claim && (dunningRecipientNameError(input.recipientName) ||
                  dunningClaimTitleError(input.claimTitle) || dunningClaimDueDateError(input.claimDueDate)))
        return false;
    if (dunningRecipientAddressError(input.recipientAddress) || dunningDeadlineError(input.deadline))
        return false;
    if (dunningOpenAmountError(input.openAmount, dunningCandidateGross(input),
                               dunningCandidateCurrency(input)))
        return false;
    if (validateDunningFee(input.fee))
        return false;
    // A wrong rate does not block the letter while interest is off, since the body then carries
    // null instead.
    if (input.interestEnabled && dunningInterestRateError(input.interestRate))
        return false;
    // Counts the markup itself, so formatting uses up part of the limit along with the visible
    // text.
    return input.messageMarkup.size() <= maxMessageMarkup;
}

// Expects fields that have passed dunningLetterValid(). Claims and invoices share the lower part
// of the body and differ in how they name the debtor and the debt.
QJsonObject dunningRequestBody(const DunningLetterInput &input)
{
    QJsonObject body;
    if (input.candidate) {
        body.insert(QStringLiteral("invoiceId"), asInt(input.candidate->value(QLatin1String("invoiceId"))));
        // Tells the service which state of the invoice the letter was written on; a refusal for an
        // older state reaches runSend() as a conflict.
        body.insert(QStringLiteral("invoiceVersion"),
                    asInt(input.candidate->value(QLatin1String("invoiceVersion"))));
    } else {
        // Written as explicit nulls, so the keys are present for a claim as well.
        body.insert(QStringLiteral("invoiceId"), QJsonValue::Null);
        body.insert(QStringLiteral("invoiceVersion"), QJsonValue::Null);
        body.insert(QStringLiteral("companyId"),
                    input.companyId ? QJsonValue(*input.companyId) : QJsonValue(QJsonValue::Null));
        body.insert(QStringLiteral("customerId"), input.claimCustomerId ? QJsonValue(*input.claimCustomerId)
                                                                        : QJsonValue(QJsonValue::Null));
        body.insert(QStringLiteral("recipientName"), input.recipientName.trimmed());
        const QString address = input.recipientAddress.trimmed();
        // A linked customer brings its own address; text typed before the link is not sent.
        body.insert(QStringLiteral("recipientAddress"), !input.claimCustomerId && !address.isEmpty()
                                                            ? QJsonValue(address)
                                                            : QJsonValue(QJsonValue::Null));
        body.insert(QStringLiteral("claimTitle"), input.claimTitle.trimmed());
        body.insert(QStringLiteral("claimDueDate"), dateInputToIso(input.claimDueDate));
    }
    body.insert(QStringLiteral("level"), input.level);
    body.insert(QStringLiteral("paymentDeadline"), dateInputToIso(input.deadline));
    body.insert(QStringLiteral("openAmount"), dunningTypedMoney(input.openAmount));
    body.insert(QStringLiteral("feeAmount"), dunningTypedMoney(input.fee));
    body.insert(QStringLiteral("interestEnabled"), input.interestEnabled);
    const std::optional<double> rate = parseDecimalInput(input.interestRate);
    // Null when interest is off or the rate is unreadable. showKeptLetter() tests for a number
    // here before it replaces the shown rate.
    body.insert(QStringLiteral("interestRatePercent"), input.interestEnabled && rate && std::isfinite(*rate)
                                                           ? QJsonValue(*rate)
                                                           : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("message"), input.messageMarkup);
    body.insert(QStringLiteral("delivery"), input.delivery);
    const bool email = input.delivery == QLatin1String("EMAIL");
    // An address typed before switching to PDF stays in the dialog but is not sent.
    body.insert(QStringLiteral("recipientEmail"),
                email ? QJsonValue(input.recipientEmail.trimmed()) : QJsonValue(QJsonValue::Null));
    return body;
}

// The number of steps also sets how long runSend() keeps the progress on screen, so adding one
// lengthens each mail delivery.
QStringList dunningSendingSteps(bool claim)
{
    QStringList steps{QStringLiteral("Mahnschreiben erstellen")};
    // A claim has no invoice to attach, which leaves it with two steps instead of three.
    if (!claim)
        steps.append(QStringLiteral("Rechnung anhängen"));
    steps.append(QStringLiteral("An den Mailserver übergeben"));
    return steps;
}

} // namespace torvana
