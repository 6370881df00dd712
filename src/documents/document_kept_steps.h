#pragma once

#include "core/keyed_request.h"

#include <QJsonObject>
#include <QString>

namespace torvana {

// What a reloaded document tells about the held requests of its steps, for the detail pages and
// the editors alike.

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
