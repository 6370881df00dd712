#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace torvana {

// One file of an archive.
struct ZipEntry
{
    QString name;
    QByteArray bytes;
};

// A ZIP archive in memory with one entry per file, in the given order, each readable by
// everyone and writable by its owner (0644). Entry names pass safeFileName, so no entry
// reaches outside the folder it is unpacked into; names must differ after that. Fails
// with a StorageError when the archive cannot be written.
QByteArray zipArchive(const QList<ZipEntry> &entries);

} // namespace torvana
