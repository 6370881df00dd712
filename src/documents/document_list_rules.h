#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace torvana {

// One entry of a document list's filter or sort control: the value sent and the text shown.
struct DocumentListOption
{
    QString key;
    QString label;
};

// The sorts of a document list's drop-down: by date (newest, oldest), number, amount and customer,
// each both ways, with the kind's deadline sort right after the dates or at the end.
enum class DeadlineSortPlace { afterDate, last };
QList<DocumentListOption> documentListSortOptions(const QString &dateKey, const QString &numberKey,
                                                  const DocumentListOption &deadline,
                                                  DeadlineSortPlace place);

// The German word of a document's status among `known`, the statuses of its kind, for the local
// search and the export; empty for any other value.
QString documentStatusWord(const QString &status, const QStringList &known);

// The label of the option with the key; the key itself when none has it.
QString documentListOptionLabel(const QList<DocumentListOption> &options, const QString &key);

// The status filter of a document list's drop-down: "ALL" named `allLabel`, then `statuses` in
// their order, each named as a filter names it ("Entwurf", "Offen", "Überfällig" …).
QList<DocumentListOption> documentStatusFilterOptions(const QString &allLabel, const QStringList &statuses);

// Whether the document passes the status filter on this device: "ALL" passes every document, a
// status with a rule of its own in `ownRules` the documents of that rule, and any status the
// documents whose effective status it is.
using DocumentStatusRule = std::function<bool(const QJsonObject &)>;
bool documentMatchesStatusFilter(const QJsonObject &record, const QString &status,
                                 const QMap<QString, DocumentStatusRule> &ownRules);

// The lower-case text a local search looks in: the number under `numberKey`, the customer, the
// company, the e-mail address, the status word, the kind's own word, the latest delivery's label
// and the amount in its currency (euro when it names none).
QString documentHaystack(const QJsonObject &record, const char *numberKey, const QString &statusWord,
                         const QString &ownWord);

} // namespace torvana
