#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace torvana {

// CSV for spreadsheet programs set to German conventions: ";" between cells,
// decimal commas, "dd.MM.yyyy" dates, CR LF after every line and a UTF-8 byte-order mark.
//
// A cell value is a QVariant: invalid (or nullptr) is absent, the numeric types are numbers,
// QDateTime and QDate are dates, a QJsonValue is read as its content, anything else is its text.

QString buildCsv(const QVariantList &header, const QList<QVariantList> &rows);
QString buildCsv(const QStringList &header, const QList<QVariantList> &rows);
QString formatCsvCell(const QVariant &value);
QString formatCsvNumber(double number);
// Also takes the service's "yyyy-MM-dd" texts (anything after the date is dropped).
QString formatCsvDate(const QVariant &value);
QByteArray csvBytes(const QString &text);
// The file's bytes, the same as csvBytes(buildCsv(header, rows)), written line by line as UTF-8:
// the whole text is never held as UTF-16 beside its bytes.
QByteArray buildCsvBytes(const QStringList &header, const QList<QVariantList> &rows);

} // namespace torvana
