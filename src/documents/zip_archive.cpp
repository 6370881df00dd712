/*
 * Builds a ZIP archive in memory with libzip. An empty buffer source is opened as an archive, the
 * entries are added, closing writes the bytes into the buffer, and readSource copies them out.
 * Each failure path releases what is still owned and then throws through failArchive.
 */
#include "documents/zip_archive.h"

#include "core/storage_error.h"
#include "documents/pdf_files.h"

#include <zip.h>

#include <sys/stat.h>

namespace torvana {

namespace {

[[noreturn]] void failArchive(zip_error_t *error)
{
    // The text is copied before the throw, so the caller's libzip error need not outlive it; a
    // null error gives the message without a reason.
    const QString reason = error ? QString::fromUtf8(zip_error_strerror(error)) : QString();
    throw StorageError(QStringLiteral("Die ZIP-Datei konnte nicht erstellt werden.") +
                       (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')));
}

// Reads the whole archive back out of the buffer source it was written into.
QByteArray readSource(zip_source_t *source)
{
    if (zip_source_open(source) < 0)
        failArchive(zip_source_error(source));
    QByteArray bytes;
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_source_read(source, chunk, sizeof chunk);
        if (read < 0) {
            zip_source_close(source);
            failArchive(zip_source_error(source));
        }
        if (read == 0)
            break;
        bytes.append(chunk, qsizetype(read));
    }
    zip_source_close(source);
    return bytes;
}

} // namespace

QByteArray zipArchive(const QList<ZipEntry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target)
        failArchive(&error);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        // A failed open leaves the source with the caller; a successful one hands it to the
        // archive.
        zip_source_free(target);
        failArchive(&error);
    }
    // The buffer outlives the archive: the bytes are read from it after closing.
    zip_source_keep(target);
    for (const ZipEntry &entry : entries) {
        // libzip reads the data only when the archive is closed; `entries` holds it until then.
        zip_source_t *data =
            zip_source_buffer(archive, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        const QByteArray name = safeFileName(entry.name).toUtf8();
        const zip_int64_t index = data ? zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive owns the data source only once zip_file_add succeeds, so a refused one
            // is freed here.
            if (data)
                zip_source_free(data);
            zip_discard(archive);
            zip_source_free(target);
            failArchive(nullptr);
        }
        // The Unix mode sits in the upper 16 bits: 0100644 octal is 0x81A4, shifted to 0x81A40000.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFREG | 0644) << 16);
    }
    if (zip_close(archive) < 0) {
        // A failed close leaves the archive open, so it still has to be discarded.
        zip_discard(archive);
        zip_source_free(target);
        failArchive(nullptr);
    }
    QByteArray bytes;
    try {
        bytes = readSource(target);
    } catch (...) {
        zip_source_free(target);
        throw;
    }
    zip_source_free(target);
    return bytes;
}

} // namespace torvana
