/*
 * Puts the kit's widgets together on one page and saves pictures of it at a desktop and a handset
 * size. samplePage builds the widget tree for the width class that the test derives from the
 * window's width, with the small helpers before it supplying buttons and cards. The test hands the
 * page to a Navigator, checks its size, font and horizontal scrolling, then takes pictures, first
 * with a snack message and last with a dialog open. That dialog is closed with Escape before the
 * window goes out of scope.
 */
#include "kit/action_row.h"
#include "kit/adaptive_content_frame.h"
#include "kit/button_style.h"
#include "kit/confirm_dialog.h"
#include "kit/data_list_error.h"
#include "kit/data_list_skeleton.h"
#include "kit/detail_action_tile.h"
#include "kit/detail_hero_header.h"
#include "kit/detail_info_tile.h"
#include "kit/empty_state.h"
#include "kit/entity_card.h"
#include "kit/feedback.h"
#include "kit/info_box.h"
#include "kit/page_header.h"
#include "kit/page_scroll_area.h"
#include "kit/section_card.h"
#include "kit/snack_messenger.h"
#include "kit/status_badge.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;

namespace {

QPushButton *textButton(const QString &label, IconKind icon)
{
    return createButton(label, ButtonVariant::text, icon);
}

// The warning text decides two things: it is passed on to the card, and when it is not empty it
// also turns the due date red. A caller that leaves it out gets std::nullopt as the colour of that
// line, so an overdue invoice is marked by its warning and not by its status text or tone.
EntityCard *invoiceCard(const QString &number, const QString &customer, const QString &status,
                        const QColor &tone, const QString &amount, const QString &due,
                        const QString &warning = {})
{
    auto *card = new EntityCard(number, customer, IconKind::receipt);
    card->setTrailing(new StatusBadge(status, tone));
    card->setDetailLines(
        {{QStringLiteral("Betrag"), amount, std::nullopt},
         {QStringLiteral("Fällig am"), due, warning.isEmpty() ? std::nullopt : std::optional(colors::red)},
         {QStringLiteral("Leistung"), QStringLiteral("Dachsanierung, Material und Arbeitszeit"),
          std::nullopt}});
    card->setWarning(warning);
    card->setActions({textButton(QStringLiteral("PDF"), IconKind::download),
                      textButton(QStringLiteral("Senden"), IconKind::send)});
    // The handler does nothing; it is set so that the card is built as one that can be tapped.
    card->setOnTap([] {});
    return card;
}

// A page made only of the kit's parts, laid out for the width class it is built for.
QWidget *samplePage(bool desktop)
{
    // Created without a parent, as the caller passes the finished page to the navigator.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("sample-page"));
    auto *scroll = new PageScrollArea;
    auto *body = new QVBoxLayout(page);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(new AdaptiveContentFrame(scroll, 1180));
    // Everything below goes into the scroll area's own layout, so it scrolls together, including
    // the page header.
    QVBoxLayout *column = scroll->contentLayout();

    column->addWidget(new PageHeader(QStringLiteral("Rechnungen"),
                                     QStringLiteral("Alle Rechnungen der Muster Bau GmbH im Überblick")));

    auto *facts = new QGridLayout;
    facts->setSpacing(desktop ? 12 : 8);
    // The overdue tile is the one given a callback, so the row shows a tile with a handler beside
    // tiles without one.
    const QList<DetailInfoTile *> tiles = {
        new DetailInfoTile(IconKind::euro, QStringLiteral("Offen"), QStringLiteral("€ 4.820,00"),
                           colors::primary),
        new DetailInfoTile(IconKind::warning, QStringLiteral("Überfällig"), QStringLiteral("2 Rechnungen"),
                           colors::red, [] {}),
        new DetailInfoTile(IconKind::checkCircle, QStringLiteral("Bezahlt 2025"),
                           QStringLiteral("€ 18.240,50"), colors::green),
        new DetailInfoTile(IconKind::calendar, QStringLiteral("Nächste Fälligkeit"),
                           QStringLiteral("14.03.2025"), colors::amber)};
    // Division gives the row and remainder the column. On the desktop the four tiles fill one row;
    // on a handset the tile with index 3 lands in row 1, column 1.
    const int perRow = desktop ? 4 : 2;
    for (int i = 0; i < tiles.size(); ++i)
        facts->addWidget(tiles[i], i / perRow, i % perRow);
    // Equal stretch lets the columns share the width evenly instead of following the length of
    // their texts.
    for (int c = 0; c < perRow; ++c)
        facts->setColumnStretch(c, 1);
    column->addLayout(facts);
    column->addSpacing(desktop ? 20 : 14);

    // One layout serves both widths because just its direction changes. Side by side on the
    // desktop, the columns are stacked on a handset, where the invoice list comes above the detail
    // since left is added first.
    auto *columns = new QBoxLayout(desktop ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    columns->setSpacing(desktop ? 20 : 14);
    auto *left = new QVBoxLayout;
    left->setSpacing(desktop ? 12 : 10);
    auto *right = new QVBoxLayout;
    right->setSpacing(desktop ? 12 : 10);
    // The factors share out the length along the layout's direction: of 1000 pixels left after
    // spacing, left gets 600 and right 400, as far as minimum sizes allow. When the columns are
    // stacked, the same factors apply to the height.
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    column->addLayout(columns);

    // The detail of one invoice.
    auto *detail = new SectionCard(QStringLiteral("Rechnung"));
    // The test looks the card up by this name to save a picture of it alone, so both places must
    // change together.
    detail->setObjectName(QStringLiteral("sample-invoice-detail"));
    detail->contentLayout()->setSpacing(14);
    detail->addWidget(new DetailHeroHeader(IconKind::receipt, colors::primary, QStringLiteral("RE-2025-0142"),
                                           QStringLiteral("Muster Bau GmbH · fällig am 14.03.2025"),
                                           QStringLiteral("Teilweise bezahlt"), colors::amber));
    auto *actions = new QGridLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    const bool stacked = !desktop;
    // The options are given by position, the last being the stacked flag for handsets. The tiles
    // differ on purpose: the e-mail tile sets the second field, the delete tile sets the third,
    // and the cancel tile gets an empty callback instead of one that does nothing.
    const QList<DetailActionTile *> actionTiles = {
        new DetailActionTile(IconKind::send, QStringLiteral("Per E-Mail senden"), [] {},
                             {colors::primary, true, false, stacked}),
        new DetailActionTile(IconKind::download, QStringLiteral("PDF herunterladen"), [] {},
                             {colors::primary, false, false, stacked}),
        new DetailActionTile(IconKind::euro, QStringLiteral("Zahlung erfassen"), [] {},
                             {colors::green, false, false, stacked}),
        new DetailActionTile(IconKind::edit, QStringLiteral("Stornieren"), {},
                             {colors::primary, false, false, stacked}),
        new DetailActionTile(IconKind::deleteBin, QStringLiteral("Löschen"), [] {},
                             {colors::primary, false, true, stacked}),
        new DetailActionTile(IconKind::document, QStringLiteral("Gutschrift"), [] {},
                             {colors::primary, false, false, stacked})};
    // Here the handset gets more columns than the desktop, the reverse of the fact tiles. Six
    // tiles make three rows of two or two rows of three, so index 5 lands in row 2, column 1 on
    // the desktop and in row 1, column 2 on a handset.
    const int actionColumns = desktop ? 2 : 3;
    for (int i = 0; i < actionTiles.size(); ++i)
        actions->addWidget(actionTiles[i], i / actionColumns, i % actionColumns);
    for (int c = 0; c < actionColumns; ++c)
        actions->setColumnStretch(c, 1);
    // The grid is wrapped in a widget so that it can be added through the card's addWidget like
    // the header above it.
    auto *actionsBox = new QWidget;
    actionsBox->setLayout(actions);
    detail->addWidget(actionsBox);
    right->addWidget(detail);

    auto *more = new SectionCard(QStringLiteral("Einstellungen"));
    more->contentLayout()->setSpacing(0);
    more->addWidget(new ActionRow(IconKind::business, QStringLiteral("Unternehmensdaten"),
                                  QStringLiteral("Firmenname, Anschrift, UID und Bankverbindung"), [] {}));
    more->addWidget(new ActionRow(IconKind::schedule, QStringLiteral("Mahnwesen"),
                                  QStringLiteral("Fristen und Gebühren der Mahnstufen"), [] {}));
    right->addWidget(more);
    right->addWidget(new InfoBox(IconKind::info, QStringLiteral("Kleinunternehmerregelung aktiv"),
                                 QStringLiteral("Deine Rechnungen werden ohne Umsatzsteuer ausgestellt."),
                                 textButton(QStringLiteral("Einstellungen öffnen"), IconKind::openInNew)));
    // Takes up the spare height, so the cards stay at the top when the other column is taller.
    right->addStretch(1);

    auto *list = new SectionCard(QStringLiteral("Letzte Rechnungen"));
    list->contentLayout()->setSpacing(10);
    list->addWidget(invoiceCard(QStringLiteral("RE-2025-0142"), QStringLiteral("Muster Bau GmbH"),
                                QStringLiteral("Teilweise bezahlt"), colors::amber,
                                QStringLiteral("€ 4.820,00"), QStringLiteral("14.03.2025")));
    // The one card with a warning, so it alone shows the red due date.
    list->addWidget(invoiceCard(QStringLiteral("RE-2025-0139"), QStringLiteral("Gasthof Alpenblick KG"),
                                QStringLiteral("Überfällig"), colors::red, QStringLiteral("€ 1.250,00"),
                                QStringLiteral("28.02.2025"), QStringLiteral("Seit 12 Tagen überfällig")));
    list->addWidget(invoiceCard(QStringLiteral("RE-2025-0131"), QStringLiteral("Ing. Maria Huber"),
                                QStringLiteral("Bezahlt"), colors::green, QStringLiteral("€ 640,80"),
                                QStringLiteral("10.02.2025")));
    left->addWidget(list);

    // Empty, failed and loading lists stand in one card, so a single picture covers the three
    // states.
    auto *states = new SectionCard(QStringLiteral("Angebote"));
    states->contentLayout()->setSpacing(10);
    states->addWidget(new EmptyState(IconKind::inbox, QStringLiteral("Keine Angebote gefunden"),
                                     QStringLiteral("Passe Suche, Filter oder Jahr an.")));
    states->addWidget(
        new DataListError(QStringLiteral("Die Kundenliste konnte nicht geladen werden."), [] {}));
    states->addWidget(new DataListSkeleton(2, QStringLiteral("Kunden werden geladen")));
    left->addWidget(states);
    left->addStretch(1);
    column->addStretch(1);
    return page;
}

// The coroutine stays suspended while the dialog is open, and the options live in its frame for
// that time. The user's answer is dropped, as the dialog is wanted just for its looks.
QCoro::Task<void> askDelete(QWidget *context)
{
    ConfirmDialogOptions options;
    options.destructive = true;
    options.summary = ConfirmDialogSummaryData{
        QStringLiteral("RE-2025-0142"), QStringLiteral("Muster Bau GmbH"), QStringLiteral("€ 4.820,00")};
    co_await confirmDialog(
        context, QStringLiteral("Löschen"),
        QStringLiteral("Die Rechnung wird endgültig gelöscht. Das kann nicht rückgängig gemacht werden."),
        QStringLiteral("Rechnung löschen?"), options);
}

} // namespace

class SamplePageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A still skeleton makes the pictures repeatable.
        torvana::test::applyTestLook();
    }

    // The name is the base of the picture names: the desktop row saves sample_page_desktop and,
    // with suffixes added, _full, _detail and _dialog.
    void looksRightAtEachWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("desktop") << QSize(1280, 860) << QStringLiteral("sample_page_desktop");
        QTest::newRow("handset") << QSize(390, 844) << QStringLiteral("sample_page_handset");
    }

    void looksRightAtEachWidth()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        QWidget window;
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *navigator = new Navigator(&window);
        layout->addWidget(navigator);
        // The width class comes from the size and not from the row's name, so the page is built by
        // the same rule that viewportClassForWidth applies elsewhere.
        const bool desktop = viewportClassForWidth(size.width()) == AppViewportClass::desktop;
        QWidget *page = samplePage(desktop);
        navigator->resetTo(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The page fills the window and its parts use the bundled font.
        QCOMPARE(page->size(), size);
        // QFontInfo reports the font really in use, where QFont would just repeat the family asked
        // for. A bundled font that failed to load would therefore show up here.
        const auto *header = page->findChild<PageHeader *>();
        QCOMPARE(QFontInfo(header->font()).family(), QStringLiteral("Noto Sans"));
        auto *content = page->findChild<QWidget *>(QStringLiteral("page-content"));
        // 1180 is the limit given to AdaptiveContentFrame in samplePage.
        QCOMPARE(content->width() <= 1180, true);
        const auto *scroll = page->findChild<PageScrollArea *>();
        // A maximum of 0 means there is nothing to scroll sideways, so no part forces the content
        // wider than the viewport.
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);

        // Shown before the first picture so that it appears there; the short wait lets the event
        // loop lay it out and paint it.
        snack(page, QStringLiteral("Rechnung RE-2025-0142 wurde gesendet."), FeedbackSeverity::success);
        QTest::qWait(50);
        test::saveScreenshot(&window, name);

        // The whole scrolling content, for review.
        test::saveScreenshot(content, name + QStringLiteral("_full"));
        test::saveScreenshot(page->findChild<SectionCard *>(QStringLiteral("sample-invoice-detail")),
                             name + QStringLiteral("_detail"));

        // Not awaited, because the task ends when the dialog closes, and closing it is up to the
        // lines below. Waiting here would block the test.
        askDelete(page);
        QTRY_VERIFY(window.findChild<ConfirmDialog *>());
        QTest::qWait(50);
        test::saveScreenshot(&window, name + QStringLiteral("_dialog"));
        // The key goes to the widget that has the focus, as a real key press would, so this step
        // also relies on the dialog having taken the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!window.findChild<ConfirmDialog *>());
    }
};

QTEST_MAIN(SamplePageTest)
#include "tst_sample_page.moc"
