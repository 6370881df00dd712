#pragma once

#include "core/app_controller.h"

#include <QObject>
#include <QString>

namespace torvana {

// Holds one value per controller under its name; see sessionScoped.
template <typename Value>
class SessionScopedHolder : public QObject
{
public:
    using QObject::QObject;

    int sessionGeneration = -1;
    Value value{};
};

// A value the controller keeps for the signed-in session, found by its name: a new session
// (sign-in or sign-out) starts it afresh, so nothing of one session is used in the next.
template <typename Value>
Value &sessionScoped(AppController &controller, const QString &name)
{
    SessionScopedHolder<Value> *holder = nullptr;
    for (QObject *child : controller.children()) {
        if (child->objectName() == name)
            holder = dynamic_cast<SessionScopedHolder<Value> *>(child);
        if (holder)
            break;
    }
    if (!holder) {
        holder = new SessionScopedHolder<Value>(&controller);
        holder->setObjectName(name);
    }
    if (holder->sessionGeneration != controller.sessionGeneration()) {
        holder->value = Value();
        holder->sessionGeneration = controller.sessionGeneration();
    }
    return holder->value;
}

} // namespace torvana
