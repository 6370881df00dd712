/*
 * Drives the confirm dialog in a real window with mouse and keyboard and checks which answer
 * reaches the awaiting coroutine: true, false, or an empty optional when the dialog is dismissed.
 * Tests that need an answer call ask(), fetch the open dialog through openDialog(), act on it and
 * then wait until the shared Answer is marked done. Tests of tone, icon and content build a
 * ConfirmDialog on the stack instead and read its widgets without showing it. A new window with a
 * focused field stands ready before each test, so returning focus can be checked too.
 */
#include "kit/confirm_dialog.h"
#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "platform/modal_layer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace torvana;

namespace {

// Shared by a test and its coroutine. The separate flag is needed because an empty value is itself
// a valid answer (dismissed) and could not be told from "not answered yet".
struct Answer
{
    bool done = false;
    std::optional<bool> value;
};

// The parameters are taken by value so that the coroutine frame holds its own copies while it is
// suspended. The shared pointer keeps the Answer alive even when a failed check ends the test
// early. Callers drop the returned task: a QCoro task starts at once and runs on when its handle
// is gone, so the dialog can be looked up right after the call.
QCoro::Task<void> ask(QWidget *context, std::shared_ptr<Answer> answer, ConfirmDialogOptions options = {},
                      QString message = QStringLiteral("Die Rechnung wird endgültig gelöscht."))
{
    answer->value = co_await confirmDialog(context, QStringLiteral("Löschen"), message,
                                           QStringLiteral("Rechnung löschen?"), std::move(options));
    // Set after the value, so whoever waits for this flag can compare the value straight away.
    answer->done = true;
}

} // namespace

class ConfirmDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so no row inherits focus or a dialog from
    // the one before.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        m_field = new QLineEdit(m_window.get());
        m_window->show();
        // Without an active window no widget holds the keyboard focus, and the focus checks in the
        // tests could not pass.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_field->setFocus();
    }

    // The field is a child of the window and goes with it, so m_field must not be used again until
    // init() has set it anew.
    void cleanup() { m_window.reset(); }

    // The "how" words steer the branches in answers(). A word pair with a space, such as "return
    // cancel", names a key and the button it is pressed on.
    void answers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<std::optional<bool>>("expected");
        QTest::newRow("confirm") << QStringLiteral("confirm") << std::optional<bool>(true);
        QTest::newRow("cancel") << QStringLiteral("cancel") << std::optional<bool>(false);
        // Dismissing is not the same as cancelling: Escape and a click beside the dialog give an
        // empty optional, the cancel button gives false.
        QTest::newRow("escape") << QStringLiteral("escape") << std::optional<bool>();
        QTest::newRow("click beside") << QStringLiteral("outside") << std::optional<bool>();
        // The keyboard presses the focused button: Return and Enter as Space does.
        QTest::newRow("return on cancel") << QStringLiteral("return cancel") << std::optional<bool>(false);
        QTest::newRow("enter on cancel") << QStringLiteral("enter cancel") << std::optional<bool>(false);
        QTest::newRow("return on confirm") << QStringLiteral("return confirm") << std::optional<bool>(true);
        QTest::newRow("enter on confirm") << QStringLiteral("enter confirm") << std::optional<bool>(true);
        QTest::newRow("space on cancel") << QStringLiteral("space cancel") << std::optional<bool>(false);
    }

    // Opens the dialog from the field, closes it in the way the row names, and then checks the
    // answer, the removal of the dialog and the return of the focus.
    void answers()
    {
        QFETCH(QString, how);
        QFETCH(std::optional<bool>, expected);
        auto answer = std::make_shared<Answer>();
        ask(m_field, answer);
        ConfirmDialog *dialog = openDialog();
        QVERIFY(dialog);
        // The page below cannot be reached while the dialog is open.
        QVERIFY(!m_field->hasFocus());

        // The single words are compared first, then a space selects pressFocused(). "outside" has
        // no space and so ends in the last branch, which clicks the modal layer near its top left
        // corner, at (5, 5), away from the dialog.
        if (how == QLatin1String("confirm"))
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (how.contains(QLatin1Char(' ')))
            pressFocused(dialog, how);
        else
            QTest::mouseClick(ModalLayer::topmostOf(m_window.get()), Qt::LeftButton, {}, QPoint(5, 5));

        // The coroutine may resume only once events are processed, so the test polls here instead
        // of checking at once. The value is meaningful only after this.
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, expected);
        // Removal and focus return are polled as well, since neither has to be finished when the
        // answer arrives.
        QTRY_VERIFY(!m_window->findChild<ConfirmDialog *>());
        QTRY_VERIFY(m_field->hasFocus());
    }

    // An emphasised cancel, focused from the start, takes Return too.
    void returnPressesTheEmphasisedCancel()
    {
        auto answer = std::make_shared<Answer>();
        ConfirmDialogOptions options;
        options.emphasizeCancel = true;
        ask(m_field, answer, options);
        ConfirmDialog *dialog = openDialog();
        QVERIFY(dialog);
        // No focus is set by hand here, unlike in pressFocused(): the dialog itself must bring the
        // focus to the cancel button, and the key then goes to whichever widget holds it.
        QTRY_COMPARE(QApplication::focusWidget(), dialog->cancelButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, std::optional<bool>(false));
    }

    void clickOnTheDialogItselfDismissesNothing()
    {
        auto answer = std::make_shared<Answer>();
        ask(m_field, answer);
        ConfirmDialog *dialog = openDialog();
        // The click is sent to the layer, as in the "outside" row, but 30 pixels right of and
        // below the dialog's corner. Only the position differs, so this checks that the layer
        // tells inside from outside.
        QTest::mouseClick(ModalLayer::topmostOf(m_window.get()), Qt::LeftButton, {},
                          dialog->geometry().topLeft() + QPoint(30, 30));
        // Gives a wrong dismissal time to arrive; without the pause the next check could pass
        // merely because the coroutine had not resumed yet.
        QTest::qWait(20);
        QVERIFY(!answer->done);
        // Answers the dialog properly, so that no coroutine is still suspended when cleanup()
        // destroys the window.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(answer->done);
    }

    // An explicit tone wins over the destructive flag. Without one, the flag decides: false gives
    // neutral, true gives danger. "destructive but info" sets both and expects info.
    void tones_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<std::optional<ConfirmDialogTone>>("tone");
        QTest::addColumn<ConfirmDialogTone>("shownTone");
        QTest::addColumn<IconKind>("icon");
        QTest::addColumn<QColor>("strong");
        QTest::newRow("plain") << false << std::optional<ConfirmDialogTone>() << ConfirmDialogTone::neutral
                               << IconKind::help << QColor(0x14, 0x63, 0xFF);
        QTest::newRow("destructive") << true << std::optional<ConfirmDialogTone>()
                                     << ConfirmDialogTone::danger << IconKind::deleteBin
                                     << QColor(0xD1, 0x1F, 0x35);
        QTest::newRow("destructive but info")
            << true << std::optional(ConfirmDialogTone::info) << ConfirmDialogTone::info << IconKind::info
            << QColor(0x14, 0x63, 0xFF);
        QTest::newRow("success") << false << std::optional(ConfirmDialogTone::success)
                                 << ConfirmDialogTone::success << IconKind::checkCircleFilled
                                 << QColor(0x0E, 0x7C, 0x43);
        QTest::newRow("warning") << false << std::optional(ConfirmDialogTone::warning)
                                 << ConfirmDialogTone::warning << IconKind::warning
                                 << QColor(0xB4, 0x53, 0x09);
    }

    void tones()
    {
        QFETCH(bool, destructive);
        QFETCH(std::optional<ConfirmDialogTone>, tone);
        QFETCH(ConfirmDialogTone, shownTone);
        QFETCH(IconKind, icon);
        QFETCH(QColor, strong);
        ConfirmDialogOptions options;
        options.destructive = destructive;
        options.tone = tone;
        // The texts come in the same order as in confirmDialog(): confirm label, message, title.
        ConfirmDialog dialog(QStringLiteral("OK"), QStringLiteral("Text"), QStringLiteral("Titel"), options);
        QCOMPARE(dialog.tone(), shownTone);
        QCOMPARE(dialog.headerIcon(), Icon(icon));
        auto *circle = dialog.findChild<IconTile *>(QStringLiteral("confirm-dialog-icon"));
        QCOMPARE(circle->iconColor(), strong);
        QCOMPARE(circle->fill(), confirmDialogLook(shownTone).light);
        // QColor::name() yields lower case "#rrggbb", for example "#1463ff" for the plain row,
        // while the style sheet may spell its colours in upper case, hence the comparison without
        // case.
        QVERIFY(dialog.confirmButton()->styleSheet().contains(strong.name(), Qt::CaseInsensitive));
    }

    void ownIconReplacesTheTonesIcon()
    {
        ConfirmDialogOptions options;
        options.tone = ConfirmDialogTone::danger;
        // The danger tone would bring the bin icon, as the tones rows show, so seeing the send
        // icon proves that the option takes precedence.
        options.icon = IconKind::send;
        ConfirmDialog dialog(QStringLiteral("OK"), QStringLiteral("Text"), QStringLiteral("Titel"), options);
        QCOMPARE(dialog.headerIcon(), Icon(IconKind::send));
    }

    void emphasizedCancelIsProminentAndFocused()
    {
        auto answer = std::make_shared<Answer>();
        ConfirmDialogOptions options;
        options.emphasizeCancel = true;
        options.cancelLabel = QStringLiteral("Behalten");
        ask(m_field, answer, options);
        ConfirmDialog *dialog = openDialog();
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Behalten"));
        // Emphasis shows in the variants of both buttons: cancel is filled and confirm steps back
        // to outlined.
        QCOMPARE(dialog->cancelButton()->property("variant").toString(), QStringLiteral("filled"));
        QCOMPARE(dialog->confirmButton()->property("variant").toString(), QStringLiteral("outlined"));
        QTRY_VERIFY(dialog->cancelButton()->hasFocus());
        QTest::keyClick(dialog->cancelButton(), Qt::Key_Space);
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, std::optional<bool>(false));
    }

    void contentLeavesOutAnEmptyMessage()
    {
        ConfirmDialogOptions options;
        options.details = new QLabel(QStringLiteral("Details"));
        // The subtitle holds only blanks and must count as missing, so no label is made for it.
        // The value is trimmed, so " € 120,00 " is shown as "€ 120,00".
        options.summary = ConfirmDialogSummaryData{QStringLiteral("RE-2025-001"), QStringLiteral("  "),
                                                   QStringLiteral(" € 120,00 ")};
        // The options are passed without a move because options.details is compared with the last
        // widget below.
        ConfirmDialog dialog(QStringLiteral("Senden"), QStringLiteral("   "), QStringLiteral("Senden?"),
                             options);
        QVERIFY(!dialog.messageLabel());
        auto *summary = dialog.findChild<ConfirmDialogSummary *>();
        QVERIFY(summary);
        QVERIFY(!summary->subtitleLabel());
        QCOMPARE(summary->valueLabel()->text(), QStringLiteral("€ 120,00"));
        // Message, summary and details in that order; the details follow the summary.
        auto *column = dialog.contentWidget()->layout();
        // Layout items without a widget, such as spacing, return null and are skipped. With the
        // blank message left out, exactly the summary and the details remain.
        QList<QWidget *> order;
        for (int i = 0; i < column->count(); ++i) {
            if (QWidget *w = column->itemAt(i)->widget())
                order << w;
        }
        QCOMPARE(order.size(), 2);
        QCOMPARE(order.first(), summary);
        QCOMPARE(order.last(), options.details);
    }

    void textsArePlain()
    {
        ConfirmDialog dialog(QStringLiteral("OK"), QStringLiteral("<img src=x>"),
                             QStringLiteral("<b>Titel</b>"));
        // Qt's default text format detects markup by itself and would render the tag; plain text
        // shows it character by character.
        QCOMPARE(dialog.messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.findChild<TextLabel *>(QStringLiteral("confirm-dialog-title"))->text(),
                 QStringLiteral("<b>Titel</b>"));
    }

private:
    // "<key> <button>": the key pressed while the button has the keyboard's focus.
    static void pressFocused(ConfirmDialog *dialog, const QString &how)
    {
        // Only the ending is looked at, so anything that does not end in "cancel" goes to the
        // confirm button.
        QPushButton *button =
            how.endsWith(QLatin1String("cancel")) ? dialog->cancelButton() : dialog->confirmButton();
        button->setFocus(Qt::TabFocusReason);
        // The key must not be sent before the focus has arrived. A failure here leaves only this
        // helper; answers() carries on and runs into its own wait.
        QTRY_COMPARE(QApplication::focusWidget(), button);
        // "return cancel" gives Key_Return and "enter confirm" gives Key_Enter; any other
        // beginning falls through to Space.
        const Qt::Key key = how.startsWith(QLatin1String("return"))  ? Qt::Key_Return
                            : how.startsWith(QLatin1String("enter")) ? Qt::Key_Enter
                                                                     : Qt::Key_Space;
        // Qt reports Enter on the number pad with the keypad modifier, so the simulated key
        // carries it as a real one would.
        QTest::keyClick(button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }

    // Gives null when the window has no dialog or when it is hidden, so callers can verify the
    // result before using it.
    ConfirmDialog *openDialog()
    {
        auto *dialog = m_window->findChild<ConfirmDialog *>();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_field = nullptr;
};

QTEST_MAIN(ConfirmDialogTest)
#include "tst_confirm_dialog.moc"
