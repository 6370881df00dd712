#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace torvana::demo {

class DemoStore;

enum class DemoPdfKind { invoice, offer };

// The document as its customer receives it: the company with its logo, address, UID and bank
// details, the customer's address, number and dates, the lines with tax and totals. The
// document may be unsaved (a preview's body); company and customer come from the store. Drawn
// with Qt's PDF writer, which needs a QGuiApplication; without one the page is a plain one
// with number, customer and total.
QByteArray documentPdf(const DemoStore &store, const QJsonObject &document, DemoPdfKind kind);

} // namespace torvana::demo
