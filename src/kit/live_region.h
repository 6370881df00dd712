#pragma once

#include <QString>

class QWidget;

namespace torvana {

// Live regions: parts of a page whose new text assistive technology reads out as it
// appears (error and status notes, new chat messages, the typing indicator). Each one goes
// through here, so every region speaks the same way: its accessible name becomes the text
// (a name change) and an alert goes out on it.

// Makes the widget a live region read as `text` and announces it now, the same text again
// included.
void announceLiveRegion(QWidget *widget, const QString &text);

// For a region that is refreshed often: announces only when `text` differs from what the
// region last announced. An empty text ends the region and takes back the name it announced,
// and the next text is read again.
void setLiveRegionText(QWidget *widget, const QString &text);

// Announces `text` once, when the widget is first shown: for notes that are built with
// their text and then put on the page.
void announceLiveRegionWhenShown(QWidget *widget, const QString &text);

} // namespace torvana
