#pragma once

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace torvana {

class AppController;

// Lets the user choose one of the company's customers: a bottom sheet below 600 pixels of
// window width, else a page. With `allowCreate` a new customer can be created on the way;
// the task then completes with what the customer editor saved. Nothing when the user left
// without a choice or the calling page's navigator went away.
QCoro::Task<std::optional<QJsonObject>> openCustomerPicker(QWidget *context, AppController &controller,
                                                           bool allowCreate,
                                                           std::optional<QJsonObject> selectedCustomer);

} // namespace torvana
