#pragma once

#include "platform/navigator.h"
#include "shell/app_routes.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace torvana {

class AppController;
class AreaRegistry;
class Navigator;

// Maps every location of the client to a page and shows it on the root navigator: the
// shell's own pages, and for every other route kind the page its area registered.
// Links are checked before any page is built: a malformed parameter or an unknown
// path lands on a safe page that leads back to the start. Going to a location
// replaces every page of the navigator with the location's page; "/" shows the root
// view. A sign-in link (QR code, password reset) that meets an open session, or a session
// that may still be restored (the boot runs), is put over the pages instead, so that its
// question can lead back to them. The router lives beside the navigator, which finds it for
// its pages.
class AppRouter : public QObject
{
    Q_OBJECT

public:
    // The router of every area of the client.
    AppRouter(AppController &controller, Navigator *navigator);
    AppRouter(AppController &controller, Navigator *navigator, const AreaRegistry &areas);
    ~AppRouter() override;

    // The router whose navigator shows the widget, or none.
    static AppRouter *of(const QWidget *context);

    AppController &controller() const { return m_controller; }
    Navigator *navigator() const { return m_navigator; }
    // The location shown last.
    QString location() const { return m_location; }

    void go(const QString &location);
    // Goes to the location of a link from outside once every page with unsaved input has
    // agreed to go; when one stays, the link is not followed. Whether it was followed.
    QCoro::Task<bool> followLink(QString location);
    // A new page for the location, not shown anywhere yet.
    QWidget *buildPage(const QString &location) const;

signals:
    void navigated(const QString &location);

private:
    QWidget *buildPage(const AppRouteMatch &match, const RouteState &state) const;
    void showSignInOverPages(QWidget *page, const QString &location, const QString &previous);

    AppController &m_controller;
    const AreaRegistry &m_areas;
    QPointer<Navigator> m_navigator;
    QString m_location;
    // Where the pages beneath a sign-in link put over them were.
    QString m_locationBelowSignIn;
};

// Sends the router that shows the context to the location; "/" shows the root view
// with the screen of the controller's state.
void goToLocation(const QWidget *context, const QString &location);

// Whether the page is a sign-in link's page (QR code, password reset): it decides for itself
// once the stored session is known, so the boot's end leaves it in place.
bool isSignInLinkPage(const QWidget *page);

// The QR sign-in page for a link whose fragment holds a valid token, else its safe page.
QWidget *qrLoginTarget(AppController &controller, const RouteState &state);
// The password-reset page for a link with a valid reset token, else its safe page.
QWidget *passwordResetTarget(AppController &controller, const RouteState &state);

} // namespace torvana
