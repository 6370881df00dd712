#pragma once

#include <QJsonObject>

#include <functional>

class QWidget;

namespace torvana {

// The desktop card of a customer in the list: avatar, name and subtitle, call and edit
// buttons, and pills with contact, address and register data. A tap on the face opens.
QWidget *createCustomerDesktopCard(const QJsonObject &customer, std::function<void()> onOpen,
                                   std::function<void()> onEdit, std::function<void(QString)> onCall);

// The handset card of a customer in the list.
QWidget *createCustomerHandsetCard(const QJsonObject &customer, std::function<void()> onOpen);

} // namespace torvana
