/*
 * Packs files into a ZIP archive in memory and makes names fit for its entries. `demoZip` lets
 * libzip write into a buffer source, then reads the finished archive back from that source. Names
 * must be made unique beforehand through one shared `taken` set.
 */
#include "demo/demo_zip.h"

#include <QRegularExpression>

#include <zip.h>

#include <sys/stat.h>

namespace torvana::demo {

// Number "RE/1" gives "RE_1.pdf", and "RE_1-2.pdf" if that is taken; an empty number with id 7
// gives "rechnung-7.pdf".
QString demoZipEntryName(const QString &number, qint64 id, QSet<QString> &taken)
{
    QString base = number;
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("rechnung-%1").arg(id);
    QString name = base + QStringLiteral(".pdf");
    for (int n = 2; taken.contains(name); ++n)
        name = base + QStringLiteral("-%1.pdf").arg(n);
    taken.insert(name);
    return name;
}

std::optional<QByteArray> demoZip(const QList<DemoZipEntry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        return std::nullopt;
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(target);
        return std::nullopt;
    }
    // Closing or discarding the archive drops its reference to `target`; this extra one keeps the
    // buffer readable afterwards, and each later exit must free it.
    zip_source_keep(target);
    for (const DemoZipEntry &entry : entries) {
        // libzip does not copy these bytes, so `entries` must stay unchanged until `zip_close` has
        // read them.
        zip_source_t *data =
            zip_source_buffer(archive, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = data ? zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // `zip_file_add` takes over `data` only when it succeeds.
            if (data)
                zip_source_free(data);
            zip_discard(archive);
            zip_source_free(target);
            return std::nullopt;
        }
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFREG | 0644) << 16);
    }
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        zip_source_free(target);
        return std::nullopt;
    }
    QByteArray bytes;
    if (zip_source_open(target) == 0) {
        char chunk[64 * 1024];
        for (;;) {
            const zip_int64_t read = zip_source_read(target, chunk, sizeof chunk);
            if (read <= 0)
                break;
            bytes.append(chunk, qsizetype(read));
        }
        zip_source_close(target);
    }
    zip_source_free(target);
    return bytes;
}

} // namespace torvana::demo
