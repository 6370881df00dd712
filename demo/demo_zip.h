#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace torvana::demo {

// One file of an archive the demo hands out.
struct DemoZipEntry
{
    QString name;
    QByteArray bytes;
};

// A ZIP archive in memory (libzip), one entry per file in order, each 0644; nothing when
// libzip fails.
std::optional<QByteArray> demoZip(const QList<DemoZipEntry> &entries);

// An entry name for a document number: no path separators, no leading dots, unique among
// `taken` (which it extends); the id names a document without a number.
QString demoZipEntryName(const QString &number, qint64 id, QSet<QString> &taken);

} // namespace torvana::demo
