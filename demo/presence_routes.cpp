/*
 * Registers two routes for signed-in callers: one passes the caller's user id to the store as
 * present, the other closes the session of the request's token.
 */
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

namespace torvana::demo {

void registerPresenceRoutes(DemoService &service)
{
    // The handlers keep this reference, so the store has to outlive the routes.
    DemoStore &store = service.store();
    service.route(QStringLiteral("POST"), QStringLiteral("/api/presence/heartbeat"),
                  DemoService::Access::signedIn, [&store](const DemoRequest &request) {
                      store.recordPresence(request.userId);
                      return DemoAnswer::noContent();
                  });
    // Ends the caller's session; the token is void afterwards.
    service.route(QStringLiteral("DELETE"), QStringLiteral("/api/demo/session"),
                  DemoService::Access::signedIn, [&store](const DemoRequest &request) {
                      store.closeSession(request.token);
                      return DemoAnswer::noContent();
                  });
}

} // namespace torvana::demo
