/*
 * Builds the confirmation for accepting or declining an offer, choosing wording, tone and icon
 * from one flag, and passes on the dialog's answer unchanged, so an empty result stays distinct
 * from a plain no until the caller decides.
 */
#include "offers/offer_decision_dialog.h"

#include "documents/offer_status_rules.h"
#include "kit/confirm_dialog.h"

namespace torvana {

QCoro::Task<std::optional<bool>> confirmOfferDecisionDialog(QWidget *context, bool accept, QJsonObject offer)
{
    ConfirmDialogOptions options;
    options.cancelLabel = QStringLiteral("Abbrechen");
    options.summary = offerConfirmSummary(offer);
    options.tone = accept ? ConfirmDialogTone::success : ConfirmDialogTone::danger;
    options.icon = accept ? IconKind::checkCircle : IconKind::block;
    // Must follow the line above, because it copies the icon just chosen for the header.
    options.confirmIcon = options.icon;
    const QString title = accept ? QStringLiteral("Angebot annehmen?") : QStringLiteral("Angebot ablehnen?");
    const QString message = accept ? QStringLiteral("Danach kannst du daraus eine Rechnung erstellen.")
                                   : QStringLiteral("Es zählt danach nicht mehr zu den offenen Angeboten.");
    const QString confirm = accept ? QStringLiteral("Annehmen") : QStringLiteral("Ablehnen");
    co_return co_await confirmDialog(context, confirm, message, title, options);
}

} // namespace torvana
