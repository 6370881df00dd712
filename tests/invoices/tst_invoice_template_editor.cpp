#include "documents/document_preview_page.h"
#include "invoices/invoice_template_editor_page.h"
#include "invoices/invoice_template_rules.h"
#include "invoices/invoice_template_starter.h"
#include "kit/app_text_field.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/frame_probe.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kTemplateEditorTemplates = QStringLiteral("/api/invoice-design-templates");
const QString kTemplateEditorSelection = QStringLiteral("/api/invoice-design-templates/selection");
const QString kPreview = QStringLiteral("/api/invoice-design-templates/preview");
// The QTRY macros give up after five seconds by default. Opening the preview and loading its PDF
// are allowed 20 seconds.
constexpr int kSlowWaitMs = 20000;

// A one-page A4 PDF as the service renders a template.
QByteArray renderedPdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dpi one drawing unit is one point, so A4 is about 595 units wide. The right-aligned
    // box ends at 390 + 165 = 555 and leaves the same 40 units as the left edge.
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Noto Sans"), 20, QFont::Bold));
    painter.drawText(QPointF(40, 60), QStringLiteral("Tischlerei Holz"));
    painter.drawText(QRectF(390, 36, 165, 30), Qt::AlignRight, QStringLiteral("Rechnung"));
    painter.setFont(QFont(QStringLiteral("Noto Sans"), 11));
    painter.drawText(QPointF(40, 130), QStringLiteral("Kunde: Muster GmbH"));
    painter.drawText(QPointF(40, 158), QStringLiteral("Datum: 01.07.2025"));
    // Ending the painter completes the PDF in the buffer. Bytes returned before that would lack
    // the end of the document.
    painter.end();
    return bytes;
}

QString dataUrl(const QByteArray &pdf)
{
    return QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(pdf.toBase64());
}

// The editor pushed over a first page; the page's result lands in `result`.
struct TemplateEditorRig : ShellWindowRig
{
    // Company 4 is the one the request bodies are expected to name as companyId.
    TemplateEditorRig()
    {
        applyTestLook();
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(QJsonArray{test::company(4, "Tischlerei Holz")});
    }

    // Without a template the editor starts a new one; with one it edits that. The count is how
    // many templates are already saved, and with three of them a new one is refused.
    void open(std::optional<QJsonObject> customTemplate = std::nullopt, int count = 0,
              QSize size = QSize(1280, 900))
    {
        rig.signIn();
        showPage(new QWidget(), size);
        page = new InvoiceTemplateEditorPage(*rig.controller, std::move(customTemplate), count);
        // The page's result outlives the rig's fields: the navigator may hand it over while
        // the rig is going.
        auto run = [](Navigator *shown, QWidget *pushed,
                      std::shared_ptr<Outcome> outcome) -> QCoro::Task<void> {
            // Everything the coroutine needs comes in as a parameter and is kept in its own frame.
            // Captures would live in the local lambda, which is gone once open() returns, while
            // the push is still waiting for the page to close.
            outcome->result = co_await shown->push(pushed);
            outcome->closed = true;
        };
        // The returned task is dropped on purpose: a QCoro task starts at once and carries on
        // without its handle.
        run(navigator, page, outcome);
        QTRY_VERIFY(page->isVisible());
    }

    void typeName(const QString &text) const
    {
        QLineEdit *line = page->nameField()->lineEdit();
        line->setFocus();
        line->selectAll();
        // Typing replaces the selected text, but an empty string produces no keystroke at all, so
        // clearing the field takes a Backspace.
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Backspace);
        else
            QTest::keyClicks(line, text);
    }

    QPushButton *button(const QString &name) const { return key<QPushButton>(name); }
    // True only when all three buttons are enabled. A false result says that at least one is
    // disabled, not that all are.
    bool buttonsEnabled() const
    {
        return button("template-save")->isEnabled() && button("template-save-activate")->isEnabled() &&
               button("template-preview")->isEnabled();
    }

    // Gives an empty string both when there is no notice and when it is hidden, so tests can wait
    // for a notice to go away by comparing with QString().
    QString message() const
    {
        auto *title = key<TextLabel>("designer-message-title");
        return title && title->isVisibleTo(window.get()) ? title->text() : QString();
    }

    // The separate flag is needed because a page may close without a value, and an empty result
    // alone wouldn't show whether it has closed.
    struct Outcome
    {
        QVariant result;
        bool closed = false;
    };

    bool closed() const { return outcome->closed; }
    // An empty object while the editor is still open or when it returned something other than an
    // object.
    QJsonObject result() const { return outcome->result.value<QJsonObject>(); }

    // Becomes null by itself when the page is destroyed.
    QPointer<InvoiceTemplateEditorPage> page;
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
};

} // namespace

class InvoiceTemplateEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void blankNameBlocksPreviewAndSave()
    {
        TemplateEditorRig s;
        s.open();
        QCOMPARE(s.page->nameField()->text(), QStringLiteral("Neue Vorlage"));
        QCOMPARE(s.page->descriptionField()->text(), QString());
        QCOMPARE(s.page->jrxmlEdit()->toPlainText(), starterInvoiceTemplate());
        QCOMPARE(s.page->accessibleName(), QStringLiteral("Vorlage anlegen"));
        s.typeName(QString());
        // Errors stay hidden until the first press.
        QVERIFY(s.page->nameField()->shownError().isEmpty());

        for (const QString control : {"template-preview", "template-save", "template-save-activate"}) {
            s.tap(control);
            QTRY_COMPARE(s.message(), QStringLiteral("Bitte gib einen Vorlagennamen ein."));
            QCOMPARE(s.page->nameField()->shownError(), QStringLiteral("Bitte gib einen Vorlagennamen ein."));
        }
        // Adds up previews and creations, so a total of 0 covers all three presses above.
        QCOMPARE(s.rig.count(POST, kPreview) + s.rig.count(POST, kTemplateEditorTemplates), 0);
        // The field's error goes as soon as a name is typed; the notice stays until closed.
        QTest::keyClicks(s.page->nameField()->lineEdit(), "A");
        QVERIFY(s.page->nameField()->shownError().isEmpty());
        s.tap("designer-message-close");
        QTRY_COMPARE(s.message(), QString());
        QVERIFY(!s.closed());
    }

    void jrxmlChecksFollowTheText()
    {
        TemplateEditorRig s;
        s.open();
        QPlainTextEdit *edit = s.page->jrxmlEdit();
        QCOMPARE(s.page->jrxmlSizeLabel()->text(), jrxmlSizeText(utf8ByteCount(starterInvoiceTemplate())));
        edit->setFocus();
        // Puts the cursor at the very start, so the DOCTYPE lands in front of the template's own
        // text.
        QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(edit, "<!DOCTYPE x>");
        // The text is already forbidden, but as with the name no error shows before the first
        // press.
        QVERIFY(s.page->jrxmlErrorLabel()->text().isEmpty());
        const QString before = s.page->jrxmlSizeLabel()->text();
        // The character is an ä, which takes two bytes in UTF-8. 400 of them add 800 bytes, and
        // the size label must follow.
        edit->insertPlainText(QString(400, QChar(0xE4)));
        QVERIFY(s.page->jrxmlSizeLabel()->text() != before);

        s.tap("template-save");
        const QString doctype = QStringLiteral(
            "DOCTYPE und ENTITY sind nicht erlaubt, damit XML-Bombs und externe Entitäten blockiert werden.");
        QTRY_COMPARE(s.message(), doctype);
        QCOMPARE(s.page->jrxmlErrorLabel()->text(), doctype);
        // From now on the field's error follows each keystroke.
        edit->selectAll();
        // This text gets past the DOCTYPE check and fails the next one, which asks for a
        // jasperReport document.
        QTest::keyClicks(edit, "<report/>");
        QCOMPARE(s.page->jrxmlErrorLabel()->text(),
                 QStringLiteral("Die Vorlage muss ein jasperReport-Dokument sein."));
        QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
        // The field now holds "<jasperReport><report/>", which is not well-formed XML, and still
        // shows no error. The check looks for the document kind and leaves unclosed tags alone.
        QTest::keyClicks(edit, "<jasperReport>");
        QVERIFY(s.page->jrxmlErrorLabel()->text().isEmpty());
        QCOMPARE(s.rig.count(POST, kTemplateEditorTemplates), 0);
    }

    void previewRendersThePdf()
    {
        TemplateEditorRig s;
        s.rig.service.on(POST, kPreview,
                         StandInService::json(QJsonObject{{"pdfDataUrl", dataUrl(renderedPdf())},
                                                          {"displayName", "Vorschau Herbst"}}));
        // The designer listed three already: saving a new one is refused, a preview is not.
        s.open(std::nullopt, 3);
        // The limit is enforced in the editor itself: the refusal appears without any request to
        // the service.
        s.tap("template-save");
        QTRY_COMPARE(s.message(),
                     QStringLiteral("Es sind bereits drei eigene Vorlagen gespeichert. Lösche eine "
                                    "Vorlage oder bearbeite eine bestehende."));
        QCOMPARE(s.rig.count(POST, kTemplateEditorTemplates), 0);

        // Blank space around the template must not be sent. The request below is compared with the
        // trimmed starter text.
        s.page->jrxmlEdit()->setPlainText(QStringLiteral("  \n") + starterInvoiceTemplate() +
                                          QStringLiteral("\n "));
        s.tap("template-preview");
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<DocumentPreviewPage *>(s.navigator->currentPage()),
                                 kSlowWaitMs);
        auto *preview = qobject_cast<DocumentPreviewPage *>(s.navigator->currentPage());
        QCOMPARE(preview->title(), QStringLiteral("Vorschau Herbst"));
        // The document loads in the background, and its page count means nothing until the status
        // is Ready.
        QVERIFY(QTest::qWaitFor(
            [preview] { return preview->document()->status() == QPdfDocument::Status::Ready; }, kSlowWaitMs));
        QCOMPARE(preview->document()->pageCount(), 1);
        // value(0) yields an empty request when none arrived, so a missing preview request fails
        // the comparisons instead of crashing the test.
        const QJsonObject body = s.rig.service.requests(POST, kPreview).value(0).json().toObject();
        QCOMPARE(body.value("companyId").toInteger(), 4);
        QCOMPARE(body.value("jrxmlContent").toString(), starterInvoiceTemplate().trimmed());
        // The editor counts as previewing for as long as the preview page is open, not just until
        // the PDF has arrived.
        QVERIFY(s.page->isPreviewing());
        QVERIFY(!s.buttonsEnabled());
        // Gives the page time to be drawn before the picture is taken.
        QTest::qWait(300);
        saveScreenshot(s.window.get(), QStringLiteral("template-editor-preview"));

        // Closing the preview gives the buttons back; nothing was saved.
        QTest::mouseClick(preview->findChild<QWidget *>("page-back"), Qt::LeftButton);
        // QCOMPARE needs both sides to have the same type, hence the cast from the QPointer to a
        // plain widget pointer.
        QTRY_COMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
        QTRY_VERIFY(s.buttonsEnabled());
        QVERIFY(!s.page->isPreviewing());
        QCOMPARE(s.rig.count(POST, kTemplateEditorTemplates), 0);
        QVERIFY(!s.closed());
    }

    void previewFailures_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The first two rows are answers with status 200 whose content is unusable, so the editor
        // supplies the sentence itself. In the last row the service's own message has to be shown
        // word for word.
        QTest::newRow("no PDF") << json(R"({"displayName":"x"})") << 200
                                << "Die Backend-Vorschau hat kein PDF geliefert.";
        QTest::newRow("not a PDF data URL") << json(R"({"pdfDataUrl":"data:text/html;base64,PGI+"})") << 200
                                            << "Backend hat keine gültige PDF-Vorschau geliefert.";
        QTest::newRow("service refuses")
            << json(R"({"message":"Feld $P{x} ist unbekannt."})") << 400 << "Feld $P{x} ist unbekannt.";
    }

    void previewFailures()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(int, status);
        QFETCH(QString, message);
        TemplateEditorRig s;
        s.rig.service.on(POST, kPreview,
                         status == 200 ? StandInService::json(answer)
                                       : StandInService::error(status, answer));
        s.open();
        s.tap("template-preview");
        QTRY_COMPARE(s.message(), message);
        // A failed preview has to release the buttons and leave the editor on top, so the user can
        // correct the template and try again.
        QVERIFY(s.buttonsEnabled());
        QCOMPARE(s.navigator->currentPage(), static_cast<QWidget *>(s.page));
    }

    // A save with activation whose activation fails keeps the created template: the next
    // press updates it instead of creating a second one.
    void createThenSaveUpdatesTheSameTemplate()
    {
        TemplateEditorRig s;
        // Echoes what was sent and adds the id 9, as a service would after storing it.
        s.rig.service.on(POST, kTemplateEditorTemplates, [](const StandInService::Request &request) {
            QJsonObject saved = request.json().toObject();
            saved.insert("id", 9);
            return StandInService::json(saved, 201);
        });
        s.rig.service.on(PUT, kTemplateEditorTemplates + "/9", [](const StandInService::Request &request) {
            QJsonObject saved = request.json().toObject();
            saved.insert("id", 9);
            return StandInService::json(saved);
        });
        // The first activation fails and the second succeeds, so the two presses below take
        // different paths through the same code.
        s.rig.service.onSequence(
            POST, kTemplateEditorSelection,
            {StandInService::error(502, QJsonObject{{"message", "Gateway weg."}}), StandInService::empty()});
        s.open();
        s.typeName("Herbst");
        // A description of nothing but spaces has to be sent as null, which is checked below.
        s.page->descriptionField()->textEdit()->setPlainText(QStringLiteral("   "));
        s.tap("template-save-activate");
        QTRY_COMPARE(s.message(),
                     QStringLiteral("Die Vorlage wurde gespeichert, konnte aber nicht aktiviert werden: "
                                    "Gateway weg."));
        QVERIFY(!s.closed());
        // The create succeeded although the activation didn't, so the page has switched from
        // creating to editing template 9. The next press depends on that.
        QVERIFY(s.page->isEditing());
        QCOMPARE(s.page->templateId(), 9);
        QCOMPARE(s.page->accessibleName(), QStringLiteral("Vorlage bearbeiten"));
        QVERIFY(s.buttonsEnabled());
        const QJsonObject created =
            s.rig.service.requests(POST, kTemplateEditorTemplates).value(0).json().toObject();
        QCOMPARE(created.value("companyId").toInteger(), 4);
        QCOMPARE(created.value("name").toString(), QStringLiteral("Herbst"));
        // isNull() is false for a key that is absent, so the description has to be present with
        // the value null.
        QVERIFY(created.value("description").isNull());
        QCOMPARE(created.value("jrxmlContent").toString(), starterInvoiceTemplate().trimmed());

        s.tap("template-save-activate");
        QTRY_VERIFY(s.closed());
        // After both presses there is still only one creation. The second press went to the update
        // address of template 9.
        QCOMPARE(s.rig.count(POST, kTemplateEditorTemplates), 1);
        QCOMPARE(s.rig.count(PUT, kTemplateEditorTemplates + "/9"), 1);
        // Index 1 is the repeated activation. It carries the id learned from the first press, and
        // the built-in template is explicitly null.
        QCOMPARE(s.rig.service.requests(POST, kTemplateEditorSelection).value(1).json().toObject(),
                 json(R"({"companyId":4,"mode":"CUSTOM","builtInTemplate":null,"customTemplateId":9})"));
        const QJsonObject result = s.result();
        QCOMPARE(result.value("id").toInteger(), 9);
        // This flag tells whoever opened the editor that the template is already active.
        QCOMPARE(result.value("_activatedAfterSave").toBool(), true);
    }

    void emptyCreateAnswer_data()
    {
        QTest::addColumn<bool>("activate");
        QTest::newRow("save") << false;
        QTest::newRow("save and activate") << true;
    }

    void emptyCreateAnswer()
    {
        QFETCH(bool, activate);
        TemplateEditorRig s;
        // Status 200 with no body: the save counts as successful, but no id comes back.
        s.rig.service.on(POST, kTemplateEditorTemplates, StandInService::empty(200));
        s.open();
        s.tap(activate ? "template-save-activate" : "template-save");
        // Activation needs the id, so the editor stops before sending a selection and stays open
        // with an explanation.
        if (activate) {
            QTRY_COMPARE(s.message(),
                         QStringLiteral("Die Vorlage wurde gespeichert, konnte aber nicht aktiviert "
                                        "werden, weil keine ID zurückkam."));
            QVERIFY(!s.closed());
            QCOMPARE(s.rig.count(POST, kTemplateEditorSelection), 0);
            QVERIFY(s.buttonsEnabled());
            return;
        }
        QTRY_VERIFY(s.closed());
        const QJsonObject result = s.result();
        // With nothing echoed by the service, the result is built from the editor's own input.
        // toInteger() gives 0 for a missing id as well as for a zero.
        QCOMPARE(result.value("id").toInteger(), 0);
        QCOMPARE(result.value("name").toString(), QStringLiteral("Neue Vorlage"));
        QCOMPARE(result.value("description").toString(), QString());
        QCOMPARE(result.value("jrxmlContent").toString(), starterInvoiceTemplate().trimmed());
        // The default of true makes a missing flag fail here, so the result has to state false
        // explicitly.
        QCOMPARE(result.value("_activatedAfterSave").toBool(true), false);
    }

    void editingSendsAnUpdate()
    {
        TemplateEditorRig s;
        // Only the update of template 5 is given an answer, and the count of creations below must
        // stay at 0.
        s.rig.service.on(PUT, kTemplateEditorTemplates + "/5",
                         StandInService::json(json(R"({"id":5,"name":"Alt 2"})")));
        // Editing is not limited, even with three templates.
        s.open(
            json(
                R"({"id":5,"name":"Alt","description":"Intern","jrxmlContent":"<jasperReport>x</jasperReport>"})"),
            3);
        QVERIFY(s.page->isEditing());
        s.typeName("Alt 2");
        s.tap("template-save");
        QTRY_VERIFY(s.closed());
        QCOMPARE(s.rig.count(POST, kTemplateEditorTemplates), 0);
        // Comparing whole objects also catches extra keys: the id belongs in the path and must not
        // appear in the body. The untouched description and template text are sent along with the
        // new name.
        QCOMPARE(s.rig.service.requests(PUT, kTemplateEditorTemplates + "/5").value(0).json().toObject(),
                 json(R"({"companyId":4,"name":"Alt 2","description":"Intern",)"
                      R"("jrxmlContent":"<jasperReport>x</jasperReport>"})"));
        QCOMPARE(s.result().value("name").toString(), QStringLiteral("Alt 2"));
    }

    // The connection breaks without an answer, so only the presence of a message is checked, not
    // its wording. The page has to stay in create mode with the typed name, because nothing is
    // known to have been stored.
    void failedSaveKeepsTheInput()
    {
        TemplateEditorRig s;
        s.rig.service.on(POST, kTemplateEditorTemplates, StandInService::dropped());
        s.open();
        s.typeName("Sommer");
        s.tap("template-save");
        QTRY_VERIFY(!s.message().isEmpty());
        QVERIFY(!s.closed());
        QCOMPARE(s.page->nameField()->text(), QStringLiteral("Sommer"));
        QVERIFY(!s.page->isEditing());
        QVERIFY(s.buttonsEnabled());
    }

    void typingInALargeTemplateStaysFast()
    {
        TemplateEditorRig s;
        s.open();
        // 512,000 bytes: the starter template padded with a comment.
        const QString starter = starterInvoiceTemplate();
        const QString head = QStringLiteral("<!-- ");
        const QString tail = QStringLiteral(" -->\n");
        QString filler;
        // The filler is plain ASCII, so its length in characters equals its length in bytes, and
        // the limit minus the other parts is the number of characters to fill.
        const int fillerLength = int(kMaxJrxmlBytes - utf8ByteCount(starter + head + tail));
        // Each piece, such as "Zeile 000011 ", has 13 characters, and every twelfth ends with a
        // line break. Lines are thus 12 x 13 = 156 characters long, which spares the editor a
        // single huge line.
        for (int line = 0; filler.size() < fillerLength; ++line)
            filler += QStringLiteral("Zeile %1 ").arg(line, 6, 10, QLatin1Char('0')) +
                      (line % 12 == 11 ? QStringLiteral("\n") : QString());
        // The loop adds whole pieces and can overshoot by up to 13 characters. Cutting them off
        // makes the total hit the limit exactly.
        filler.truncate(fillerLength);
        const QString text = head + filler + tail + starter;
        QCOMPARE(utf8ByteCount(text), kMaxJrxmlBytes);
        QPlainTextEdit *edit = s.page->jrxmlEdit();
        edit->setPlainText(text);
        // The press turns on the live error check, so the keystrokes timed below include the cost
        // of checking the whole text.
        s.tap("template-save");
        QTRY_VERIFY(!s.page->isSaving());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::qWait(50);

        // The slowest of five keystrokes counts, since an average would hide a single stall.
        // Processing the events inside the timed part includes the work a keystroke leaves in the
        // queue.
        qint64 longest = 0;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(edit, Qt::Key_A);
            QCoreApplication::processEvents();
            longest = std::max(longest, timer.elapsed());
        }
        qInfo("typing into 512,000 bytes: longest keystroke %lld ms", longest);
        // The text was exactly at the limit, which is still allowed. Five typed letters bring it
        // to 512,005 bytes, and the error appears.
        QCOMPARE(s.page->jrxmlErrorLabel()->text(),
                 QStringLiteral("Die XML-Vorlage ist zu groß. Maximal 500 KB sind erlaubt."));
        QCOMPARE(s.page->jrxmlSizeLabel()->text(), jrxmlSizeText(kMaxJrxmlBytes + 5));
        // The suite runs side by side under sanitizers: by default only a blocked editor
        // fails; a quiet run with TORVANA_STRICT_FRAMES holds one frame.
        QVERIFY2(longest <= (strictFrames() ? 16 : frameLimitMs()), qPrintable(QString::number(longest)));
    }

    void screenshots()
    {
        // A wide window and a narrow, phone-sized one, each with a fresh rig. The width goes into
        // the file name, giving template-editor-1280 and template-editor-390.
        for (const QSize size : {QSize(1280, 900), QSize(390, 844)}) {
            TemplateEditorRig s;
            s.open(std::nullopt, 1, size);
            // Saving with a blank name brings up the notice and the field error, so the pictures
            // show the layout with both.
            s.typeName(QString());
            s.tap("template-save");
            QTRY_VERIFY(!s.message().isEmpty());
            QTest::qWait(150);
            saveScreenshot(s.window.get(), QStringLiteral("template-editor-%1").arg(size.width()));
        }
    }
};

QTEST_MAIN(InvoiceTemplateEditorTest)
#include "tst_invoice_template_editor.moc"
