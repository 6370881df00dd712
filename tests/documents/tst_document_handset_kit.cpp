#include "core/clock.h"
#include "documents/document_choice_pill.h"
#include "documents/document_editor_card.h"
#include "documents/document_editor_expand_row.h"
#include "documents/document_editor_handset_bar.h"
#include "documents/document_relative_date_pills.h"
#include "documents/document_workflow_button.h"
#include "kit/on_screen_keyboard.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace torvana;

namespace {

DocumentEditorWorkflowCommand command(
    DocumentEditorWorkflowAction action, std::function<void()> onPressed = [] {})
{
    DocumentEditorWorkflowCommand result;
    result.action = action;
    result.onPressed = std::move(onPressed);
    return result;
}

QList<DocumentEditorWorkflowCommand> threeCommands()
{
    DocumentEditorWorkflowCommand recurring = command(DocumentEditorWorkflowAction::setupRecurring);
    recurring.primary = false; // position, not the flag, decides on phones
    return {command(DocumentEditorWorkflowAction::saveDraft), command(DocumentEditorWorkflowAction::review),
            recurring};
}

} // namespace

Q_DECLARE_METATYPE(DocumentEditorHandsetBar::Arrangement)

class TestDocumentHandsetKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        torvana::test::applyTestLook();
        Clock::setNowForTesting(QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
    }
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }
    void cleanup()
    {
        OnScreenKeyboard::instance().setHeightForTesting(std::nullopt);
        DisplaySettings::instance().setTextScale(1.0);
    }

    void handsetWidth();
    void barArrangement_data();
    void barArrangement();
    void barKeyboard();
    void choicePill();
    void relativeDatePills();
    void cardAndExpandRow();
    void screenshot();
};

void TestDocumentHandsetKit::handsetWidth()
{
    QWidget window;
    window.resize(600, 800);
    QVERIFY(!isDocumentEditorHandset(&window));
    window.resize(599, 800);
    QVERIFY(isDocumentEditorHandset(&window));
}

void TestDocumentHandsetKit::barArrangement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("commands");
    QTest::addColumn<DocumentEditorHandsetBar::Arrangement>("arrangement");
    QTest::addColumn<bool>("total");
    using A = DocumentEditorHandsetBar::Arrangement;
    QTest::newRow("360, three: row") << 360 << 800 << 1.0 << 3 << A::row << true;
    QTest::newRow("360 at 1.2: stacked") << 360 << 800 << 1.2 << 3 << A::stacked << true;
    QTest::newRow("320: stacked") << 320 << 800 << 1.0 << 3 << A::stacked << true;
    QTest::newRow("one command") << 320 << 800 << 1.0 << 1 << A::single << true;
    QTest::newRow("470 high: row, no total") << 320 << 470 << 1.0 << 3 << A::row << false;
}

void TestDocumentHandsetKit::barArrangement()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, scale);
    QFETCH(int, commands);
    QFETCH(DocumentEditorHandsetBar::Arrangement, arrangement);
    QFETCH(bool, total);
    DisplaySettings::instance().setTextScale(scale);
    QWidget window;
    window.resize(width, height);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    auto *bar = new DocumentEditorHandsetBar(&window);
    column->addWidget(bar);
    bar->setContent(QStringLiteral("Gesamt"), QStringLiteral("1.440,00 €"),
                    threeCommands().mid(3 - commands));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(bar->arrangement(), arrangement);
    QCOMPARE(bar->showsTotal(), total);
    QCOMPARE(bool(bar->findChild<QWidget *>(QStringLiteral("document-handset-total"))), total);
    const auto buttons = bar->buttons();
    QCOMPARE(buttons.size(), commands);
    QVERIFY(buttons.last()->isFilled());
    for (int i = 0; i + 1 < buttons.size(); ++i)
        QVERIFY(!buttons.at(i)->isFilled());
    QTRY_VERIFY(buttons.last()->width() > 0);
    if (arrangement == DocumentEditorHandsetBar::Arrangement::stacked) {
        QTRY_VERIFY(buttons.last()->y() < buttons.first()->y()); // primary on top
    } else if (arrangement == DocumentEditorHandsetBar::Arrangement::row) {
        QCOMPARE(buttons.first()->y(), buttons.last()->y());
        QVERIFY(qAbs(buttons.first()->width() - buttons.last()->width()) <= 1);
    } else {
        QCOMPARE(buttons.first()->width(), width - 32);
    }
}

void TestDocumentHandsetKit::barKeyboard()
{
    QWidget window;
    window.resize(390, 800);
    auto *column = new QVBoxLayout(&window);
    column->addStretch(1);
    auto *bar = new DocumentEditorHandsetBar(&window);
    column->addWidget(bar);
    bar->setContent(QStringLiteral("Gesamt"), QStringLiteral("1,00 €"), threeCommands());
    window.show();
    QVERIFY(bar->isVisible());
    OnScreenKeyboard::instance().setHeightForTesting(300);
    QVERIFY(!bar->isVisible());
    QVERIFY(bar->buttons().isEmpty());
    OnScreenKeyboard::instance().setHeightForTesting(std::nullopt);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->buttons().size(), 3);
    QCOMPARE(bar->buttons().first()->objectName(), QStringLiteral("document-action-saveDraft"));
}

void TestDocumentHandsetKit::choicePill()
{
    int taps = 0;
    DocumentChoicePill selected(
        QStringLiteral("Stück"), true, [&] { ++taps; }, true);
    selected.show();
    QVERIFY(selected.width() >= 44 && selected.height() >= 44);
    QTest::mouseClick(&selected, Qt::LeftButton);
    QCOMPARE(taps, 1);
    QVERIFY(selected.isSelected()); // the editor owns the selection

    DocumentChoicePill disabled(QStringLiteral("Pauschal"), false, nullptr);
    disabled.show();
    QVERIFY(!disabled.isEnabled());
    QTest::mouseClick(&disabled, Qt::LeftButton);
    QVERIFY(!disabled.isSelected());
}

void TestDocumentHandsetKit::relativeDatePills()
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    QStringList changes;
    auto *pills = new DocumentRelativeDatePills(field, QStringLiteral("Leistungsdatum"),
                                                [&](const QString &text) { changes << text; });
    column->addWidget(field);
    column->addWidget(pills);
    window.show();
    QCOMPARE(pills->accessibleName(), QStringLiteral("Leistungsdatum Schnellwahl"));
    auto *today = window.findChild<DocumentChoicePill *>(QStringLiteral("relative-date-heute"));
    auto *yesterday = window.findChild<DocumentChoicePill *>(QStringLiteral("relative-date-gestern"));
    QVERIFY(today && yesterday);
    QVERIFY(!today->isSelected() && !yesterday->isSelected());

    // Today is 1 January 2025: yesterday is the last day of the previous year.
    QTest::mouseClick(yesterday, Qt::LeftButton);
    QCOMPARE(field->text(), QStringLiteral("31.12.2024"));
    QCOMPARE(field->cursorPosition(), 10);
    QCOMPARE(changes, QStringList{QStringLiteral("31.12.2024")});
    QVERIFY(yesterday->isSelected() && !today->isSelected());

    // A date typed by hand selects its pill at once.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("1.1.2025"));
    QVERIFY(today->isSelected() && !yesterday->isSelected());
    QTest::keyClicks(field, QStringLiteral("x"));
    QVERIFY(!today->isSelected());

    DocumentRelativeDatePills off(field, QStringLiteral("Datum"), nullptr, false);
    for (DocumentChoicePill *pill : off.pills())
        QVERIFY(!pill->isEnabled());
}

void TestDocumentHandsetKit::cardAndExpandRow()
{
    DocumentEditorCard optional(QStringLiteral("Notizen"), true, DocumentEditorCardStatus::none,
                                {new QLineEdit});
    QCOMPARE(optional.findChild<TextLabel *>(QStringLiteral("document-editor-card-title"))->text(),
             QStringLiteral("Notizen (optional)"));
    QVERIFY(!optional.statusIcon());
    DocumentEditorCard failing(QStringLiteral("Empfänger"), false, DocumentEditorCardStatus::error, {});
    QVERIFY(failing.statusIcon());
    QCOMPARE(failing.statusIcon()->accessibleName(), QStringLiteral("Unvollständig"));

    QList<bool> wanted;
    DocumentEditorExpandRow row(QStringLiteral("Weitere Angaben"), QString(), false,
                                [&](bool expanded) { wanted << expanded; });
    row.resize(300, 60);
    row.show();
    QTest::mouseClick(&row, Qt::LeftButton);
    QCOMPARE(wanted, QList<bool>{true});
    QVERIFY(!row.isExpanded()); // the editor decides
}

void TestDocumentHandsetKit::screenshot()
{
    if (!qEnvironmentVariableIsSet("TORVANA_SCREENSHOT_DIR"))
        QSKIP("screenshots only on request");
    QWidget window;
    window.resize(390, 844);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(0xF7, 0xF9, 0xFC)));
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 16, 0, 0);
    auto *cards = new QVBoxLayout;
    cards->setContentsMargins(16, 0, 16, 0);
    cards->setSpacing(16);
    auto *field = new QLineEdit(QStringLiteral("01.01.2025"));
    auto *pills = new DocumentRelativeDatePills(field, QStringLiteral("Rechnungsdatum"), nullptr);
    auto *units = new QWidget;
    auto *unitRow = new QHBoxLayout(units);
    unitRow->setContentsMargins(0, 8, 0, 0);
    unitRow->setSpacing(8);
    unitRow->addWidget(new DocumentChoicePill(
        QStringLiteral("Stunde"), true, [] {}, true));
    unitRow->addWidget(new DocumentChoicePill(
        QStringLiteral("Stück"), false, [] {}, true));
    unitRow->addWidget(new DocumentChoicePill(QStringLiteral("Pauschal"), false, nullptr, true));
    unitRow->addStretch(1);
    cards->addWidget(new DocumentEditorCard(QStringLiteral("Basisdaten"), false,
                                            DocumentEditorCardStatus::complete, {field, pills, units}));
    auto *expand = new DocumentEditorExpandRow(
        QStringLiteral("Weitere Angaben"), QStringLiteral("Leistungszeitraum, Notizen"), false, [](bool) {});
    expand->setContentsMargins(16, 0, 16, 0);
    auto *expandBox = new QWidget;
    auto *expandLayout = new QHBoxLayout(expandBox);
    expandLayout->setContentsMargins(16, 0, 16, 0);
    expandLayout->addWidget(expand);
    cards->addWidget(new DocumentEditorCard(QStringLiteral("Notizen"), true, DocumentEditorCardStatus::error,
                                            {}, {expandBox}));
    column->addLayout(cards);
    column->addStretch(1);
    auto *bar = new DocumentEditorHandsetBar(&window);
    bar->setContent(QStringLiteral("Gesamt brutto"), QStringLiteral("1.440,00 €"), threeCommands());
    column->addWidget(bar);
    window.show();
    QTest::qWait(100);
    torvana::test::saveScreenshot(&window, QStringLiteral("handset-kit-390"));
}

QTEST_MAIN(TestDocumentHandsetKit)
#include "tst_document_handset_kit.moc"
