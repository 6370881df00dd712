/*
 * Forwards to the dialog and the list widget, so callers can use both without including their
 * headers.
 */
#include "dunning/dunning_entry.h"

#include "dunning/dunning_dialog.h"
#include "dunning/dunning_notice_list.h"

namespace torvana {

QCoro::Task<std::optional<QJsonObject>> openInvoiceDunningDialog(QWidget *context, AppController &controller,
                                                                 QJsonObject candidate)
{
    // Not a coroutine itself: the dialog's own task goes back to the caller unawaited.
    return showDunningDialog(context, controller, std::optional<QJsonObject>(std::move(candidate)));
}

QWidget *createDunningNoticeList(const QList<QJsonObject> &notices, DunningNoticeListOptions options,
                                 QWidget *parent)
{
    // With a null parent, the caller owns the list.
    return new DunningNoticeList(notices, std::move(options), parent);
}

} // namespace torvana
