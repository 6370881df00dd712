/*
 * Exercises the widgets and text helpers that frame a document editor: the review card, the
 * plausibility dialog, the workflow bar and the layout that joins them. Small builders make
 * issues, commands and a whole layout content, and the tests hand these to real widgets, then read
 * back labels, object names and geometry or click through them. Several tests are table driven,
 * with a data function filling the rows that its partner fetches. Text scale and simulated
 * keyboard height live in process-wide singletons, so they are reset after each test run.
 * Screenshots are written only when an environment variable asks for them.
 */
#include "documents/document_editor_header.h"
#include "documents/document_editor_layout.h"
#include "documents/document_editor_review_card.h"
#include "documents/document_editor_texts.h"
#include "documents/document_editor_workflow_bar.h"
#include "documents/document_metric_grid.h"
#include "documents/document_plausibility_dialog.h"
#include "documents/document_workflow_button.h"
#include "kit/confirm_dialog.h"
#include "kit/on_screen_keyboard.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace torvana;

namespace {

// Leaves actionId and actionLabel unset, so an issue built here offers no button on the review
// card. The id is what matters to most callers, because the field target is worked out from it.
DocumentReviewIssue issue(const QString &id, DocumentReviewIssueTone tone = DocumentReviewIssueTone::warning)
{
    DocumentReviewIssue result;
    result.id = id;
    result.title = QStringLiteral("Titel ") + id;
    result.message = QStringLiteral("Nachricht");
    result.tone = tone;
    return result;
}

// The counterpart with an action: actionId and actionLabel are both set. Its id names no document
// line, so it also serves as the issue without a field target.
DocumentReviewIssue ibanIssue()
{
    DocumentReviewIssue result = issue(QStringLiteral("company-iban"));
    result.title = QStringLiteral("Bankverbindung fehlt");
    result.message = QStringLiteral("Ohne IBAN muss der Kunde die Zahlungsdaten auf anderem Weg erhalten.");
    result.actionId = QStringLiteral("bankConnection");
    result.actionLabel = QStringLiteral("Bankverbindung in Einstellungen setzen");
    return result;
}

// Asks for visibility relative to the window, not on the screen, so a label counts even if its
// window is not shown, but drops out as soon as it or a parent below the window is hidden.
QStringList shownTexts(const QWidget *widget)
{
    QStringList texts;
    for (const TextLabel *label : widget->findChildren<TextLabel *>())
        if (label->isVisibleTo(widget->window()))
            texts << label->text();
    return texts;
}

// The default callback is an empty lambda, not an empty std::function. The difference counts: the
// bar shows a command with a null callback as disabled, so pass nullptr explicitly to get an
// unavailable action.
DocumentEditorWorkflowCommand command(
    DocumentEditorWorkflowAction action, std::function<void()> onPressed = [] {})
{
    DocumentEditorWorkflowCommand result;
    result.action = action;
    result.onPressed = std::move(onPressed);
    return result;
}

// Keeps the order of the bar's buttons, so comparing the result checks order as well as presence.
QStringList buttonNames(const DocumentEditorWorkflowBar &bar)
{
    QStringList names;
    for (const DocumentWorkflowButton *button : bar.buttons())
        names << button->objectName();
    return names;
}

// Carries the dialog's answer from the coroutine back to the test, which polls done while the
// event loop runs.
struct Decision
{
    bool done = false;
    DocumentPlausibilityDecision value;
};

// Takes the shared pointer by value so that the coroutine frame holds its own reference. If a
// check fails and the test returns while the dialog is still open, the coroutine can still write
// its result to live memory.
QCoro::Task<void> decide(QWidget *context, std::shared_ptr<Decision> decision,
                         QList<DocumentReviewIssue> issues)
{
    decision->value = co_await reviewDocumentPlausibilityIssues(context, false, std::move(issues));
    // Set last, so whoever sees done as true finds the value already filled in.
    decision->done = true;
}

// Creates a new header and a new section widget on each call. A widget can have only one parent,
// so call this again for every setContent instead of reusing a result.
DocumentEditorLayoutContent sampleContent(DocumentEditorReviewState state)
{
    DocumentEditorLayoutContent content;
    content.title = QStringLiteral("Neue Rechnung");
    content.formKey = QStringLiteral("invoice-form");
    content.header =
        new DocumentEditorHeader(IconKind::receipt, QStringLiteral("RE-2025-0007"),
                                 QStringLiteral("Muster GmbH · fällig am 27.04.2025"),
                                 QStringLiteral("Entwurf"), QColor(0x60, 0x7D, 0x8B),
                                 {{QStringLiteral("Netto"), QStringLiteral("1.200,00 €"), false},
                                  {QStringLiteral("USt"), QStringLiteral("240,00 €"), false},
                                  {QStringLiteral("Brutto"), QStringLiteral("1.440,00 €"), true}},
                                 state);
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("sample-section"));
    section->setMinimumHeight(120);
    section->setStyleSheet(
        QStringLiteral("background: white; border: 1px solid #DDE4EE; border-radius: 16px;"));
    content.sections = {section};
    content.reviewState = state;
    // The flags stand for Basisdaten, Empfänger and Positionen, in that order.
    content.validation = {true, true, true};
    // One issue with an action and one without, so both forms appear in the card.
    content.issues = {ibanIssue(), issue(QStringLiteral("line-2-zero"))};
    content.summaryMetrics = {{QStringLiteral("Positionen"), QStringLiteral("3"), false},
                              {QStringLiteral("Brutto"), QStringLiteral("1.440,00 €"), true}};
    content.onPreviewPdf = [] {};
    content.totalLabel = QStringLiteral("Gesamt brutto");
    content.totalValue = QStringLiteral("1.440,00 €");
    // Two available commands and one with a null callback, so the bar also has a disabled button
    // to show.
    content.commands = {command(DocumentEditorWorkflowAction::saveDraft),
                        command(DocumentEditorWorkflowAction::review),
                        command(DocumentEditorWorkflowAction::finalize, nullptr)};
    return content;
}

} // namespace

// QTest::addColumn needs the enum declared as a metatype, and the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(DocumentEditorReviewState)

class TestDocumentEditorFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { torvana::test::applyTestLook(); }
    // Qt Test runs this after every test function and every data row, even a failed one. A failing
    // QCOMPARE leaves the test body at once, so a reset written there could be skipped and the
    // changed scale or keyboard height would leak into the next test.
    void cleanup()
    {
        OnScreenKeyboard::instance().setHeightForTesting(std::nullopt);
        DisplaySettings::instance().setTextScale(1.0);
    }

    void textChecks();
    void fieldTargets_data();
    void fieldTargets();

    void reviewCard_data();
    void reviewCard();
    void reviewCardIssueAction();
    void reviewSummaryColumns_data();
    void reviewSummaryColumns();

    void plausibilityDialog_data();
    void plausibilityDialog();

    void workflowBarButtons();
    void workflowBarKeyboard_data();
    void workflowBarKeyboard();
    void workflowBarWideRule_data();
    void workflowBarWideRule();

    void layoutClosingGuard();
    void screenshots();
};

void TestDocumentEditorFrame::textChecks()
{
    // The raw text has seven characters, but only the trimmed three count against the limit, so
    // there is no error.
    QCOMPARE(validateMaxLength(QStringLiteral("  abc  "), 3), std::nullopt);
    QCOMPARE(validateMaxLength(QStringLiteral("abcd"), 3),
             QStringLiteral("Bitte höchstens 3 Zeichen eingeben."));
    // A caller's own message replaces the standard one, including its number.
    QCOMPARE(validateMaxLength(QStringLiteral("abcd"), 3, QStringLiteral("Zu lang")),
             QStringLiteral("Zu lang"));
    // Blanks alone count as missing, so the required message comes back.
    QCOMPARE(validateRequiredText(QStringLiteral("   "), 3, QStringLiteral("Pflicht")),
             QStringLiteral("Pflicht"));
    // Trimmed, the text is still four characters against a limit of three. It is present but too
    // long, so the second message is expected, not the first.
    QCOMPARE(
        validateRequiredText(QStringLiteral(" abcd "), 3, QStringLiteral("Pflicht"), QStringLiteral("Lang")),
        QStringLiteral("Lang"));
    // With the last argument true, each run of blanks and line breaks shrinks to one blank. The
    // next check omits it and the paragraph break survives.
    QCOMPARE(documentAiRequestText(QStringLiteral("Web  design\n\nSeite"), 100, true),
             QStringLiteral("Web design Seite"));
    QCOMPARE(documentAiRequestText(QStringLiteral("Web\n\nSeite"), 100), QStringLiteral("Web\n\nSeite"));
    // Cut inside the blanks: the kept end is trimmed, so the text is shorter than the limit.
    QCOMPARE(documentAiRequestText(QStringLiteral("Hallo   Welt"), 7), QStringLiteral("Hallo"));
}

// Rows pair an issue id with the line and field it should lead to. Ids have the form line-, a
// number, then a kind, and the kind picks the field: zero leads to the unit price, for instance,
// and both service kinds lead to the service date.
void TestDocumentEditorFrame::fieldTargets_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("field"); // -1: no target

    QTest::newRow("tax rate of line 12") << "line-12-tax-rate" << 12 << int(DocumentLineField::taxRate);
    QTest::newRow("zero") << "line-3-zero" << 3 << int(DocumentLineField::unitPrice);
    QTest::newRow("generic") << "line-1-generic-description" << 1 << int(DocumentLineField::description);
    QTest::newRow("service after invoice")
        << "line-2-service-after-invoice" << 2 << int(DocumentLineField::serviceDate);
    QTest::newRow("service future") << "line-4-service-future" << 4 << int(DocumentLineField::serviceDate);
    // Line numbers start at 1, so 0 gives no target although the kind is known. In the rows
    // without a target the line column is not compared.
    QTest::newRow("line 0") << "line-0-zero" << 0 << -1;
    QTest::newRow("unknown kind") << "line-2-unknown" << 0 << -1;
    QTest::newRow("no number") << "line-x-zero" << 0 << -1;
    QTest::newRow("company") << "company-iban" << 0 << -1;
    // The pattern must match from the start of the id; a valid part further in is not enough.
    QTest::newRow("prefix only") << "xline-2-zero" << 0 << -1;
}

// The field travels as an int so that -1 can mean that no target is expected, which an enumerator
// could not express. Line and field are compared only when there is a target.
void TestDocumentEditorFrame::fieldTargets()
{
    QFETCH(QString, id);
    QFETCH(int, line);
    QFETCH(int, field);
    const auto target = documentPlausibilityFieldTarget(issue(id));
    QCOMPARE(target.has_value(), field >= 0);
    if (target) {
        QCOMPARE(target->lineNumber, line);
        QCOMPARE(int(target->field), field);
    }
}

// The partner test passes three complete sections for every row, so differences in the title come
// from the state alone.
void TestDocumentEditorFrame::reviewCard_data()
{
    QTest::addColumn<DocumentEditorReviewState>("state");
    QTest::addColumn<int>("issueCount");
    QTest::addColumn<bool>("withPreview");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("previewShown");

    // A preview callback is supplied here, yet no preview button may appear: the card offers it
    // only in the ready state.
    QTest::newRow("issues state, all complete")
        << DocumentEditorReviewState::issues << 0 << true << "Prüfung unvollständig"
        << "Öffne die markierten Abschnitte und ergänze die fehlenden Angaben." << QString() << false;
    QTest::newRow("ready, no issues")
        << DocumentEditorReviewState::ready << 0 << true << "Bereit zum Finalisieren"
        << "Basisdaten, Empfänger und Positionen sind vollständig." << QString() << true;
    // One issue needs the singular heading, two the plural, which the next row covers.
    QTest::newRow("ready, one issue")
        << DocumentEditorReviewState::ready << 1 << true << "Bereit zum Finalisieren"
        << "Alle Pflichtangaben sind vollständig. Prüfe die Hinweise."
        << "1 Hinweis" << true;
    // The state is ready but the callback is null, so the preview button is missing for the other
    // reason.
    QTest::newRow("ready, two issues, no preview")
        << DocumentEditorReviewState::ready << 2 << false << "Bereit zum Finalisieren"
        << "Alle Pflichtangaben sind vollständig. Prüfe die Hinweise."
        << "2 Hinweise" << false;
}

// Builds one card per row and checks its wording, its accessible name and the presence of the
// optional parts. The preview button is also clicked, to show that it reaches the callback once.
void TestDocumentEditorFrame::reviewCard()
{
    QFETCH(DocumentEditorReviewState, state);
    QFETCH(int, issueCount);
    QFETCH(bool, withPreview);
    QFETCH(QString, title);
    QFETCH(QString, explanation);
    QFETCH(QString, heading);
    QFETCH(bool, previewShown);

    QList<DocumentReviewIssue> issues;
    // Ids count from 1, so two issues are line-1-zero and line-2-zero.
    for (int i = 0; i < issueCount; ++i)
        issues << issue(QStringLiteral("line-%1-zero").arg(i + 1));
    int previews = 0;
    // The lambda is wrapped in std::function so that both branches of the conditional have a
    // common type; nullptr then becomes an empty function.
    DocumentEditorReviewCard card(state, {true, true, true},
                                  withPreview ? std::function<void()>([&] { ++previews; }) : nullptr, issues,
                                  {}, nullptr);
    card.resize(600, card.sizeHint().height());
    card.show();
    QCOMPARE(card.titleLabel()->text(), title);
    QCOMPARE(card.explanationLabel()->text(), explanation);
    QCOMPARE(card.accessibleName(), title + QStringLiteral(". ") + explanation);
    const QStringList texts = shownTexts(&card);
    // An exact match per label, once for each of the three sections. The explanation contains the
    // word in lower case within a sentence and is not counted.
    QCOMPARE(texts.count(QStringLiteral("Vollständig")), 3);
    QVERIFY(!texts.contains(QStringLiteral("1 Hinweis")) || heading == QStringLiteral("1 Hinweis"));
    // Without issues the heading label must not exist at all; an empty or hidden one would fail.
    if (heading.isEmpty())
        QVERIFY(!card.findChild<TextLabel *>(QStringLiteral("document-review-issue-heading")));
    else
        QCOMPARE(card.findChild<TextLabel *>(QStringLiteral("document-review-issue-heading"))->text(),
                 heading);
    auto *preview = card.findChild<QPushButton *>(QStringLiteral("document-review-pdf-preview"));
    QCOMPARE(preview != nullptr, previewShown);
    if (preview) {
        QVERIFY(preview->height() >= 48);
        QTest::mouseClick(preview, Qt::LeftButton);
        QCOMPARE(previews, 1);
    }
}

// Mixed section flags check the spoken text of each validation line, and a click on the one action
// button checks which issue reaches the callback.
void TestDocumentEditorFrame::reviewCardIssueAction()
{
    QList<DocumentReviewIssue> pressed;
    DocumentEditorReviewCard card(DocumentEditorReviewState::issues, {false, true, false}, nullptr,
                                  {ibanIssue(), issue(QStringLiteral("total-zero"))}, {},
                                  [&](const DocumentReviewIssue &i) { pressed << i; });
    card.resize(600, 800);
    card.show();
    const auto lines =
        card.findChildren<QWidget *>(QRegularExpression(QStringLiteral("^document-validation-")));
    QStringList spoken;
    for (const QWidget *line : lines)
        spoken << line->accessibleName();
    // The comparison depends on order, so the three lines must also be created in this sequence.
    QCOMPARE(spoken, (QStringList{QStringLiteral("Basisdaten: unvollständig"),
                                  QStringLiteral("Empfänger: vollständig"),
                                  QStringLiteral("Positionen: unvollständig")}));
    // Only the finding with an action offers a button.
    const auto buttons = card.findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QStringLiteral("Bankverbindung in Einstellungen setzen"));
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed.first().id, QStringLiteral("company-iban"));

    // Without a callback the card offers no action at all.
    DocumentEditorReviewCard silent(DocumentEditorReviewState::issues, {}, nullptr, {ibanIssue()}, {},
                                    nullptr);
    QVERIFY(silent.findChildren<QPushButton *>().isEmpty());
}

// Expected column counts at an inner width of 600. Larger text reduces the columns: five metrics
// fall from three columns to one at scale 1.5.
void TestDocumentEditorFrame::reviewSummaryColumns_data()
{
    QTest::addColumn<int>("metrics");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("columns");
    QTest::newRow("5 metrics") << 5 << 1.0 << 3;
    QTest::newRow("5 metrics, large text") << 5 << 1.5 << 1;
    QTest::newRow("2 metrics") << 2 << 1.0 << 2;
}

void TestDocumentEditorFrame::reviewSummaryColumns()
{
    QFETCH(int, metrics);
    QFETCH(double, scale);
    QFETCH(int, columns);
    // Set before the card is built, so that it is laid out with this scale from the start;
    // cleanup() puts it back to 1.0.
    DisplaySettings::instance().setTextScale(scale);
    QList<DocumentEditorHeaderMetric> list;
    for (int i = 0; i < metrics; ++i)
        list << DocumentEditorHeaderMetric{QStringLiteral("M%1").arg(i), QStringLiteral("%1 €").arg(i),
                                           false};
    // 600 inside the card's 12-pixel padding.
    DocumentEditorReviewCard card(DocumentEditorReviewState::ready, {true, true, true}, nullptr, {}, list,
                                  nullptr);
    card.resize(624, 900);
    card.show();
    QTRY_COMPARE(card.summary()->width(), 600);
    QCOMPARE(card.summary()->columnsFor(600), columns);
    const QList<QWidget *> tiles = card.summary()->tiles();
    // Tiles share the width left after the 7-pixel gaps, rounded down. Three columns give (600 -
    // 14) / 3 = 195, two give (600 - 7) / 2 = 296, and one takes the full 600.
    QCOMPARE(tiles.at(0)->width(), (600 - (columns - 1) * 7) / columns);
    // The last tile of the first row must sit level with the first. With one column this compares
    // the tile with itself.
    QCOMPARE(tiles.at(columns - 1)->y(), tiles.at(0)->y());
}

void TestDocumentEditorFrame::plausibilityDialog_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("issueId");
    QTest::addColumn<int>("line");

    QTest::newRow("proceed") << "confirm" << int(DocumentPlausibilityChoice::proceed) << QString() << 0;
    // The dialog gets company-iban first, then line-3-zero. The answer names the second, the one
    // that leads to a field.
    QTest::newRow("correct") << "cancel" << int(DocumentPlausibilityChoice::correct) << "line-3-zero" << 3;
    QTest::newRow("dismissed counts as correct")
        << "escape" << int(DocumentPlausibilityChoice::correct) << "line-3-zero" << 3;
    QTest::newRow("issue action") << "action" << int(DocumentPlausibilityChoice::issueAction)
                                  << "company-iban" << 0;
}

// Starts the review as a coroutine, waits for its dialog, closes it in the way the row names and
// then checks the answer.
void TestDocumentEditorFrame::plausibilityDialog()
{
    QFETCH(QString, how);
    QFETCH(int, choice);
    QFETCH(QString, issueId);
    QFETCH(int, line);

    QWidget window;
    window.resize(900, 700);
    window.show();
    // The Escape row sends its key to the application's focus widget, which is there only once the
    // window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto decision = std::make_shared<Decision>();
    // Returns as soon as the coroutine waits for the user, so the test can go on and operate the
    // dialog. The returned task is not kept; QCoro lets the coroutine run to its end without it.
    decide(&window, decision, {ibanIssue(), issue(QStringLiteral("line-3-zero"))});
    ConfirmDialog *dialog = nullptr;
    // The search is part of the polled condition, so it is repeated until the dialog exists and is
    // visible.
    QTRY_VERIFY((dialog = window.findChild<ConfirmDialog *>()) && dialog->isVisible());
    QCOMPARE(dialog->tone(), ConfirmDialogTone::warning);
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("Vor dem Speichern prüfen")));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Trotzdem fortfahren"));
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Korrigieren"));
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("document-plausibility-issues")));
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("Bankverbindung fehlt")));
    // Only one of the four rows takes the picture, since the dialog looks the same in all of them
    // at this point.
    if (qEnvironmentVariableIsSet("TORVANA_SCREENSHOT_DIR") && how == QLatin1String("action")) {
        QTest::qWait(50);
        torvana::test::saveScreenshot(&window, QStringLiteral("plausibility-dialog"));
    }

    if (how == QLatin1String("confirm"))
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    else if (how == QLatin1String("cancel"))
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("document-issue-action-company-iban")),
            Qt::LeftButton);
    QTRY_VERIFY(decision->done);
    QCOMPARE(int(decision->value.choice), choice);
    QCOMPARE(decision->value.issue ? decision->value.issue->id : QString(), issueId);
    QCOMPARE(decision->value.target ? decision->value.target->lineNumber : 0, line);
    if (line)
        QCOMPARE(decision->value.target->field, DocumentLineField::unitPrice);
    // The dialog may go a little after the answer arrives, so its removal is polled too.
    QTRY_VERIFY(!window.findChild<ConfirmDialog *>());
}

// Puts five commands with different settings into one bar and checks that each button follows its
// own command, in the given order.
void TestDocumentEditorFrame::workflowBarButtons()
{
    QWidget window;
    window.resize(800, 200);
    auto *bar = new DocumentEditorWorkflowBar(&window);
    int saves = 0;
    DocumentEditorWorkflowCommand recurring = command(DocumentEditorWorkflowAction::setupRecurring);
    // Overrides the action's default emphasis, which would make this button filled.
    recurring.primary = false;
    DocumentEditorWorkflowCommand busy = command(DocumentEditorWorkflowAction::send);
    busy.busy = true;
    DocumentEditorWorkflowCommand relabelled = command(DocumentEditorWorkflowAction::review);
    relabelled.label = QStringLiteral("Erneut prüfen");
    bar->setContent(QStringLiteral("Gesamt"), QStringLiteral("12,00 €"),
                    {command(DocumentEditorWorkflowAction::saveDraft, [&] { ++saves; }), relabelled,
                     command(DocumentEditorWorkflowAction::finalize, nullptr), busy, recurring});
    bar->resize(800, 140);
    window.show();
    QCOMPARE(
        buttonNames(*bar),
        (QStringList{QStringLiteral("document-action-saveDraft"), QStringLiteral("document-action-review"),
                     QStringLiteral("document-action-finalize"), QStringLiteral("document-action-send"),
                     QStringLiteral("document-action-setupRecurring")}));
    const auto buttons = bar->buttons();
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("Entwurf speichern"));
    QVERIFY(buttons.at(0)->isFilled());
    QCOMPARE(buttons.at(1)->text(), QStringLiteral("Erneut prüfen"));
    QVERIFY(!buttons.at(1)->isFilled());
    QVERIFY(!buttons.at(2)->isEnabled()); // not available now: shown, but disabled
    QVERIFY(buttons.at(3)->isBusy());
    QVERIFY(!buttons.at(4)->isFilled());   // primary by default, but the command says no
    QCOMPARE(buttons.at(0)->width(), 180); // window 800: (800 - 40) clamped to 180
    QVERIFY(buttons.at(0)->height() >= 48);
    QTest::mouseClick(buttons.at(0), Qt::LeftButton);
    // This click lands on the disabled button, whose callback is empty. Nothing may run, so the
    // count stays at the one save.
    QTest::mouseClick(buttons.at(2), Qt::LeftButton);
    QCOMPARE(saves, 1);
    QCOMPARE(bar->findChild<QWidget *>(QStringLiteral("document-workflow-total"))->accessibleName(),
             QStringLiteral("Gesamt: 12,00 €"));

    // A second setContent replaces the first. With no commands the old buttons must go and the
    // action row must hide, while the window itself stays visible.
    bar->setContent(QStringLiteral("Gesamt"), QStringLiteral("0,00 €"), {});
    QVERIFY(bar->buttons().isEmpty());
    QVERIFY(!bar->findChild<QWidget *>(QStringLiteral("document-workflow-actions"))->isVisible());
}

// The second column lists the buttons that remain while the on-screen keyboard is open. At most
// one does: saving a draft comes before setting up a recurring document, and review, send and
// finalize disappear.
void TestDocumentEditorFrame::workflowBarKeyboard_data()
{
    QTest::addColumn<QList<int>>("actions");
    QTest::addColumn<QStringList>("shown");
    using A = DocumentEditorWorkflowAction;
    QTest::newRow("review and send") << QList<int>{int(A::review), int(A::send)} << QStringList();
    QTest::newRow("save first of two")
        << QList<int>{int(A::review), int(A::saveDraft), int(A::setupRecurring)}
        << QStringList{QStringLiteral("document-action-saveDraft")};
    QTest::newRow("recurring") << QList<int>{int(A::finalize), int(A::setupRecurring)}
                               << QStringList{QStringLiteral("document-action-setupRecurring")};
}

// Opens and closes a simulated keyboard around a bar whose content is set only once, so the bar
// itself has to reduce and restore its buttons and total.
void TestDocumentEditorFrame::workflowBarKeyboard()
{
    QFETCH(QList<int>, actions);
    QFETCH(QStringList, shown);
    QWidget window;
    window.resize(1200, 300);
    auto *bar = new DocumentEditorWorkflowBar(&window);
    QList<DocumentEditorWorkflowCommand> commands;
    for (int action : actions)
        commands << command(DocumentEditorWorkflowAction(action));
    bar->setContent(QStringLiteral("Gesamt"), QStringLiteral("1,00 €"), commands);
    bar->resize(1200, 140);
    window.show();
    QCOMPARE(buttonNames(*bar).size(), actions.size());
    // The checks follow without waiting, so the bar has to react within this call and not at a
    // later layout pass.
    OnScreenKeyboard::instance().setHeightForTesting(280);
    QCOMPARE(buttonNames(*bar), shown);
    QVERIFY(!bar->showsTotal());
    QVERIFY(!bar->findChild<QWidget *>(QStringLiteral("document-workflow-total"))->isVisible());
    OnScreenKeyboard::instance().setHeightForTesting(std::nullopt);
    QCOMPARE(buttonNames(*bar).size(), actions.size());
    QVERIFY(bar->findChild<QWidget *>(QStringLiteral("document-workflow-total"))->isVisible());
}

// The bar goes side by side from 900 pixels of inner width. Its padding takes 24, so 924 is the
// first width that qualifies and 923 just misses it.
void TestDocumentEditorFrame::workflowBarWideRule_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("924: 900 inside") << 924 << true;
    QTest::newRow("923: 899 inside") << 923 << false;
    QTest::newRow("handset") << 390 << false;
}

void TestDocumentEditorFrame::workflowBarWideRule()
{
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    QWidget window;
    window.resize(width, 300);
    auto *bar = new DocumentEditorWorkflowBar(&window);
    bar->setContent(QStringLiteral("Gesamt"), QStringLiteral("1,00 €"),
                    {command(DocumentEditorWorkflowAction::saveDraft)});
    bar->setGeometry(0, 100, width, 160);
    window.show();
    QCOMPARE(bar->isSideBySide(), sideBySide);
    const QWidget *total = bar->findChild<QWidget *>(QStringLiteral("document-workflow-total"));
    const QWidget *actions = bar->findChild<QWidget *>(QStringLiteral("document-workflow-actions"));
    // Positions mean nothing until the layout has run, so wait for the actions to get a width.
    QTRY_VERIFY(actions->width() > 0);
    if (sideBySide) {
        QCOMPARE(total->width(), 210);
        // QRect::right() is the last column inside the rectangle, hence the 1 before the 16-pixel
        // gap. A total at x = 12 and 210 wide has right() = 221, which puts the actions at 238.
        QTRY_COMPARE(actions->x(), total->geometry().right() + 1 + 16);
    } else {
        // Stacked, the actions sit below the total. bottom() is the total's last row, so at least
        // seven rows stay free between them.
        QVERIFY(actions->y() >= total->geometry().bottom() + 8);
    }
}

// First checks that a layout which may not close reports attempts instead, then replaces its
// content and checks that nothing of the old one is left.
void TestDocumentEditorFrame::layoutClosingGuard()
{
    DocumentEditorLayout layout;
    QList<bool> attempts;
    DocumentEditorLayoutContent content = sampleContent(DocumentEditorReviewState::notReviewed);
    content.canPop = false;
    // The list is captured by reference and has to outlive every call; the later setContent
    // replaces this callback.
    content.onPopInvoked = [&](bool didPop, const QVariant &) { attempts << didPop; };
    layout.setContent(std::move(content));
    layout.resize(1000, 700);
    layout.show();
    QVERIFY(!layout.reviewCard()); // not reviewed: no card
    QVERIFY(layout.findChild<QWidget *>(QStringLiteral("invoice-form")));
    QVERIFY(layout.findChild<QWidget *>(QStringLiteral("document-editor-scroll")));
    layout.setFocus();
    QTest::keyClick(&layout, Qt::Key_Escape);
    QTest::mouseClick(layout.findChild<QPushButton *>(QStringLiteral("document-editor-back")),
                      Qt::LeftButton);
    // Escape and the back button each report one attempt, and false says that the page did not
    // close.
    QCOMPARE(attempts, (QList<bool>{false, false}));

    layout.setContent(sampleContent(DocumentEditorReviewState::ready));
    QVERIFY(layout.reviewCard());
    QVERIFY(layout.reviewCard()->isReady());
    // Both contents bring a section with this name. The old one may be removed with a delay, so
    // poll until only the new one is left.
    QTRY_COMPARE(layout.findChildren<QWidget *>(QStringLiteral("sample-section")).size(), 1);
}

// Produces pictures and checks nothing, so it is skipped unless the variable is set. One layout
// serves both sizes; each wait lets it settle and paint after the resize.
void TestDocumentEditorFrame::screenshots()
{
    if (!qEnvironmentVariableIsSet("TORVANA_SCREENSHOT_DIR"))
        QSKIP("screenshots only on request");
    DocumentEditorLayout layout;
    layout.setContent(sampleContent(DocumentEditorReviewState::ready));
    layout.resize(1280, 1100);
    layout.show();
    QTest::qWait(100);
    torvana::test::saveScreenshot(&layout, QStringLiteral("document-editor-desktop"));
    layout.resize(760, 1000);
    QTest::qWait(100);
    torvana::test::saveScreenshot(&layout, QStringLiteral("document-editor-tablet"));
}

// Supplies main() with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDocumentEditorFrame)
#include "tst_document_editor_frame.moc"
