/*
 * Translates Qt's application state into the lifecycle state and announces changes. The
 * constructor takes over the current state without a signal; later changes pass through
 * applyApplicationState, which stores the new state before it emits.
 */
#include "platform/app_lifecycle_source.h"

#include <QGuiApplication>

namespace torvana {

AppLifecycleSource::AppLifecycleSource(QObject *parent) : QObject(parent)
{
    // Without a QGuiApplication the cast gives null, and the state stays at its default until
    // applyApplicationState is called.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_state = fromApplicationState(QGuiApplication::applicationState());
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &AppLifecycleSource::applyApplicationState);
    }
}

AppLifecycleState AppLifecycleSource::fromApplicationState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    return AppLifecycleState::hidden;
}

void AppLifecycleSource::applyApplicationState(Qt::ApplicationState state)
{
    const AppLifecycleState next = fromApplicationState(state);
    // Repeated states end here, so listeners hear only real changes.
    if (next == m_state)
        return;
    m_state = next;
    emit stateChanged(next);
}

} // namespace torvana
