/*
 * Checks the two ways a user learns that a document was changed elsewhere: a banner with a reload
 * button, and a dialog that asks whether to reload or to go on editing. The banner tests click the
 * button and count the callbacks, once in the idle and once in the loading state. The dialog test
 * starts a coroutine that waits for the answer and stores it in a shared BannerAnswer, while the
 * test itself finds the dialog, answers it and polls for the result. The last test renders both
 * banner states at two widths and checks their heights.
 */
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "kit/text_label.h"
#include "platform/modal_layer.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;

namespace {

// Carries the dialog's result from the coroutine to the test. The value means something only once
// done is true.
struct BannerAnswer
{
    bool done = false;
    bool value = true;
};

// Takes its arguments by value because they must outlive the call: the coroutine is suspended
// while the dialog is open, and a test that fails early returns before it resumes. The shared
// pointer keeps the answer alive in that case.
QCoro::Task<void> askAboutConflict(QWidget *context, std::shared_ptr<BannerAnswer> answer, QString noun)
{
    // The value is written before done, so a test that sees done also sees the final value.
    answer->value = co_await showDocumentConflictDialog(context, std::move(noun));
    answer->done = true;
}

} // namespace

class DocumentConflictBannerTest : public QObject
{
    Q_OBJECT

private slots:
    void reloadButtonCallsBackOnce()
    {
        int reloads = 0;
        QWidget page;
        // Created without a parent; adding it to the page's layout makes the page its owner. The
        // last argument says whether a reload is already running.
        auto *banner = new DocumentConflictBanner(
            QStringLiteral("Diese Rechnung"), [&] { ++reloads; }, false);
        (new QVBoxLayout(&page))->addWidget(banner);
        page.resize(700, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QCOMPARE(banner->objectName(), QStringLiteral("document-conflict-banner"));
        // The noun is passed with its article and opens the sentence as it stands, so it has to be
        // capitalised by the caller.
        QCOMPARE(
            banner->messageLabel()->text(),
            QStringLiteral("Diese Rechnung wurde inzwischen geändert. Lade den aktuellen Stand, bevor du "
                           "erneut speicherst."));
        // Looked up by object name, so renaming the button breaks this test and the next one.
        auto *button = page.findChild<QPushButton *>(QStringLiteral("document-conflict-reload"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Neu laden"));
        QVERIFY(button->isEnabled());
        QVERIFY(button->width() >= 48 && button->height() >= 48);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(reloads, 1);
    }

    void reloadingShowsRingAndIgnoresClicks()
    {
        int reloads = 0;
        QWidget page;
        auto *banner = new DocumentConflictBanner(
            QStringLiteral("Dieses Angebot"), [&] { ++reloads; }, true);
        (new QVBoxLayout(&page))->addWidget(banner);
        page.resize(700, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QVERIFY(banner->message().startsWith(QStringLiteral("Dieses Angebot wurde inzwischen geändert.")));
        auto *button = page.findChild<QPushButton *>(QStringLiteral("document-conflict-reload"));
        QCOMPARE(button->text(), QStringLiteral("Wird geladen …"));
        QVERIFY(!button->isEnabled());
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->iconSize(), QSize(16, 16));
        // A disabled button must ignore both the mouse and the keyboard, so a running reload
        // cannot be started a second time.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(reloads, 0);
    }

    void dialogAnswers_data()
    {
        QTest::addColumn<QString>("noun");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        // The second column selects the way to answer in the test below, where anything other than
        // "confirm" and "cancel" is answered with Escape.
        QTest::newRow("reload") << QStringLiteral("Rechnung") << QStringLiteral("confirm") << true;
        QTest::newRow("keep editing") << QStringLiteral("Angebot") << QStringLiteral("cancel") << false;
        // Dismissing the dialog counts as going on with the editing, the same as the cancel
        // button.
        QTest::newRow("escape") << QStringLiteral("Rechnung") << QStringLiteral("escape") << false;
    }

    void dialogAnswers()
    {
        QFETCH(QString, noun);
        QFETCH(QString, how);
        QFETCH(bool, expected);
        QWidget window;
        window.resize(900, 700);
        window.show();
        // The window must be active, not just visible: Escape is sent to the application's focus
        // widget, and there is none without an active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        auto answer = std::make_shared<BannerAnswer>();
        // Starts with the opposite of the expected value, so the comparison at the end passes only
        // if the coroutine has really stored an answer.
        answer->value = !expected;
        askAboutConflict(&window, answer, noun);
        ConfirmDialog *dialog = nullptr;
        // The assignment inside the condition is intended: the search is repeated until a dialog
        // exists and is visible, and the pointer is then kept for the checks below.
        QTRY_VERIFY((dialog = window.findChild<ConfirmDialog *>()) && dialog->isVisible());
        QVERIFY(!answer->done);
        QCOMPARE(dialog->tone(), ConfirmDialogTone::neutral);
        const QList<TextLabel *> texts = dialog->findChildren<TextLabel *>();
        // Looks for a label with exactly this text anywhere in the dialog, so the title is checked
        // without depending on where it sits.
        const auto shows = [&](const QString &text) {
            return std::any_of(texts.begin(), texts.end(), [&](TextLabel *l) { return l->text() == text; });
        };
        // Here the noun comes without an article, "Rechnung" and not "Diese Rechnung" as in the
        // banner.
        QVERIFY(shows(noun + QStringLiteral(" wurde zwischenzeitlich geändert")));
        QCOMPARE(
            dialog->messageLabel()->text(),
            QStringLiteral("Der Server enthält bereits einen neueren Stand. Lade das Dokument neu, bevor "
                           "du die Änderung erneut versuchst."));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Neu laden"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Weiterbearbeiten"));

        if (how == QLatin1String("confirm"))
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Polled, since the coroutine may resume only when the event loop runs again.
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, expected);
        // The answer can arrive before the dialog is gone, so its removal is awaited separately.
        QTRY_VERIFY(!window.findChild<ConfirmDialog *>());
    }

    void screenshots()
    {
        // With the application's theme, as the banner is seen in the client.
        torvana::test::applyTestLook(torvana::test::TestMotion::unchanged);
        for (const auto &[width, name] : {std::pair{1280, "desktop"}, std::pair{390, "handset"}}) {
            // A new page for each width, so no layout from the wide round carries over into the
            // narrow one.
            QWidget page;
            page.setAutoFillBackground(true);
            page.setPalette(QPalette(QColor(0xF7, 0xF9, 0xFC)));
            auto *layout = new QVBoxLayout(&page);
            layout->addWidget(new DocumentConflictBanner(
                QStringLiteral("Diese Rechnung"), [] {}, false));
            layout->addWidget(new DocumentConflictBanner(
                QStringLiteral("Dieses Angebot"), [] {}, true));
            // Takes up the spare height. Without it the layout could stretch the banners, and the
            // height check below would fail.
            layout->addStretch();
            page.resize(width, 360);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            test::saveScreenshot(&page, QStringLiteral("document-conflict-banner-") + QLatin1String(name));
            // A banner is as tall as its wrapped message needs, no taller.
            for (DocumentConflictBanner *banner : page.findChildren<DocumentConflictBanner *>())
                QCOMPARE(banner->height(), banner->heightForWidth(banner->width()));
        }
    }
};

QTEST_MAIN(DocumentConflictBannerTest)
#include "tst_document_conflict_banner.moc"
