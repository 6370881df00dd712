#pragma once

#include "core/keyed_request.h"
#include "documents/document_api.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace torvana {

// What a reloaded document tells about the held requests of its steps, for the detail pages and
// the editors alike.

// The entity of a kind's kept requests.
KeptEntity documentKeptEntity(DocumentCollection collection);
// The name of a stored document's step ("finalize", "unlock", "credit-note", "conversion", the
// kind's status action, "email"); a word outside the actions' table ends the program.
KeptName documentStepKeptName(DocumentCollection collection, qint64 documentId, const QString &step);

// A repeat after a lost answer met a stale version: the lost attempt may be what moved it. Reads
// the stored document and answers it when `shows` finds the change in it; none otherwise (also
// when it could not be read).
QCoro::Task<std::optional<QJsonObject>>
storedDocumentShowingRepeat(AppController &controller, DocumentCollection collection, qint64 documentId,
                            std::function<bool(const QJsonObject &)> shows);

// Whether `document` shows the effect of the held request of `step` ("finalize", "unlock",
// "credit-note", "conversion", or the kind's status action), which sent `held`; a reload that
// shows it ends the request. `statusField` is the field the status action changes.
bool documentStepShownDone(const QString &step, const QString &statusAction, const QString &statusField,
                           const QJsonObject &held, const QJsonObject &document);

// The step whose lost answer a success of `step` tells the outcome of; empty for none.
QString documentStepEndedBy(const QString &step);

// A status change (`field` set to `target`) under its kept request: the same target asked again
// after a lost answer repeats the first attempt; another target is a change of its own.
void askDocumentStatus(KeyedRequest &request, const QString &field, const QString &target);

// Whether the stored document holds the lines `sent` asked for.
bool documentLinesStored(const QJsonObject &sent, const QJsonObject &document);
// Whether the stored document holds what a save of the whole document (`sent`) asked for: every
// field it sent that the document carries, and its lines.
bool documentSaveStored(const QJsonObject &sent, const QJsonObject &document);

// Said when a change of a document is asked for while another change of it runs: it is not sent.
QString documentChangeBusyText();

} // namespace torvana
