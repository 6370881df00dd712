/*
 * Operates the editor card of one invoice line in a shown window with simulated typing and clicks,
 * then checks labels, buttons and the draft. Host and card share the same draft object, so text
 * typed into the card can be read from the draft directly. The card also reports edits and button
 * presses through the callbacks in its options, which the tests record. `CardHost` sets all this
 * up, and each test that needs a card builds its own, so no state passes between them.
 */
#include "core/formatting.h"
#include "documents/document_choice_pill.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_unit_field.h"
#include "kit/list_square_icon_button.h"
#include "kit/text_label.h"
#include "support/test_look.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace torvana;

namespace {

// A card in a desktop-wide window, counting the owner's change calls.
struct CardHost
{
    // Options arrive by value, so adding `onChanged` here does not touch the caller's copy.
    // Without a given line the card gets a new one at position 1 with 20 % tax.
    explicit CardHost(InvoiceLineEditorOptions options = {}, std::shared_ptr<InvoiceLineDraft> line = nullptr)
    {
        window.resize(1100, 900);
        draft = line ? line : std::make_shared<InvoiceLineDraft>(1, 20);
        options.onChanged = [this] { ++changes; };
        // The window is the card's parent and deletes it, so the raw pointer is valid as long as
        // the host lives. Index 0 is shown as position 1.
        card = new InvoiceLineEditor(draft, 0, options, &window);
        card->setGeometry(0, 0, 1000, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Gives the texts of the checked presets, or an empty list when the quantity matches none of
    // them.
    QStringList chipLabels() const
    {
        QStringList labels;
        for (DocumentChoicePill *chip : card->hourPresetChips()) {
            if (chip->isChecked())
                labels << chip->text();
        }
        return labels;
    }

    // Types the start of a unit and picks the entry `down` steps below the first.
    void chooseUnit(const QString &typed, int down = 0) const
    {
        // Selecting all first makes the typed letters replace the present unit name; otherwise
        // they would be added to it and the list would be searched for the wrong text. Return then
        // takes the highlighted entry.
        QLineEdit *line = card->unitField()->lineEdit();
        line->setFocus(Qt::TabFocusReason);
        // Focus may arrive some event loop turns after it was requested, so this waits before keys
        // are sent.
        QTRY_VERIFY(line->hasFocus());
        line->selectAll();
        QTest::keyClicks(line, typed);
        for (int i = 0; i < down; ++i)
            QTest::keyClick(line, Qt::Key_Down);
        QTest::keyClick(line, Qt::Key_Return);
    }

    QWidget window;
    std::shared_ptr<InvoiceLineDraft> draft;
    InvoiceLineEditor *card = nullptr;
    int changes = 0;
};

} // namespace

class InvoiceLineEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so each card is built with the look already
    // applied.
    void initTestCase() { test::applyTestLook(); }

    void newLineShowsItsPlaceAndZeroAmounts()
    {
        CardHost host;
        QCOMPARE(host.card->badgeLabel()->text(), QStringLiteral("1"));
        QCOMPARE(host.card->titleLabel()->text(), QStringLiteral("Position 1"));
        QCOMPARE(host.card->subtitleLabel()->text(), formatMoney(0.0) + QStringLiteral(" · 1 Stunde"));
        QVERIFY(host.card->isExpanded());
        // Without actions the row holds only the amounts.
        QVERIFY(!host.card->moveUpButton() && !host.card->moveDownButton() && !host.card->duplicateButton() &&
                !host.card->deleteButton());
        // Without a handler the template row does not exist, whereas the improve button exists but
        // is hidden. The two need different checks.
        QVERIFY(!host.card->templateRow());
        QVERIFY(host.card->improveButton()->isHidden());

        QTest::keyClicks(host.card->descriptionEdit(), QStringLiteral("Montage"));
        // The price field starts with "0,00", so it is selected for "80" to replace it.
        host.card->unitPriceEdit()->selectAll();
        QTest::keyClicks(host.card->unitPriceEdit(), QStringLiteral("80"));
        QCOMPARE(host.draft->descriptionController, QStringLiteral("Montage"));
        QCOMPARE(host.card->titleLabel()->text(), QStringLiteral("Montage"));
        // One hour at 80 with 20 % tax gives 80 net, 16 tax and 96 gross; the pills stand in that
        // order.
        QCOMPARE(host.card->amountPill(0)->text(), QStringLiteral("Netto ") + formatMoney(80.0));
        QCOMPARE(host.card->amountPill(1)->text(), QStringLiteral("USt. ") + formatMoney(16.0));
        QCOMPARE(host.card->amountPill(2)->text(), QStringLiteral("Brutto ") + formatMoney(96.0));
        // Two fields were edited, so at least two calls are due. The exact number per keystroke is
        // left open.
        QVERIFY(host.changes >= 2);

        // A collapsed card keeps what was typed.
        QTest::mouseClick(host.card->header(), Qt::LeftButton);
        QVERIFY(!host.card->isExpanded());
        QVERIFY(host.card->body()->isHidden());
        QTest::mouseClick(host.card->header(), Qt::LeftButton);
        QCOMPARE(host.card->descriptionEdit()->text(), QStringLiteral("Montage"));
    }

    void hourPresetsFollowTheUnitAndQuantity()
    {
        CardHost host;
        QVERIFY(host.card->hourPresets()->isVisibleTo(&host.window));
        // A new line has quantity 1, which matches the one-hour preset.
        QCOMPARE(host.chipLabels(), QStringList{"1 Std."});

        QLineEdit *quantity = host.card->quantityEdit();
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("1,5"));
        // 1,5 hours matches no preset, so none may stay checked. 0,75 hours is 45 minutes and
        // checks that chip.
        QCOMPARE(host.chipLabels(), QStringList());
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("0,75"));
        QCOMPARE(host.chipLabels(), QStringList{"45 Min."});

        // The chip at index 3 is the one for one hour. Pressing it must update the field, the
        // draft and the checked chip together.
        QTest::mouseClick(host.card->hourPresetChips().at(3), Qt::LeftButton);
        QCOMPARE(quantity->text(), QStringLiteral("1"));
        QCOMPARE(host.draft->quantity(), 1.0);
        QCOMPARE(host.chipLabels(), QStringList{"1 Std."});

        host.chooseUnit(QStringLiteral("St"), 1); // "Stunde", then "Stück"
        QTRY_COMPARE(host.draft->unitType, QStringLiteral("PIECE"));
        // Presets make sense for hours, so they disappear with another unit, while the quantity of
        // 1 stays.
        QVERIFY(!host.card->hourPresets()->isVisibleTo(&host.window));
        QVERIFY(host.card->subtitleLabel()->text().endsWith(QStringLiteral("1 Stück")));
        host.chooseUnit(QStringLiteral("St"));
        QTRY_COMPARE(host.draft->unitType, QStringLiteral("HOUR"));
        QVERIFY(host.card->hourPresets()->isVisibleTo(&host.window));
    }

    void smallBusinessFixesTheRate()
    {
        InvoiceLineEditorOptions options;
        options.smallBusiness = true;
        // The price is set before the card is built, so the amounts must be right from the start,
        // without any edit.
        auto line = std::make_shared<InvoiceLineDraft>(1, 0);
        line->unitPriceController = QStringLiteral("50,00");
        CardHost host(options, line);
        QVERIFY(host.card->smallBusinessTaxField());
        // The editable rate field is absent, not just disabled; a separate disabled field shows
        // the fixed 0 in its place.
        QVERIFY(!host.card->taxRateEdit());
        auto *fixed = host.card->smallBusinessTaxField()->findChild<QLineEdit *>();
        QCOMPARE(fixed->text(), QStringLiteral("0"));
        QVERIFY(!fixed->isEnabled());
        QCOMPARE(host.card->amountPill(1)->text(), QStringLiteral("USt. ") + formatMoney(0.0));
        QCOMPARE(host.card->amountPill(2)->text(), QStringLiteral("Brutto ") + formatMoney(50.0));
    }

    // Each action button depends on its handler: move down and delete are given and appear, move
    // up and duplicate are not.
    void actionsExistOnlyWhenGiven()
    {
        QStringList pressed;
        InvoiceLineEditorOptions options;
        options.onMoveDown = [&] { pressed << "down"; };
        options.onDelete = [&] { pressed << "delete"; };
        options.onPickTemplate = [&] { pressed << "template"; };
        options.onImproveDetails = [&] { pressed << "improve"; };
        CardHost host(options);
        QVERIFY(!host.card->moveUpButton());
        QVERIFY(!host.card->duplicateButton());
        QCOMPARE(host.card->moveDownButton()->toolTip(), QStringLiteral("Nach unten"));
        QCOMPARE(host.card->deleteButton()->toolTip(), QStringLiteral("Position löschen"));
        QTest::mouseClick(host.card->moveDownButton(), Qt::LeftButton);
        QTest::mouseClick(host.card->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(host.card->templateRow(), Qt::LeftButton);
        QCOMPARE(host.card->improveButton()->text(), QStringLiteral("KI"));
        QTest::mouseClick(host.card->improveButton(), Qt::LeftButton);
        // The exact list shows that each click reached its own handler once and in order.
        QCOMPARE(pressed, (QStringList{"down", "delete", "template", "improve"}));

        // While an improvement runs the button says so and takes no presses.
        options.improvingDetails = true;
        // `setOptions` updates the existing card. The new index 1 is counted from zero, so badge
        // and title must say 2.
        host.card->setOptions(1, options);
        QCOMPARE(host.card->improveButton()->text(), QStringLiteral("KI arbeitet"));
        QTest::mouseClick(host.card->improveButton(), Qt::LeftButton);
        // Still four entries: the click on the busy button was ignored although its handler is
        // set.
        QCOMPARE(pressed.size(), 4);
        QCOMPARE(host.card->badgeLabel()->text(), QStringLiteral("2"));
        QCOMPARE(host.card->titleLabel()->text(), QStringLiteral("Position 2"));

        // Taking an action away removes its button.
        options.onDelete = nullptr;
        host.card->setOptions(1, options);
        // The accessor returns null afterwards, so the button has to be asked for again after
        // `setOptions` and not kept in a pointer.
        QVERIFY(!host.card->deleteButton());
    }
};

QTEST_MAIN(InvoiceLineEditorTest)
#include "tst_invoice_line_editor.moc"
