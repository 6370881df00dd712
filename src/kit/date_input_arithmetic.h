#pragma once

#include <QString>

#include <optional>

namespace torvana {

// Arithmetic on dates as the user types them ("dd.MM.yyyy" and the looser forms that
// parseFlexibleDate reads), always on calendar days.

// Whole days from the first date to the second (negative when the second lies before);
// nothing when either text is no date.
std::optional<int> dateOffsetDays(const QString &from, const QString &to);

// The date that many days later as "dd.MM.yyyy" (the year as a plain number); nothing
// when the text is no date.
std::optional<QString> addDaysToDateInput(const QString &text, int days);

// Whether the text is a completely typed, valid date: d.M.yyyy with a four-digit year.
bool isCompleteDateInput(const QString &text);

// The date as the date fields write it: day and month with two digits, the year plain.
QString dateInputText(const QDate &date);

} // namespace torvana
