#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <QCoro/QCoroTask>

class QWidget;

namespace torvana {

// Pushes the page onto the navigator that shows the context and completes once the
// page has been closed; its result is not passed on. Callers check that their own page
// still exists before they touch it afterwards.
QCoro::Task<void> push(QWidget *context, QWidget *page);

// Takes the page off its navigator's stack, handing `result` to whoever pushed it. Answers
// false where the page cannot go: no navigator, the first page, or a page that a link
// opened (its holder is the stack's entry, not the page). Such a page stays on screen and
// must show what happened itself.
bool leavePage(QWidget *page, QVariant result = {});
// Leaves the page as a person asked to (its back control, Escape, Alt+Left), after any question
// it asks: it goes from the stack, or, where a link opened it, the link's page that holds it
// gives way to the way back. False where there is nowhere to go.
bool goBackFrom(QWidget *page);

// Opens a web, mailto or tel link with the system's handler. A link that does not
// parse, has another scheme or was not opened shows "Link konnte nicht geöffnet
// werden." (unless the context went away meanwhile).
QCoro::Task<void> launchExternalUrl(QWidget *context, QString url);
// The same for a link built from its parts (an address from data as the path of a
// mailto or tel link), so that no text can reach into another part of it.
QCoro::Task<void> launchExternalUrl(QWidget *context, QUrl url);

} // namespace torvana
