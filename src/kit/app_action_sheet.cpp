/*
 * Turns lists of actions into menu rows in a sheet and runs the callback of the chosen one. A
 * tapped row does not call anything itself: it closes the sheet with its position as a QPoint,
 * group in x and entry in y. The coroutine then resumes with that value and looks the action up in
 * the same shared list, so the callback does not run from inside the row's tap handler.
 */
#include "kit/app_action_sheet.h"

#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/app_sheet_scaffold.h"

#include <QVBoxLayout>

namespace torvana {

QCoro::Task<void> showAppActionSheet(QWidget *context, QString title, QString subtitle,
                                     QList<QList<AppSheetAction>> groups)
{
    // The sheet closes with the chosen entry's place in the groups. The lambda holds its own
    // share of the groups: lambdas in a coroutine must not capture its parameters.
    const auto shared = std::make_shared<const QList<QList<AppSheetAction>>>(std::move(groups));
    AppSheetBuilder builder = [shared](AppBottomSheet *sheet) -> QWidget * {
        const QList<QList<AppSheetAction>> &groups = *shared;
        auto *body = new QWidget;
        body->setObjectName(QStringLiteral("app-action-sheet"));
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int g = 0; g < groups.size(); ++g) {
            const QList<AppSheetAction> &group = groups[g];
            // Skipped groups still count in g, so positions match the original list: with an empty
            // first group, the second entry of the next one closes with (1, 1).
            if (group.isEmpty())
                continue;
            QList<AppMenuRow *> rows;
            for (int a = 0; a < group.size(); ++a) {
                const AppSheetAction &action = group[a];
                const bool disabled = !action.disabledReason.isEmpty();
                AppMenuRow::Options options;
                options.subtitle = disabled ? action.disabledReason : action.subtitle;
                options.destructive = action.destructive;
                options.chevron = false;
                options.key = action.key;
                // A disabled row gets no tap handler, so it cannot close the sheet.
                if (!disabled) {
                    const QPoint place(g, a);
                    options.onTap = [sheet, place] { sheet->close(place); };
                }
                rows.append(new AppMenuRow(action.icon, action.label, std::move(options)));
            }
            column->addWidget(new AppMenuGroup(QString(), rows, body));
            column->addSpacing(12);
        }
        return body;
    };
    const QVariant chosen =
        co_await showAppSheetValue(context, std::move(builder), std::move(title), std::move(subtitle));
    // A dismissed sheet yields an invalid value; a value of another type is ignored as well.
    if (!chosen.isValid() || chosen.typeId() != QMetaType::QPoint)
        co_return;
    const QPoint place = chosen.toPoint();
    const QList<QList<AppSheetAction>> &all = *shared;
    // Both indices are checked before use, the group first because the entry's limit depends on
    // it.
    if (place.x() < 0 || place.x() >= all.size() || place.y() < 0 || place.y() >= all[place.x()].size())
        co_return;
    const std::function<void()> callback = all[place.x()][place.y()].onSelected;
    // An entry without a callback merely closes the sheet.
    if (callback)
        callback();
}

} // namespace torvana
