#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace torvana {

// The folder "torvana" in the user's documents folder, where the client saves files.
QString documentFilesFolder();

// Saves the bytes under safeFileName(fileName) in the documents folder, replacing a file
// of that name, and answers the full path. PDF bytes always get a ".pdf" name. File
// system failures throw a StorageError.
QCoro::Task<QString> writeDocumentBytes(QByteArray bytes, QString fileName);

// Saves the bytes as above and opens them with the desktop's default application. It
// never fails: a file that could not be opened is named in a text dialog, other failures
// become a snack, each only while the context is still shown. Answers whether the file
// was written, so that callers show their success text only then.
QCoro::Task<bool> openDocumentBytes(QWidget *context, QByteArray bytes, QString fileName, QString label);

// What became of a file handed to openDocumentBytes.
enum class DocumentFileOutcome { notSaved, savedNotOpened, opened };
// As openDocumentBytes (the same snack and dialog), answering what happened, for a caller
// that says "saved and opened" only when both are true.
QCoro::Task<DocumentFileOutcome> saveAndOpenDocumentBytes(QWidget *context, QByteArray bytes,
                                                          QString fileName, QString label);

// A dialog with the title, the text selectable in a scrolling area and "Schließen";
// completes once it is closed.
QCoro::Task<void> showTextDialog(QWidget *context, QString title, QString text);

// Opens a saved file with the default application; answers whether the desktop did.
using DocumentFileOpener = std::function<bool(const QString &path)>;
// Tests replace the desktop's opener; an empty function restores it.
void setDocumentFileOpenerForTesting(DocumentFileOpener opener);

} // namespace torvana
