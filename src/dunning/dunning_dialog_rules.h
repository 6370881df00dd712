#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace torvana {

// The prefill of a claim (an open amount without an invoice); every part is optional.
struct DunningClaimDraft
{
    std::optional<QString> level;
    std::optional<qint64> customerId;
    QString customerName;
    QString recipientAddress;
    QString claimTitle;
    std::optional<QString> claimDueDate; // "yyyy-MM-dd"
    std::optional<double> openAmount;
    QString recipientEmail;
    // The notice this claim follows up, if any.
    std::optional<qint64> noticeId;

    // The claim of a notice, at the level after the notice's.
    static DunningClaimDraft fromNotice(const QJsonObject &notice);
};

// The checks of the letter; each answers the message, or nothing when the text is fine.
std::optional<QString> dunningRecipientNameError(const QString &text);
std::optional<QString> dunningRecipientAddressError(const QString &text);
std::optional<QString> dunningClaimTitleError(const QString &text);
std::optional<QString> dunningClaimDueDateError(const QString &text);
std::optional<QString> dunningDeadlineError(const QString &text);
// Without a gross amount (a claim) there is no upper bound.
std::optional<QString> dunningOpenAmountError(const QString &text, std::optional<double> grossAmount,
                                              const QString &currency);
// Also the fee check of bulk dunning; an empty fee counts as none.
std::optional<QString> validateDunningFee(const QString &text);
std::optional<QString> dunningInterestRateError(const QString &text);
std::optional<QString> dunningRecipientEmailError(const QString &text);

// What the letter and delivery steps hold, as typed.
struct DunningLetterInput
{
    // The candidate's map; absent for a claim.
    std::optional<QJsonObject> candidate;
    std::optional<qint64> companyId;
    std::optional<qint64> claimCustomerId;
    QString recipientName;
    QString recipientAddress;
    QString claimTitle;
    QString claimDueDate; // "dd.MM.yyyy" as typed
    QString level;
    QString deadline; // "dd.MM.yyyy" as typed
    QString openAmount;
    QString fee;
    bool interestEnabled = false;
    QString interestRate;
    QString messageMarkup;
    QString delivery; // "EMAIL" or "PDF"
    QString recipientEmail;
};

// Whether every check of the letter passes (the recipient e-mail is not one of them).
bool dunningLetterValid(const DunningLetterInput &input, int maxMessageMarkup = 4000);
// The body of the previews and of creating the notice.
QJsonObject dunningRequestBody(const DunningLetterInput &input);
// The labels of the send progress.
QStringList dunningSendingSteps(bool claim);

} // namespace torvana
