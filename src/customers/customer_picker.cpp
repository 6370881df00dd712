/*
 * Shows the picker panel in a bottom sheet or on a pushed page, waits until that closes, and turns
 * the result into a customer or nothing. The panel's callback writes into a shared `Outcome` and
 * then closes its host; the coroutine reads the outcome after the wait. A wish to create a
 * customer leads on to the editor page, whose saved object becomes the answer.
 */
#include "customers/customer_picker.h"

#include "core/app_controller.h"
#include "core/json_readers.h"
#include "customers/customer_api.h"
#include "customers/customer_editor_page.h"
#include "customers/customer_picker_page.h"
#include "customers/customer_picker_panel.h"
#include "kit/app_bottom_sheet.h"
#include "platform/navigator.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace torvana {

namespace {

constexpr int kSheetBelowWidth = 600;

using Outcome = std::shared_ptr<std::optional<CustomerPickerResult>>;

} // namespace

QCoro::Task<std::optional<QJsonObject>> openCustomerPicker(QWidget *context, AppController &controller,
                                                           bool allowCreate,
                                                           std::optional<QJsonObject> selectedCustomer)
{
    if (!context)
        co_return std::nullopt;
    // Taken before the first wait, since `context` may be gone afterwards; the QPointer turns null
    // if the navigator is destroyed meanwhile.
    QPointer<Navigator> navigator = Navigator::of(context);
    QWidget *window = context->window();
    const int width = window->width();
    const int height = window->height();
    const qint64 selectedId = selectedCustomer ? asInt(selectedCustomer->value(QStringLiteral("id"))) : 0;
    // Search and editor use the controller after a suspension, so it must outlive the task.
    AppController *owner = &controller;
    const QList<QJsonObject> customers = owner->customers();
    const CustomerPickerSearch search = [owner](QString query) {
        return searchDocumentCustomers(*owner, std::move(query));
    };
    const Outcome outcome = std::make_shared<std::optional<CustomerPickerResult>>();

    if (width < kSheetBelowWidth) {
        const AppSheetBuilder builder = [=](AppBottomSheet *sheet) -> QWidget * {
            QPointer<AppBottomSheet> host(sheet);
            auto *panel = new CustomerPickerPanel(customers, search, selectedId, allowCreate, true,
                                                  [outcome, host](CustomerPickerResult result) {
                                                      *outcome = std::move(result);
                                                      if (host)
                                                          host->close(QVariant(true));
                                                  });
            // Four fifths of the window, at least 320: a height of 700 gives 560, one of 390 gives
            // 312 and so 320.
            panel->setMinimumHeight(std::max(320, int(height * 0.8)));
            return panel;
        };
        co_await showAppBottomSheetValue(context, builder);
    } else {
        if (!navigator)
            co_return std::nullopt;
        // The callback needs the page, but the page needs the finished panel first; the holder is
        // filled once the page exists.
        auto holder = std::make_shared<QPointer<QWidget>>();
        QPointer<Navigator> pageNavigator = navigator;
        auto *panel = new CustomerPickerPanel(customers, search, selectedId, allowCreate, false,
                                              [outcome, holder, pageNavigator](CustomerPickerResult result) {
                                                  *outcome = std::move(result);
                                                  if (pageNavigator && *holder)
                                                      pageNavigator->remove(*holder, QVariant(true));
                                              });
        auto *page = new CustomerPickerPage(panel);
        *holder = page;
        co_await navigator->push(page);
    }

    // Empty when the host closed without the panel's callback. The sheet's close button does store
    // a result, but one without a customer, so the next return also yields nothing.
    if (!outcome->has_value())
        co_return std::nullopt;
    if (!(*outcome)->createNew)
        co_return (*outcome)->customer;
    if (!navigator)
        co_return std::nullopt;
    const QVariant saved = co_await navigator->push(new CustomerEditorPage(*owner));
    // Any other type, such as an invalid QVariant, counts as nothing saved.
    if (saved.typeId() != QMetaType::QJsonObject)
        co_return std::nullopt;
    co_return saved.toJsonObject();
}

} // namespace torvana
