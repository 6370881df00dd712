#pragma once

#include <QJsonObject>

namespace torvana::demo {

class DemoStore;

// What the demo holds, as a checker on this machine reads it ("GET /demo/store"): the business
// records of every company without their lines and templates (invoices and offers with their
// derived status, series, dunning notices), the e-mails sent, and the scopes of the answers
// kept for idempotency keys ("user METHOD path key"). Read-only; it changes nothing.
QJsonObject demoStoreView(const DemoStore &store);

} // namespace torvana::demo
