/*
 * Helps list pages empty and refill their layouts and choose an error text; the two layout walks
 * call themselves for nested layouts.
 */
#include "kit/list_page_parts.h"

#include "core/api_error.h"
#include "core/failure_text.h"
#include "kit/error_messages.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace torvana {

void clearListLayout(QLayout *layout)
{
    // takeAt hands over the item, so it is deleted here. Deleting an item leaves its widget alive,
    // which is why nested layouts are emptied first; the widget is hidden at once because it stays
    // a child of the page until the event loop deletes it.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearListLayout(inner);
        }
        delete item;
    }
}

void showListItems(QLayout *layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *widget = item->widget()) {
            // A widget never shown or hidden by a call counts as hidden too, so the attribute
            // tells it apart from one that was hidden on purpose and must stay so.
            if (!widget->isHidden() || !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                widget->show();
        } else if (QLayout *inner = item->layout()) {
            showListItems(inner);
        }
    }
}

void keepRoomWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

QVBoxLayout *listColumnOf(QWidget *widget)
{
    auto *column = qobject_cast<QVBoxLayout *>(widget->layout());
    if (!column) {
        column = new QVBoxLayout(widget);
        column->setContentsMargins(0, 0, 0, 0);
    }
    return column;
}

QString listPageErrorMessage(std::exception_ptr failure)
{
    const QString fallback = QStringLiteral("Bitte prüfe die Verbindung und versuche es erneut.");
    if (!failure)
        return fallback;
    if (const std::optional<QString> wait = tooManyRequestsText(failure))
        return *wait;
    // Rethrowing is how the type behind the pointer is found; it needs a non-null pointer, hence
    // the check above.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        if (error.message.trimmed().isEmpty())
            return fallback;
        // A service page in HTML is no message.
        return userFacingFailureText(failure, fallback);
    } catch (...) {
    }
    return fallback;
}

} // namespace torvana
