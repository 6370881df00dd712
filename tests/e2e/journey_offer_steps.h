#pragma once

// Steps that several journeys take on the way to an offer.

#include "demo/demo_data.h"
#include "e2e/journey_rig.h"
#include "kit/snack_messenger.h"
#include "offers/offer_editor_page.h"
#include "offers/offer_list_page.h"

#include <QStringList>
#include <QTest>

namespace torvana::test {

// Signs in and opens "Neues Angebot" from the command palette.
inline OfferEditorPage *openNewOffer(JourneyRig &rig, QStringList &snacks)
{
    rig.signIn(demo::DemoData::kDemoEmail, demo::DemoData::kPassword);
    if (!QTest::qWaitFor([&rig] { return rig.mode() == QLatin1String("home"); }, 10000))
        return nullptr;
    if (!QTest::qWaitFor([&rig] { return !rig.controller().loading(); }, 10000))
        return nullptr;
    QObject::connect(SnackMessenger::of(rig.app.get()), &SnackMessenger::noticeShown, rig.app.get(),
                     [&snacks](const AppNotice &notice) { snacks << notice.message; });
    if (!rig.chooseFromPalette(QStringLiteral("Neues Angebot")))
        return nullptr;
    OfferEditorPage *page = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (page = rig.shown<OfferEditorPage>(QStringLiteral("offer-editor-page"))); }))
        return nullptr;
    return page;
}

// Opens the offer list by its link and waits until its first page is loaded; nullptr when it
// does not come.
inline OfferListPage *openOfferList(JourneyRig &rig)
{
    rig.app->openLink(QStringLiteral("/dashboard/angebote"));
    OfferListPage *list = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                return (list = rig.shown<OfferListPage>(QStringLiteral("offer-list-page"))) &&
                       !list->isLoading();
            },
            10000))
        return nullptr;
    return list;
}

} // namespace torvana::test
