#pragma once

#include "core/status_tone.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

#include "kit/confirm_dialog_summary.h"

namespace torvana {

// How an offer's state, validity and deadline read on every screen. All status
// comparisons use the effective status exactly as the service sends it. "Today" is the
// client's clock unless a test or caller passes a date.

// Accepted, declined or cancelled: nothing more happens to it. An expired offer is not final.
bool isFinalOffer(const QJsonObject &offer);
// The trimmed valid-until text; nothing for a draft or without a date, so a draft never
// runs out by date.
std::optional<QString> offerDeadline(const QJsonObject &offer);
// Whole calendar days from today to the date (0 today, -1 yesterday); nothing when unreadable.
std::optional<int> offerDaysUntil(const QString &isoDate, std::optional<QDate> today = std::nullopt);

bool isOfferExpired(const QJsonObject &offer, std::optional<QDate> today = std::nullopt);
bool isOfferActive(const QJsonObject &offer, std::optional<QDate> today = std::nullopt);
// The deadline lies today or within the next 14 days.
bool isOfferExpiring(const QJsonObject &offer);
// The deadline lies today or within the next 7 days.
bool offerDeadlineIsNear(const QJsonObject &offer);

// Lists and search hits: a passed deadline reads as expired.
QString offerListStatusLabel(const QJsonObject &offer);
StatusTone offerListStatusTone(const QJsonObject &offer);
// Detail page, editor header and the customer's offer tiles: the status alone.
StatusTone offerStatusTone(const QJsonObject &offer);

// "vom …" (final or without deadline), else the validity, on the offer list's handset cards.
QString offerListDateDetail(const QJsonObject &offer);
// "vom …" (final or without deadline), else the validity, on the overview's recent-document cards.
QString offerMobileListDetail(const QJsonObject &offer);
QString offerDeadlineCountdown(const QJsonObject &offer);
QString offerDeadlineHint(const QJsonObject &offer);
QString offerDeadlineDisplay(const QJsonObject &offer);
QString offerBindingTypeLabel(const QJsonValue &bindingType);

std::optional<QString> offerBouncedEmailWarning(const QJsonObject &offer);
bool offerEmailSent(const QJsonObject &offer);
// Whether accept or decline may be offered; the service's action list decides where it sent one.
bool canDecideOffer(const QJsonObject &offer);
ConfirmDialogSummaryData offerConfirmSummary(const QJsonObject &offer);

} // namespace torvana
