#include "activity/entity_activity_section.h"
#include "core/clock.h"
#include "customers/customer_detail_page.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "offers/offer_detail_page.h"
#include "platform/navigator.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace torvana;
using namespace torvana::test;

namespace {

// Used both to register the routes and to count their requests, so the two can't drift apart.
const QString kDetailCustomerActivities = QStringLiteral("/api/customers/7/activities");
const QString kDetailOfferActivities = QStringLiteral("/api/offers/4/activities");

// Its id 7 has to match the served route, the page the test opens and the customerId of the offer.
QJsonObject detailCustomer()
{
    return json(
        R"({"id":7,"companyId":1,"displayName":"Tischlerei Holzmann GmbH",)"
        R"("businessName":"Tischlerei Holzmann GmbH","contactPerson":"Martin Holzmann",)"
        R"("email":"office@holzmann.at","phone":"+43 664 1234567",)"
        R"("addressLine":"Industriestraße 14","postalCode":"4600","city":"Wels","country":"Österreich"})");
}

// Customer 7 is also the related entity of history entry 10, which the offer test expects to be
// openable.
QJsonObject detailOffer()
{
    return json(
        R"({"id":4,"companyId":1,"customerId":7,"offerNumber":"AN-2025-0004","customerName":"Tischlerei Holzmann GmbH",)"
        R"("customerEmail":"office@holzmann.at","offerDate":"2025-06-01","validUntil":"2025-07-01",)"
        R"("bindingType":"BINDING","status":"ACCEPTED","effectiveStatus":"ACCEPTED","currency":"EUR",)"
        R"("netAmount":1000,"taxAmount":200,"grossAmount":1200,"version":3,"locked":false,)"
        R"("allowedActions":["VIEW_PDF","CREATE_INVOICE"],)"
        R"("lines":[{"id":1,"position":1,"description":"Eichentisch nach Maß","quantity":1,"unitType":"PIECE",)"
        R"("unitPrice":1000,"taxRatePercent":20}]})");
}

// A customer's history: today, yesterday and earlier, with a value change, a related
// invoice and offer, and a description long enough to fold.
QJsonArray customerHistory()
{
    // Entry 39 has an empty title and entry 37 has none, so their headings have to come from the
    // event type. Entry 38 is the long one: the line "Prüfung:" and four bullets make five
    // description lines.
    return json(
               R"({"items":[)"
               R"({"id":41,"eventType":"CUSTOMER_UPDATED","tone":"INFO","actorType":"USER","actorName":"Anna Huber",)"
               R"("title":"Kundendaten geändert","description":"Änderungen:\n- E-Mail: office@holzmann.at -> buero@holzmann.at",)"
               R"("previousValue":"office@holzmann.at","newValue":"buero@holzmann.at","createdAt":"2025-06-15T07:05:00Z"},)"
               R"({"id":40,"eventType":"INVOICE_CREATED","tone":"INFO","actorType":"USER","actorName":"Anna Huber",)"
               R"("title":"Rechnung RE-2025-0012 erstellt","description":"Brutto: 1180","createdAt":"2025-06-14T14:20:00Z",)"
               R"("relatedEntityType":"INVOICE","relatedEntityId":12},)"
               R"({"id":39,"eventType":"OFFER_PUBLIC_ACCEPTED","tone":"SUCCESS","actorType":"RECIPIENT",)"
               R"("actorName":"Martin Holzmann","title":"","description":"Über die Angebotsseite angenommen",)"
               R"("createdAt":"2025-06-02T09:12:00Z","relatedEntityType":"OFFER","relatedEntityId":4},)"
               R"({"id":38,"eventType":"CUSTOMER_UPDATED","tone":"WARNING","actorType":"SYSTEM",)"
               R"("title":"Adresse geprüft","description":"Prüfung:\n- PLZ: 4600\n- Ort: Wels\n- Land: Österreich\n- UID: fehlt",)"
               R"("createdAt":"2025-05-20T06:00:00Z"},)"
               R"({"id":37,"eventType":"CUSTOMER_CREATED","tone":"INFO","actorType":"USER","actorName":"Anna Huber",)"
               R"("description":"-","createdAt":"2025-05-19T08:00:00Z"}]})")
        .value(QStringLiteral("items"))
        .toArray();
}

// Entry 12 carries no title. Entry 10 points at the customer and entry 9 at this same offer, which
// gives one related link to show and one to hold back.
QJsonArray offerHistory()
{
    return json(
               R"({"items":[)"
               R"({"id":12,"eventType":"OFFER_PUBLIC_ACCEPTED","tone":"SUCCESS","actorType":"RECIPIENT",)"
               R"("actorName":"Martin Holzmann","description":"Über die Angebotsseite angenommen","createdAt":"2025-06-15T06:40:00Z"},)"
               R"({"id":11,"eventType":"OFFER_SENT","tone":"SUCCESS","actorType":"USER","actorName":"Anna Huber",)"
               R"("title":"Angebot versendet","description":"An office@holzmann.at","createdAt":"2025-06-01T10:15:00Z"},)"
               R"({"id":10,"eventType":"OFFER_CREATED","tone":"INFO","actorType":"USER","actorName":"Anna Huber",)"
               R"("description":"Angebot AN-2025-0004 für Tischlerei Holzmann GmbH","createdAt":"2025-06-01T09:55:00Z",)"
               R"("relatedEntityType":"CUSTOMER","relatedEntityId":7},)"
               R"({"id":9,"eventType":"OFFER_UPDATED","tone":"INFO","actorType":"USER","actorName":"Anna Huber",)"
               R"("description":"Netto: 800 -> 1000","createdAt":"2025-06-01T09:50:00Z","relatedEntityType":"OFFER","relatedEntityId":4}]})")
        .value(QStringLiteral("items"))
        .toArray();
}

struct DetailActivityRig : ShellWindowRig
{
    DetailActivityRig()
    {
        applyTestLook();
        // 10:00 UTC is noon in Vienna on 15 June 2025, so entry 41 is from today, entry 40 from
        // yesterday and the others are older.
        Clock::setNowForTesting(QDateTime(QDate(2025, 6, 15), QTime(10, 0), Qt::UTC));
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(QJsonArray{company(1, "Huber Grafik")});
        rig.service.on(GET, QStringLiteral("/api/customers/7"), StandInService::json(detailCustomer()));
        // Invoices, offers and dunning notices answer with empty pages, leaving the history as the
        // only list with entries.
        rig.service.on(GET, QStringLiteral("/api/invoices"), StandInService::json(test::page({})));
        rig.service.on(GET, QStringLiteral("/api/offers"), StandInService::json(test::page({})));
        rig.service.on(GET, QStringLiteral("/api/dunning/notices"), StandInService::json(test::page({})));
        rig.service.on(GET, QStringLiteral("/api/offers/4"), StandInService::json(detailOffer()));
        rig.service.on(GET, QStringLiteral("/api/email/deliveries/latest"),
                       StandInService::json(QJsonObject()));
        rig.service.on(GET, kDetailCustomerActivities, StandInService::json(test::page(customerHistory())));
        rig.service.on(GET, kDetailOfferActivities, StandInService::json(test::page(offerHistory())));
    }
    // The clock is set through a static call and would outlast the rig, so the fixed time is taken
    // back here.
    ~DetailActivityRig() { Clock::setNowForTesting(std::nullopt); }

    // Hands the timeline back through the section reference. A failing wait returns from this
    // method only, not from the test, so callers start with section as nullptr and check it
    // afterwards.
    void open(QWidget *page, QSize size, const QString &activityKey, EntityActivitySection *&section)
    {
        rig.signIn();
        showPage(new QWidget(), size);
        navigator->push(page);
        // The lookup is part of the condition and runs again on every try, because the section may
        // appear only some time after the page is pushed.
        QTRY_VERIFY((section = window->findChild<EntityActivitySection *>(activityKey)) &&
                    section->isVisible());
        // Titles and links are complete only after the first page of entries has arrived.
        QTRY_VERIFY(!section->isLoadingFirstPage());
    }

    // Scrolls the page to its end, where the timeline sits, and saves the picture.
    void pictureOfTheEnd(EntityActivitySection *section, const QString &name) const
    {
        // Until the section has the height its width calls for, the scroll range is too short and
        // the end of the page would be missed.
        QTRY_VERIFY(section->height() >= section->heightForWidth(section->width()));
        QScrollArea *scroll = nullptr;
        // Climbs from the section to the nearest enclosing scroll area. If there is none, the
        // picture is taken without scrolling.
        for (QWidget *widget = section->parentWidget(); widget && !scroll; widget = widget->parentWidget())
            scroll = qobject_cast<QScrollArea *>(widget);
        if (scroll) {
            // Gives the event loop time to update the scroll bar's maximum before it is read.
            QTest::qWait(50);
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        }
        // Lets the scrolled content be painted before the window is saved.
        QTest::qWait(50);
        saveScreenshot(window.get(), name);
    }

    // Entries that are folded away can still exist as child widgets, so only visible labels count.
    // The order is that of the widget tree, which the tests compare with newest first.
    QStringList shownTitles(EntityActivitySection *section) const
    {
        QStringList titles;
        for (auto *label : section->findChildren<TextLabel *>("activity-entry-title"))
            if (label->isVisible())
                titles.append(label->text());
        return titles;
    }
};

} // namespace

class TestActivityOnDetailPages : public QObject
{
    Q_OBJECT

private slots:
    // The two widths lie on either side of 900, the value at which the test switches its
    // expectations.
    void customerPage_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1280;
        QTest::newRow("handset") << 390;
    }

    // Walks one page through opening, unfolding, expanding and reloading. The steps build on each
    // other: the reload at the end expects exactly one earlier history request.
    void customerPage()
    {
        QFETCH(int, width);
        DetailActivityRig s;
        auto *page = new CustomerDetailPage(*s.rig.controller, 7);
        EntityActivitySection *section = nullptr;
        s.open(page, QSize(width, 900), QStringLiteral("customer-activity"), section);
        QVERIFY(section);
        // Opening the page must load the history once, not once for the page and again for the
        // section.
        QCOMPARE(s.rig.service.count(GET, kDetailCustomerActivities), 1);
        const QStringList titles = s.shownTitles(section);
        // The handset shows the newest three until asked for all.
        QCOMPARE(titles.size(), width < 900 ? 3 : 5);
        // The third title is not in the fixture: entry 39 is blank there, and its type
        // OFFER_PUBLIC_ACCEPTED gives "Angebot angenommen".
        QCOMPARE(titles.mid(0, 3), QStringList({"Kundendaten geändert", "Rechnung RE-2025-0012 erstellt",
                                                "Angebot angenommen"}));
        // Related documents of other kinds open; the card's own customer does not.
        QVERIFY(section->findChild<QAbstractButton *>("activity-related-40"));
        QVERIFY(section->findChild<QAbstractButton *>("activity-related-39"));
        // Entry 38 is the fourth in the history, so the handset's first three entries don't
        // include it.
        if (width >= 900) {
            // Five description lines: three shown, the rest behind a button.
            QWidget *checked = section->findChild<QWidget *>("activity-entry-38");
            auto *more = checked->findChild<QAbstractButton *>("activity-description-more");
            QCOMPARE(more->text(), QStringLiteral("+ 2 weitere"));
            QTest::mouseClick(more, Qt::LeftButton);
            // Unfolding builds the card again, so the old pointers can't be used after the click
            // and both widgets are looked up by name on each try.
            QTRY_COMPARE(section->findChild<QWidget *>("activity-entry-38")
                             ->findChild<QAbstractButton *>("activity-description-more")
                             ->text(),
                         QStringLiteral("Weniger anzeigen"));
        }
        // The card was just built again: its rows show and take their places a turn later.
        // Where the row lies in the window, it is clicked once the window shows it there.
        const auto entryToggle = [section]() -> QWidget * {
            // Gives null while the entry is missing, which lets the caller simply try again.
            QWidget *entry = section->findChild<QWidget *>("activity-entry-41");
            return entry ? entry->findChild<QWidget *>("activity-entry-toggle") : nullptr;
        };
        const auto toggleShown = [&] {
            QWidget *toggle = entryToggle();
            if (!toggle || !toggle->isVisible())
                return false;
            // The centre of the toggle in window coordinates is the point that the hit test below
            // uses.
            const QPoint at = toggle->mapTo(s.window.get(), toggle->rect().center());
            // A point outside the window can't be hit-tested, and QTest sends the click straight
            // to the widget, so being visible is enough here.
            if (!s.window->rect().contains(at))
                return true;
            // childAt() returns the deepest widget, often a label inside the toggle, so
            // descendants count as a hit. Another widget at that point means the layout hasn't
            // settled.
            QWidget *hit = s.window->childAt(at);
            return hit == toggle || toggle->isAncestorOf(hit);
        };
        QTRY_VERIFY(toggleShown());
        QTest::mouseClick(entryToggle(), Qt::LeftButton);
        // Entry 41 has both a previous and a new value, and these show once it is expanded.
        QTRY_VERIFY(section->findChild<QWidget *>("activity-value-change"));
        s.pictureOfTheEnd(section, QStringLiteral("customer-activity-%1").arg(width));

        // Every load of the page reloads the timeline's first page, and the card stays the same.
        auto *refresh = width < 900 ? nullptr : s.window->findChild<QToolButton *>("customer-detail-refresh");
        if (refresh)
            QTest::mouseClick(refresh, Qt::LeftButton);
        else
            page->load();
        // The request count is awaited first: before the reload starts, both loading checks below
        // could pass on the old state.
        QTRY_COMPARE(s.rig.service.count(GET, kDetailCustomerActivities), 2);
        QTRY_VERIFY(!page->state().loading);
        QTRY_VERIFY(!section->isLoadingFirstPage());
        // Compares pointers, so a section that was replaced by an equal one would fail.
        QCOMPARE(s.window->findChild<EntityActivitySection *>("customer-activity"), section);
        QVERIFY(section->isVisible());
        QCOMPARE(s.rig.service.requests(GET, kDetailCustomerActivities).last().queryValue("page"),
                 QStringLiteral("0"));
    }

    // Same two widths as for the customer page.
    void offerPage_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1280;
        QTest::newRow("handset") << 390;
    }

    // Covers what differs for an offer: its own entries offer no link, while the customer's does.
    void offerPage()
    {
        QFETCH(int, width);
        DetailActivityRig s;
        auto *page = new OfferDetailPage(*s.rig.controller, 4);
        EntityActivitySection *section = nullptr;
        s.open(page, QSize(width, 900), QStringLiteral("offer-activity"), section);
        QVERIFY(section);
        // Entry 12 is the newest and has no title of its own, so this text comes from its event
        // type.
        QCOMPARE(s.shownTitles(section).first(), QStringLiteral("Angebot angenommen"));
        QVERIFY(section->findChild<QAbstractButton *>("activity-related-10"));
        // An entry about the offer itself offers no way to open it again.
        QVERIFY(!section->findChild<QAbstractButton *>("activity-related-9"));
        s.pictureOfTheEnd(section, QStringLiteral("offer-activity-%1").arg(width));

        // Counts from the current number, so the check is about this one reload, however many
        // requests opening the page took.
        const int before = s.rig.service.count(GET, kDetailOfferActivities);
        page->load();
        QTRY_COMPARE(s.rig.service.count(GET, kDetailOfferActivities), before + 1);
    }
};

// Widgets need a full QApplication, which this macro creates. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestActivityOnDetailPages)
#include "tst_activity_on_detail_pages.moc"
