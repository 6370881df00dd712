#pragma once

#include "core/app_lifecycle_state.h"

#include <QObject>

namespace torvana {

// Turns the platform's application states into lifecycle states for the
// controller. It follows the running QGuiApplication; tests feed it directly.
class AppLifecycleSource : public QObject
{
    Q_OBJECT

public:
    explicit AppLifecycleSource(QObject *parent = nullptr);

    static AppLifecycleState fromApplicationState(Qt::ApplicationState state);
    AppLifecycleState state() const { return m_state; }

public Q_SLOTS:
    void applyApplicationState(Qt::ApplicationState state);

Q_SIGNALS:
    void stateChanged(torvana::AppLifecycleState state);

private:
    AppLifecycleState m_state = AppLifecycleState::resumed;
};

} // namespace torvana
