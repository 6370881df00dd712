#pragma once

#include <QString>

#include <exception>

class QLayout;
class QVBoxLayout;
class QWidget;

namespace torvana {

// The pieces the document list pages rebuild their head and body with.

// Empties a layout; its views go later, since the tap that asked for new ones may still
// run inside one of them.
void clearListLayout(QLayout *layout);
// A widget added to a shown layout appears only on the next turn of the event loop;
// showing the new views at once keeps a rebuilt list from flashing empty.
void showListItems(QLayout *layout);
// The widget keeps its room in its layout while hidden. A list's progress line does, so that
// the list below does not jump by its height, and get painted anew, as each load starts and ends.
void keepRoomWhenHidden(QWidget *widget);
// The widget's vertical layout without margins, made when it has none yet.
QVBoxLayout *listColumnOf(QWidget *widget);
// The error card's text for a failed page load: a 429's wait (`tooManyRequestsText`), the
// service's message when it sent one (an HTML page is none), else the request to check the
// connection.
QString listPageErrorMessage(std::exception_ptr failure);

} // namespace torvana
