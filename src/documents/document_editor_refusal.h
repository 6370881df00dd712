#pragma once

#include <QJsonObject>
#include <QString>

class QWidget;

namespace torvana {

// Whether a record opens an editor as a stored document: its "id" is a positive whole number.
// The one test of stored against new: the form an editor builds and the requests it sends
// both follow it, so a record without a usable id never gets a stored form that is then
// treated as new.
bool isEditableStoredDocument(const QJsonObject &record);

// What opens in place of an editor for a record that fails that test: the page names the
// document ("Rechnung", feminine) and says why it cannot be edited; its object names start
// with `key` ("invoice-editor-refused").
QWidget *createRefusedDocumentEditorPage(const QString &noun, bool feminine, const QString &key);

} // namespace torvana
