#include "documents/document_list_rules.h"

#include <QMap>

namespace torvana {

QList<DocumentListOption> documentListSortOptions(const QString &dateKey, const QString &numberKey,
                                                  const DocumentListOption &deadline, DeadlineSortPlace place)
{
    QList<DocumentListOption> options{
        {dateKey + QStringLiteral(",desc"), QStringLiteral("Datum: neueste zuerst")},
        {dateKey + QStringLiteral(",asc"), QStringLiteral("Datum: älteste zuerst")},
        {numberKey + QStringLiteral(",desc"), QStringLiteral("Nummer: absteigend")},
        {numberKey + QStringLiteral(",asc"), QStringLiteral("Nummer: aufsteigend")},
        {QStringLiteral("grossAmount,desc"), QStringLiteral("Betrag: höchster zuerst")},
        {QStringLiteral("grossAmount,asc"), QStringLiteral("Betrag: niedrigster zuerst")},
        {QStringLiteral("customerName,asc"), QStringLiteral("Kunde: A–Z")},
        {QStringLiteral("customerName,desc"), QStringLiteral("Kunde: Z–A")},
    };
    options.insert(place == DeadlineSortPlace::afterDate ? 2 : options.size(), deadline);
    return options;
}

QString documentStatusWord(const QString &status, const QStringList &known)
{
    static const QMap<QString, QString> words{
        {QStringLiteral("DRAFT"), QStringLiteral("Entwurf")},
        {QStringLiteral("FINALIZED"), QStringLiteral("Finalisiert")},
        {QStringLiteral("SENT"), QStringLiteral("Versendet")},
        {QStringLiteral("PAID"), QStringLiteral("Bezahlt")},
        {QStringLiteral("OVERDUE"), QStringLiteral("Fällig")},
        {QStringLiteral("ACCEPTED"), QStringLiteral("Angenommen")},
        {QStringLiteral("DECLINED"), QStringLiteral("Abgelehnt")},
        {QStringLiteral("EXPIRED"), QStringLiteral("Abgelaufen")},
        {QStringLiteral("CANCELLED"), QStringLiteral("Storniert")},
    };
    return known.contains(status) ? words.value(status) : QString();
}

QString documentListOptionLabel(const QList<DocumentListOption> &options, const QString &key)
{
    for (const DocumentListOption &option : options)
        if (option.key == key)
            return option.label;
    return key;
}

} // namespace torvana
