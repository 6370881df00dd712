/*
 * Adds this area's entry points to the registry: a destination, a palette action and rows in two
 * menu groups. Nothing is built during registration. The entries hold callbacks that receive a
 * controller later and then create their page or badge. The transaction analysis can be reached in
 * three ways, and all of them end in the same page builder.
 */
#include "tools/tools_area.h"

#include "kit/area_glyphs.h"
#include "kit/area_registry.h"
#include "tools/live_chat_unread_badge.h"

#include <QHBoxLayout>
#include <QWidget>

namespace torvana {

namespace {

// Wraps a plain page function as a menu row. The icon and texts move into the outer callback,
// which copies them into a fresh MoreRow at each call, so it can run more than once.
MoreRowContribution pageRow(MoreGroup group, int order, Icon icon, QString title, QString subtitle,
                            QWidget *(*build)(AppController &))
{
    MoreRowContribution row;
    row.group = group;
    row.order = order;
    row.row = [icon = std::move(icon), title = std::move(title), subtitle = std::move(subtitle),
               build](AppController &controller) -> std::optional<MoreRow> {
        MoreRow more;
        more.icon = icon;
        more.title = title;
        more.subtitle = subtitle;
        // The inner callback runs after this one has returned, so it keeps a pointer to the
        // controller, which must outlive the row.
        AppController *owner = &controller;
        more.buildPage = [owner, build] { return build(*owner); };
        return more;
    };
    return row;
}

// The slot at the end of the "Live-Chat" row holds the unread badge; without unread
// replies it is empty and takes no room.
QWidget *liveChatBadgeSlot(AppController &controller)
{
    auto *slot = new QWidget;
    slot->setObjectName(QStringLiteral("more-live-chat-badge-slot"));
    auto *slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(new LiveChatUnreadBadge(controller, slot));
    // With zero margins and a fixed policy, the slot is exactly as large as the badge's size hint
    // and is not stretched by the row around it.
    slot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return slot;
}

} // namespace

void registerToolsArea(AreaRegistry &registry)
{
    DestinationContribution analysis;
    analysis.destination = Destination::transactionAnalysis;
    analysis.icon = ShellIcon::statistics;
    analysis.order = 60;
    analysis.handset = false;
    analysis.buildPage = [](const DestinationContext &context) {
        return createTransactionAnalysisPage(*context.controller);
    };
    registry.addDestination(analysis);

    PaletteActionContribution goToAnalysis;
    goToAnalysis.title = destinationLabel(Destination::transactionAnalysis);
    goToAnalysis.icon = Icon(ShellIcon::statistics);
    goToAnalysis.order = 40;
    goToAnalysis.unlessShown = Destination::transactionAnalysis;
    goToAnalysis.buildPage = [](AppController &controller) {
        return createTransactionAnalysisPage(controller);
    };
    registry.addPaletteAction(goToAnalysis);

    registry.addMoreRow(pageRow(MoreGroup::evaluate, 10, Icon(AreaIcon::chartSearch),
                                destinationLabel(Destination::transactionAnalysis),
                                QStringLiteral("George-JSON als PDF auswerten"),
                                createTransactionAnalysisPage));
    registry.addMoreRow(pageRow(MoreGroup::evaluate, 20, Icon(AreaIcon::calculator),
                                QStringLiteral("Rechner"),
                                QStringLiteral("SVS, Kleinunternehmer, UID und USt."), createToolsPage));
    registry.addMoreRow(pageRow(MoreGroup::evaluate, 30, Icon(IconKind::download), QStringLiteral("Export"),
                                QStringLiteral("Rechnungs-ZIP und Kunden-VCF"), createExportPage));

    MoreRowContribution chat =
        pageRow(MoreGroup::help, 10, Icon(AreaIcon::headset), QStringLiteral("Live-Chat"),
                QStringLiteral("Mit dem Support schreiben"), createLiveChatPage);
    // The capture copies the callback made by pageRow before the new one is assigned over it, so
    // plain is the old one and not a call to itself. The result is used without a check because
    // pageRow's callback always returns a row.
    chat.row = [plain = chat.row](AppController &controller) {
        std::optional<MoreRow> more = plain(controller);
        more->key = QStringLiteral("more-live-chat");
        AppController *owner = &controller;
        more->buildTrailing = [owner] { return liveChatBadgeSlot(*owner); };
        return more;
    };
    registry.addMoreRow(chat);
    registry.addMoreRow(pageRow(MoreGroup::help, 20, Icon(AreaIcon::feedback), QStringLiteral("Feedback"),
                                QStringLiteral("Feedback oder Fehler melden"), createFeedbackPage));
}

} // namespace torvana
