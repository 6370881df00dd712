#pragma once

#include "core/request_options.h"

#include <QByteArray>
#include <QString>

namespace torvana {

// A multipart/form-data body: the text fields in their order, then the JSON file as the
// part "file".
struct MultipartBody
{
    QByteArray boundary;
    QByteArray bytes;
};

// `boundary` is lengthened until no part holds it, so no text can end a part early.
MultipartBody buildMultipartJsonFile(const QString &jsonText, const TextPairs &fields,
                                     const QString &fileName, QByteArray boundary);

} // namespace torvana
