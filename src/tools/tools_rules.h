#pragma once

#include "core/status_tone.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace torvana {

// The calculators of the tools page. They compute in doubles without rounding between
// steps; amounts are rounded only when shown.

// A number typed into a calculator: nothing when empty or unreadable, and nothing when its
// size is beyond any business figure (products of two such numbers would overflow). Amounts
// smaller than a millionth of a cent read as 0, so a quotient by them stays finite.
std::optional<double> readCalculatorNumber(const QString &text);
// Why a typed number cannot be used by the calculators: beyond a trillion, or a non-zero
// amount below a millionth of a cent. Empty when it can, and for an empty or unreadable text
// (which counts as 0).
QString calculatorNumberProblem(const QString &text);

// One fraction digit with grouping and " %", e.g. "32,4 %".
QString percentLabel(double value);

// --- Social insurance and income tax ---
inline constexpr double kProfitAllowanceRate = 0.15;
inline constexpr double kProfitAllowanceCap = 5460;
inline constexpr double kProfitAllowanceCapFrom = 36400; // the profit at which the cap is reached
inline constexpr double kMonthlyMinimumBase = 518.44;
inline constexpr double kPensionRate = 0.185;
inline constexpr double kHealthRate = 0.068;
inline constexpr double kProvisionRate = 0.0153;
inline constexpr double kAccidentInsurance = 155.40;

// The income tax on a taxable income, by the brackets of the tax year.
double incomeTax2026(double taxable);

struct SvEstimate
{
    double profit = 0;
    double allowance = 0;
    double base = 0;
    double pension = 0;
    double health = 0;
    double provision = 0;
    double accident = kAccidentInsurance;
    double contributions = 0;
    double taxable = 0;
    double incomeTax = 0;
    double net = 0;
    double burden = 0; // per cent of the profit
    StatusTone burdenTone = StatusTone::success;
};

SvEstimate computeSvEstimate(const QString &profitText, bool withAllowance);

// --- Small-business limit ---
inline constexpr double kSmallBusinessLimit = 55000;
inline constexpr double kSmallBusinessTolerance = 60500;
inline constexpr int kRevenueSliderMaximum = 80000;
inline constexpr int kRevenueSliderStep = 500;

enum class SmallBusinessZone { small, tolerance, liable };

struct SmallBusinessCheck
{
    double revenue = 0;
    SmallBusinessZone zone = SmallBusinessZone::small;
    QString headline;
    QString badge;
    StatusTone tone = StatusTone::success;
    QString message;
    // Room to the limit, only while the revenue is within it.
    std::optional<double> room;
    // The revenue held to the slider's range.
    double sliderPosition = 0;
};

SmallBusinessCheck computeSmallBusiness(const QString &revenueText);
// The revenue text a slider position writes: the whole number in plain digits.
QString revenueTextForSlider(double position);

// --- Net and gross ---
inline constexpr double kDefaultVatRate = 20;
inline const QList<double> kVatRateChoices = {20, 13, 10, 0};

struct VatCalculation
{
    double rate = kDefaultVatRate;
    double net = 0;
    double tax = 0;
    double gross = 0;
};

VatCalculation computeVat(const QString &netText, const QString &grossText, const QString &rateText,
                          bool netToGross);

// --- Invoice check ---
struct InvoiceCheckItem
{
    QString label;
    bool ticked = true;
};

QList<InvoiceCheckItem> defaultInvoiceCheckItems();

struct InvoiceCheckSummary
{
    QStringList missing;
    QString headline;
    QString message;
    QString badge;
    StatusTone tone = StatusTone::success;
};

InvoiceCheckSummary summarizeInvoiceCheck(const QList<InvoiceCheckItem> &items);

// --- VAT-number check ---
inline const QStringList kUidCountries = {QStringLiteral("AT"), QStringLiteral("DE"), QStringLiteral("IT"),
                                          QStringLiteral("FR"), QStringLiteral("NL"), QStringLiteral("BE"),
                                          QStringLiteral("CZ"), QStringLiteral("SK")};

struct UidCheckResult
{
    bool valid = false;
    // The request itself failed; nothing is known about the number.
    bool failed = false;
    QString message;
    QString vatNumber;
    QJsonValue name;
    QJsonValue address;
    QJsonValue requestDate;
};

// The register's answer for the number sent under the country.
UidCheckResult uidCheckResultFromAnswer(const QJsonValue &answer, const QString &country,
                                        const QString &number);
UidCheckResult uidCheckFailure(const QString &country, const QString &number);
// The headline of the result card.
QString uidCheckHeadline(const UidCheckResult &result);
// The date of the register's answer as "dd.MM.yyyy", another text as it came, "-" for none.
QString uidRequestDate(const QJsonValue &value);

} // namespace torvana
