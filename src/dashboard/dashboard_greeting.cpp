/*
 * Picks the name for greeting a user: a non-blank first name wins, otherwise the display name is
 * split at blanks and commas and the first piece that does not look like a title is taken.
 */
#include "dashboard/dashboard_greeting.h"

#include "core/json_readers.h"
#include "kit/suggestion_fields.h"

#include <QRegularExpression>
#include <QSet>

namespace torvana {

namespace {

// Every word of the short forms of the academic titles, lower-cased.
const QSet<QString> &greetingTitleWords()
{
    // Filled once, on first use. A short form like "Dr. med." adds "dr." and "med." separately,
    // because the display name is checked piece by piece.
    static const QSet<QString> words = [] {
        QSet<QString> all;
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (const QList<AcademicTitleSuggestion> *titles :
             {&titlePrefixSuggestions(), &titleSuffixSuggestions()}) {
            for (const AcademicTitleSuggestion &title : *titles) {
                for (const QString &word : title.shortForm.toLower().split(blanks, Qt::SkipEmptyParts))
                    all.insert(word);
            }
        }
        return all;
    }();
    return words;
}

} // namespace

QString greetingNameFor(const QJsonObject &user)
{
    const QString firstName = text(user, "firstName").trimmed();
    if (!firstName.isEmpty())
        return firstName;
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList pieces = text(user, "displayName").trimmed().split(separators, Qt::SkipEmptyParts);
    // A piece that ends in a dot or contains "(" is skipped even if no title list has it: "Prof.
    // Dr. Anna Berg" gives "Anna".
    for (const QString &piece : pieces) {
        if (piece.endsWith(QLatin1Char('.')) || piece.contains(QLatin1Char('(')) ||
            greetingTitleWords().contains(piece.toLower()))
            continue;
        return piece;
    }
    return QString();
}

} // namespace torvana
