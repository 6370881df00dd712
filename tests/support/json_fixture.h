#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

namespace torvana::test {

// The JSON object that a test writes as text; a typo in it stops the test at once.
inline QJsonObject json(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("test input is no JSON object: %s", qPrintable(text));
    return document.object();
}

} // namespace torvana::test
