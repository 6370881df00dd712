/*
 * Checks the widgets that show a document's lines and sums: line tiles, the totals summary, an
 * amounts block and a list row that can be clicked. Each test puts its widgets into a window on
 * the stack, shows it at a chosen width and reads the result back from labels and geometry. The
 * layouts make the window the parent of what they hold, so widgets made with new are deleted with
 * it. Checks that follow a resize of a shown window retry, because the new layout may only arrive
 * through the event loop.
 */
#include "core/formatting.h"
#include "documents/document_amount_row_view.h"
#include "documents/document_amount_texts.h"
#include "documents/document_amounts_block.h"
#include "documents/document_line_list_row.h"
#include "documents/document_line_tile.h"
#include "documents/document_totals_summary.h"
#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "support/screenshot.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace torvana;

namespace {

// Joins each row as "label|value", so one comparison with a list covers the number of rows, their
// order and both texts.
QStringList rowTexts(const QList<DocumentAmountRowView *> &rows)
{
    QStringList texts;
    for (const DocumentAmountRowView *row : rows)
        texts << row->labelWidget()->text() + QLatin1Char('|') + row->valueWidget()->text();
    return texts;
}

// Two saved lines and the small-business totals, as a detail page shows them.
QWidget *detailSample(QWidget *window)
{
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    // The amount comes already formatted and apart from the summary's figures; they agree because
    // the sample picks them so: 90 times 8 is 720.
    layout->addWidget(new DocumentLineTile(
        {1,
         QStringLiteral("Webdesign Startseite"),
         QStringLiteral("Entwurf, zwei Korrekturschleifen"),
         formatMoney(720),
         documentLineSummary(QStringLiteral("EUR"), true, 0, QStringLiteral("Stunden"), 90,
                             QStringLiteral("HOUR"), 8),
         {new QPushButton(QStringLiteral("Bearbeiten")), new QPushButton(QStringLiteral("Entfernen"))}}));
    // The bare counterpart: no title, no subtitle and no buttons, to bring out the fallback title
    // and the hidden subtitle, with an amount long enough to strain the layout.
    layout->addWidget(
        new DocumentLineTile({2,
                              QString(),
                              QString(),
                              formatMoney(1234567.5),
                              documentLineSummary(QStringLiteral("EUR"), true, 0, QStringLiteral("Stück"),
                                                  1234567.5, QStringLiteral("PIECE"), 1),
                              {}}));
    // Net and gross are the same sum, 1234567.5 + 720 = 1235287.5, because the tax between them is
    // 0.
    auto *totals =
        new DocumentTotalsSummary({1234567.5 + 720, 0, 1234567.5 + 720, QStringLiteral("EUR"), {0, 0}, true});
    layout->addWidget(totals);
    layout->addStretch(1);
    // Handed back as a plain QWidget; the caller casts it to DocumentTotalsSummary, so the two
    // must change together.
    return totals;
}

} // namespace

class TestDocumentLineViews : public QObject
{
    Q_OBJECT

private slots:
    void detailLinesAndTotals_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("badge");
        QTest::newRow("desktop") << 1280 << 38;
        QTest::newRow("handset") << 390 << 34;
    }

    // Tile 0 is the full line and tile 1 the bare one, which follows from the order in which
    // detailSample adds them.
    void detailLinesAndTotals()
    {
        QFETCH(int, width);
        QFETCH(int, badge);
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, colors::pageBackground);
        window.setPalette(palette);
        window.resize(width, 560);
        auto *totals = static_cast<DocumentTotalsSummary *>(detailSample(&window));
        window.show();
        // The size checks below do not retry, so the window has to be on screen and laid out
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto tiles = window.findChildren<DocumentLineTile *>();
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles.at(0)->badgeLabel()->width(), badge);
        QCOMPARE(tiles.at(1)->titleLabel()->text(), QStringLiteral("Position"));
        QVERIFY(tiles.at(1)->subtitleLabel()->isHidden());
        // An upper bound only: a short amount such as that for 720 may take less than 160 or 112
        // pixels.
        QVERIFY(tiles.at(0)->amountLabel()->width() <= (width >= 900 ? 160 : 112));
        QCOMPARE(totals->accessibleName(), QStringLiteral("Summen"));
        // With the small-business flag set and no tax, the summary drops the net row and keeps a
        // single row that says why there is no tax.
        QCOMPARE(rowTexts(totals->rowViews()),
                 QStringList{QStringLiteral("Umsatzsteuer|entfällt (Kleinunternehmer)")});
        QCOMPARE(totals->totalView()->labelWidget()->text(), QStringLiteral("Gesamtbetrag"));
        // In the wide window the panel keeps 360 pixels. At 390 the two margins of 16 leave 358,
        // less than that, so the panel has to fill the summary instead.
        if (width >= 600)
            QCOMPARE(totals->panel()->width(), 360);
        else
            QCOMPARE(totals->panel()->width(), totals->width());
        test::saveScreenshot(&window, QStringLiteral("document-lines-%1").arg(width));
    }

    // The rows depend on the tax amount as well as on the small-business flag: both summaries list
    // net and tax, though only the first has the flag off. The flag with a tax of 0 gives the
    // exemption row checked in detailLinesAndTotals.
    void totalsWithTax()
    {
        QWidget window;
        window.resize(800, 300);
        auto *layout = new QVBoxLayout(&window);
        auto *mixed = new DocumentTotalsSummary({100, 15, 115, QStringLiteral("EUR"), {20, 10}, false});
        // A small business with an older taxed line shows its tax.
        auto *older = new DocumentTotalsSummary({100, 20, 120, QStringLiteral("EUR"), {0, 20}, true});
        layout->addWidget(mixed);
        layout->addWidget(older);
        window.show();
        QCOMPARE(rowTexts(mixed->rowViews()),
                 (QStringList{QStringLiteral("Nettobetrag|€ 100,00"), QStringLiteral("USt.|€ 15,00")}));
        QCOMPARE(rowTexts(older->rowViews()),
                 (QStringList{QStringLiteral("Nettobetrag|€ 100,00"), QStringLiteral("USt.|€ 20,00")}));
        QCOMPARE(older->totalView()->valueWidget()->text(), QStringLiteral("€ 120,00"));
    }

    void amountsBlockStacksWhenNarrow()
    {
        // The same flag and zero tax as in the detail sample, yet these rows keep the net amount
        // in front of the exemption. The total is passed apart from the rows and is not among
        // rowViews.
        const QList<DocumentAmountRow> rows = documentTaxAmountRows(QStringLiteral("EUR"), {0}, true, 80, 0);
        auto *block = new DocumentAmountsBlock(rows, {QStringLiteral("Gesamtbetrag"), formatMoney(80), false},
                                               QStringLiteral("Beträge der Position"));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(block);
        layout->addStretch(1);
        window.resize(390, 300);
        window.show();
        QCOMPARE(block->accessibleName(), QStringLiteral("Beträge der Position"));
        QCOMPARE(rowTexts(block->rowViews()),
                 (QStringList{QStringLiteral("Nettobetrag|€ 80,00"),
                              QStringLiteral("Umsatzsteuer|entfällt (Kleinunternehmer)")}));
        QVERIFY(!block->rowViews().at(0)->isStacked());
        test::saveScreenshot(&window, QStringLiteral("document-amounts-block-390"));
        // The window is already shown, so this tests that a row changes its arrangement on a
        // resize, not just when it is built.
        window.resize(200, 300);
        QTRY_VERIFY(block->rowViews().at(0)->isStacked());
    }

    // The first two columns are input, the other three what the row must show and announce.
    void listRow_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("announced");
        QTest::newRow("described") << "  Beratung "
                                   << ""
                                   << "Beratung"
                                   << "2 Stunden × € 90,00"
                                   << "Position 3 bearbeiten: Beratung, 2 Stunden zu € 90,00, netto € 180,00";
        // A description of blanks counts as none. The label falls back to the position, while the
        // announcement, which already opens with the position, says "ohne Leistung".
        QTest::newRow("blank description") << " "
                                           << ""
                                           << "Position 3"
                                           << "2 Stunden × € 90,00"
                                           << "Position 3 bearbeiten: ohne Leistung, 2 Stunden zu € 90,00, "
                                              "netto € 180,00";
        // The issue takes the place of quantity and price on the second line, but the announcement
        // keeps both and adds the issue at the end.
        QTest::newRow("with an issue")
            << "Beratung"
            << "Preis fehlt"
            << "Beratung"
            << "Preis fehlt"
            << "Position 3 bearbeiten: Beratung, 2 Stunden zu € 90,00, netto € 180,00, "
               "Preis fehlt";
    }

    void listRow()
    {
        QFETCH(QString, description);
        QFETCH(QString, issue);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, announced);
        // Declared before the window, so it outlives the row whose callback holds a reference to
        // it.
        int taps = 0;
        // An empty issue column becomes no issue at all. The "×" of the detail text is for the
        // eye; the announcement says "zu" in its place.
        auto *row = new DocumentLineListRow({3, description, QStringLiteral("2 Stunden × € 90,00"),
                                             QStringLiteral("€ 180,00"),
                                             issue.isEmpty() ? std::nullopt : std::optional<QString>(issue)},
                                            [&taps] { ++taps; });
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(row);
        layout->addStretch(1);
        window.resize(390, 200);
        window.show();
        QCOMPARE(row->descriptionLabel()->text(), first);
        QCOMPARE(row->detailLabel()->text(), second);
        QCOMPARE(row->accessibleName(), announced);
        QCOMPARE(row->issueIcon() != nullptr, !issue.isEmpty());
        // Compared as a truth value, so the red must appear with an issue and must be absent
        // without one.
        QCOMPARE(row->detailLabel()->textColor() == QColor(0xD1, 0x1F, 0x35), !issue.isEmpty());
        QVERIFY(row->height() >= 64);
        QVERIFY(!row->amountUnderText());
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(taps, 1);
        window.resize(240, 200);
        QTRY_VERIFY(row->amountUnderText());
        // The flag alone could be set before the labels have moved, so their real positions are
        // checked too.
        QTRY_VERIFY(row->amountLabel()->geometry().top() > row->detailLabel()->geometry().top());
        test::saveScreenshot(&window, QStringLiteral("document-line-row-%1").arg(QTest::currentDataTag()));
    }
};

QTEST_MAIN(TestDocumentLineViews)
#include "tst_document_line_views.moc"
