#pragma once

#include <QString>

#include <exception>

class QWidget;

namespace torvana {

// Picks the colour and icon of a snack message.
enum class FeedbackSeverity { info, success, warning, error };

// One snack message: its text and severity.
struct AppNotice
{
    QString message;
    FeedbackSeverity severity = FeedbackSeverity::info;

    // The user-facing sentence of the error, always as an error.
    static AppNotice fromError(const std::exception &error, const QString &fallback);
    static AppNotice fromError(const std::exception_ptr &error, const QString &fallback);

    bool operator==(const AppNotice &) const = default;
};

inline const QString defaultSnackFallback = QStringLiteral("Die Aktion konnte nicht abgeschlossen werden.");

// Shows a snack message over the context's window for four seconds; a message that
// arrives while another is shown waits for it. A notice is shown as it is.
void snack(QWidget *context, const AppNotice &notice);
// A text passes trimmed with the given severity; a blank or technical text is replaced
// by the fallback.
void snack(QWidget *context, const QString &message, FeedbackSeverity severity = FeedbackSeverity::info,
           const QString &fallback = defaultSnackFallback);
// An error always shows as an error, with its user-facing sentence.
void snack(QWidget *context, const std::exception &error, const QString &fallback = defaultSnackFallback);
void snack(QWidget *context, const std::exception_ptr &error, const QString &fallback = defaultSnackFallback);

} // namespace torvana
