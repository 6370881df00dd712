/*
 * Checks the small controls that service pages are built from: notes, step headers, field labels
 * and the app bar title. The tests build them directly, mostly on the stack, and read back texts,
 * geometry, colours and what assistive technology is told. Two tests raise the text scale in
 * DisplaySettings, which all controls share, so it has to be set before the control under test is
 * built and put back afterwards.
 */
#include "kit/app_bar_title.h"
#include "kit/page_top_bar.h"
#include "kit/service_page_controls.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "support/accessibility_events.h"
#include "support/test_look.h"

#include <QAccessible>
#include <QPushButton>
#include <QtTest>

using namespace torvana;

class TestServicePageControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyTestLook(); }
    // Runs even when a check has failed and left its test early, so a scale of 2.0 cannot leak
    // into the next test.
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }

    void noteShowsTitleOnlyWhenGiven()
    {
        ServiceNote plain(QStringLiteral("Text"), ServiceNoteTone::info, QString());
        QVERIFY(!plain.titleLabel());
        QVERIFY(!plain.findChild<TextLabel *>(QStringLiteral("service-note-title")));
        QCOMPARE(plain.textLabel()->text(), QStringLiteral("Text"));

        // The button is created without a parent. The note adopts it, as checked below, and so
        // deletes it along with itself.
        auto *retry = new QPushButton(QStringLiteral("Nochmals"));
        ServiceNote titled(QStringLiteral("Die Datei ist zu groß."), ServiceNoteTone::error,
                           QStringLiteral("Fehler"), retry, QStringLiteral("analysis-error-text"));
        // heightForWidth gives -1 for a widget whose height does not depend on its width; 140 is
        // then used so that the note still gets a usable size.
        titled.resize(360, titled.heightForWidth(360) > 0 ? titled.heightForWidth(360) : 140);
        titled.show();
        QVERIFY(QTest::qWaitForWindowExposed(&titled));
        QCOMPARE(titled.titleLabel()->text(), QStringLiteral("Fehler"));
        QCOMPARE(titled.findChild<TextLabel *>(QStringLiteral("analysis-error-text")), titled.textLabel());
        QCOMPARE(titled.action(), retry);
        QVERIFY(retry->parentWidget() == &titled);
        // The button must lie below the text, which holds only once the layout has run, hence the
        // repeated check.
        QTRY_VERIFY(retry->geometry().top() >= titled.textLabel()->geometry().bottom());
        // For whole pixels this means the button starts no further left than the text: with the
        // text at 50, a left edge of 50 passes and 49 fails.
        QVERIFY(retry->geometry().left() > titled.textLabel()->geometry().left() - 1);
    }

    void liveRegionForSuccessAndErrorOnly_data()
    {
        QTest::addColumn<ServiceNoteTone>("tone");
        QTest::addColumn<bool>("live");
        QTest::newRow("info") << ServiceNoteTone::info << false;
        QTest::newRow("success") << ServiceNoteTone::success << true;
        QTest::newRow("error") << ServiceNoteTone::error << true;
    }

    void liveRegionForSuccessAndErrorOnly()
    {
        QFETCH(ServiceNoteTone, tone);
        QFETCH(bool, live);
        // The log exists before the note does, so an alert raised during construction would be
        // caught too.
        test::AccessibilityEventLog events;
        QWidget page;
        auto *note = new ServiceNote(QStringLiteral("Text"), tone, QStringLiteral("Titel"));
        QCOMPARE(note->property("liveRegion").toBool(), live);
        QCOMPARE(note->accessibleName(), QStringLiteral("Titel, Text"));
        // Read out when it appears on the page, not while it is built.
        QVERIFY(events.alerts(note).isEmpty());
        page.show();
        // setParent hides a widget in Qt even if its new parent is visible, so the explicit show
        // is what makes the note appear. The page owns the note from here on.
        note->setParent(&page);
        note->show();
        QCOMPARE(events.alerts(note), live ? QStringList{QStringLiteral("Titel, Text")} : QStringList());
        // Shown again (a page switched back), it is not read a second time.
        note->hide();
        note->show();
        // The log still holds the first alert, so a live note must stay at one entry and an info
        // note at none.
        QCOMPARE(events.alerts(note).size(), live ? 1 : 0);
    }

    void noteColoursFollowTone()
    {
        QWidget context;
        QCOMPARE(ServiceNote::look(ServiceNoteTone::success, &context).background, QColor(0xE8, 0xF8, 0xEE));
        QCOMPARE(ServiceNote::look(ServiceNoteTone::error, &context).border, QColor(0xF2, 0x26, 0x3C, 0x38));
        QCOMPARE(ServiceNote::look(ServiceNoteTone::info, &context).border, QColor(0xCB, 0xDD, 0xFF));
        QCOMPARE(ServiceNote::look(ServiceNoteTone::info, &context).icon,
                 themePrimaryTones(&context).primary);
    }

    void stepDiscKeepsItsSizeWhileTitleGrows()
    {
        ServiceStepHeader normal(2, QStringLiteral("Datei wählen"), QStringLiteral("JSON-Export"));
        // Read while the scale is still 1.0. A title of 16 pixels here would have to be 32 in the
        // header built after the change, while the disc stays at 28 by 28.
        const int normalTitle = normal.titleLabel()->font().pixelSize();
        DisplaySettings::instance().setTextScale(2.0);
        ServiceStepHeader large(2, QStringLiteral("Datei wählen"), QStringLiteral("JSON-Export"));
        large.resize(400, 120);
        large.show();
        QVERIFY(QTest::qWaitForWindowExposed(&large));
        QCOMPARE(large.disc()->size(), QSize(28, 28));
        QCOMPARE(large.titleLabel()->font().pixelSize(), 2 * normalTitle);
    }

    void stepHeaderReadsAsOneHeading()
    {
        ServiceStepHeader header(3, QStringLiteral("Auswerten"), QStringLiteral("PDF erstellen"));
        QAccessibleInterface *title = QAccessible::queryAccessibleInterface(header.titleLabel());
        QVERIFY(title);
        QCOMPARE(title->role(), QAccessible::Heading);
        // The title's accessible name carries the step number, so the disc is left without a name;
        // otherwise the number would be announced twice.
        QCOMPARE(title->text(QAccessible::Name), QStringLiteral("Schritt 3: Auswerten"));
        QVERIFY(header.disc()->accessibleName().isEmpty());
    }

    void appBarTitleGrowsAtMostBy1_3()
    {
        DisplaySettings::instance().setTextScale(2.0);
        PageTopBar *bar = serviceAppBar(QStringLiteral("Feedback"), QStringLiteral("Untertitel"));
        // The bar has no parent, so this pointer deletes it even when a check below returns early.
        std::unique_ptr<PageTopBar> owner(bar);
        // The reference title is built at normal scale. If it were 20 pixels, the bar's title
        // could have at most qRound(26.0) + 1 = 27, whereas full doubling would give 40.
        DisplaySettings::instance().setTextScale(1.0);
        AppBarTitle plain(QStringLiteral("Feedback"));
        QVERIFY(bar->titleWidget()->titleLabel()->font().pixelSize() <=
                qRound(plain.titleLabel()->font().pixelSize() * 1.3) + 1);
        QCOMPARE(bar->titleWidget()->subtitleLabel()->text(), QStringLiteral("Untertitel"));
    }

    void fieldLabelIsHeadingOnlyWhenMarked()
    {
        ServiceFieldLabel label(QStringLiteral("Art"));
        QVERIFY(!label.property("kitHeading").toBool());
        label.markAsHeading();
        QCOMPARE(QAccessible::queryAccessibleInterface(&label)->role(), QAccessible::Heading);
    }
};

QTEST_MAIN(TestServicePageControls)
#include "tst_service_page_controls.moc"
