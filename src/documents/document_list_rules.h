#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

} // namespace torvana
