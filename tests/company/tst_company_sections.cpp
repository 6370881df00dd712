/*
 * Tests the sections of the company editor other than the logo's preparation: the completeness
 * count, the city filled in from the postal code, and the template previews with their fallback to
 * a sketch. SectionsRig opens the editor without a stored company, and the tests type into its
 * fields as a user would. Answers for the previews are handed to the rig's constructor, because
 * they must be registered before the page asks for them. Helper functions that decode data URLs
 * and label templates are checked directly.
 */
#include "company/company_editor_page.h"
#include "company/company_editor_sections.h"
#include "company/company_form_controls.h"
#include "core/app_controller.h"
#include "kit/snack_messenger.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kPreviewPath = QStringLiteral("/api/invoice-template-previews");

QString sectionsPreviewDataUrl()
{
    // The content does not matter; the preview merely has to be a PNG that can be decoded.
    QImage page(60, 85, QImage::Format_RGB32);
    page.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

struct SectionsRig : ShellWindowRig
{
    // With no answer given, the preview path stays unregistered; the tests that do so look at form
    // fields and do not depend on previews.
    explicit SectionsRig(std::optional<StandInService::Answer> previews)
    {
        applyTestLook();
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        if (previews)
            rig.service.on(QStringLiteral("GET"), kPreviewPath, *previews);
        rig.serveCompanies({});
        rig.signIn();
        showPage(new QWidget(), QSize(1100, 900));
        page = new CompanyEditorPage(*rig.controller, std::nullopt, CompanyEditorSection::identity, false);
        // Parameters live in the coroutine's own frame and so outlast this local lambda, which
        // captures would not.
        auto run = [](Navigator *on, QWidget *pushed) -> QCoro::Task<void> { co_await on->push(pushed); };
        run(navigator, page);
        QTRY_VERIFY(page->isVisible());
    }

    void type(const QString &key, const QString &text) const
    {
        // Key events reach the field as user input, which setText() would not imitate. They insert
        // at the cursor and do not replace existing text, so a field that is filled again has to
        // be cleared first.
        QLineEdit *line = page->field(key)->lineEdit();
        line->setFocus();
        QTest::keyClicks(line, text);
    }

    CompanyCompletenessCard *completeness() const
    {
        return key<CompanyCompletenessCard>("company-editor-completeness");
    }

    QPointer<CompanyEditorPage> page;
};

} // namespace

class CompanySectionsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { DisplaySettings::instance().setReduceMotion(true); }

    void aNameAloneCompletesThreeOfSeven()
    {
        SectionsRig s(std::nullopt);
        s.type("name", "Holz e.U.");
        // Four items are still open, as the text below lists them: address, contact, bank details
        // and logo. 7 - 4 = 3.
        QCOMPARE(s.completeness()->countText(), QStringLiteral("3 von 7 erledigt"));
        QCOMPARE(
            s.completeness()->openText(),
            QStringLiteral("Offen: Anschrift im Abschnitt Adresse, E-Mail, Telefon oder Website im Abschnitt "
                           "Kontakt, Bankdaten im Abschnitt Bank, Logo im Abschnitt Branding"));
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("company-completeness"));

        s.type("addressLine", "Hauptplatz 1");
        s.type("postalCode", "1010");
        // The city was not typed, yet the address is complete, because the known code 1010
        // supplied it. Address and e-mail together raise the count from 3 to 5.
        QCOMPARE(s.page->field("city")->text(), QStringLiteral("Wien"));
        s.type("email", "office@holz.at");
        QCOMPARE(s.completeness()->countText(), QStringLiteral("5 von 7 erledigt"));
    }

    void thePostalCodeFillsTheCity()
    {
        SectionsRig s(std::nullopt);
        // A known code replaces even a city that was typed by hand.
        s.type("city", "Irgendwo");
        s.type("postalCode", "1010");
        QCOMPARE(s.page->field("city")->text(), QStringLiteral("Wien"));
        // A code not in the table leaves the city alone.
        s.page->field("postalCode")->lineEdit()->clear();
        // Typed after clearing, since the characters would otherwise be added to "1010".
        s.type("postalCode", "0999");
        QCOMPARE(s.page->field("city")->text(), QStringLiteral("Wien"));
    }

    void templatePreviewsComeFromTheService()
    {
        // One usable entry, one whose image is not valid base64, and one that is not an object.
        // The bad entries must be dropped without spoiling the good one, which leaves a count of
        // 1.
        const QJsonArray previews{
            QJsonObject{{"template", "MINIMAL_MODERN"}, {"imageDataUrl", sectionsPreviewDataUrl()}},
            QJsonObject{{"template", "OTHER"}, {"imageDataUrl", "%%%"}}, QJsonValue(3)};
        SectionsRig s(StandInService::json(previews));
        auto *card = s.key<CompanyTemplateChoiceCard>("company-template-MINIMAL_MODERN");
        QVERIFY(card);
        // The previews arrive after the page is shown, so the image is awaited; once it is there,
        // the sketch must be gone.
        QTRY_VERIFY(card->showsPreviewImage());
        QVERIFY(!card->showsSketch());
        // The editor was given no company, so this template is the preselected one.
        QVERIFY(card->isChecked());
        QCOMPARE(s.page->templatePreviews().size(), 1);
        QVERIFY(s.rig.service.requests(QStringLiteral("GET"), kPreviewPath).first().query.isEmpty());
    }

    void aFailedPreviewIsSilent()
    {
        SectionsRig s(StandInService::json(json(R"({"message":"kaputt"})"), 500));
        auto *card = s.key<CompanyTemplateChoiceCard>("company-template-MINIMAL_MODERN");
        // The checks below would also hold before the answer came, so the end of loading is
        // awaited first.
        QTRY_VERIFY(!s.page->previewsLoading());
        QVERIFY(card->showsSketch());
        // Notices last a minute in this rig, so one raised by the failure would still be current
        // here.
        QVERIFY(!SnackMessenger::of(s.window.get())->current());
    }

    void readsDataUrls()
    {
        QCOMPARE(decodeImageDataUrl(QStringLiteral(" data:image/png;base64,QUJD ")), QByteArray("ABC"));
        // Bare base64 is accepted here, unlike in decodeLogoDataUrl(), which insists on the
        // prefix.
        QCOMPARE(decodeImageDataUrl(QStringLiteral("QUJD")), QByteArray("ABC"));
        QVERIFY(!decodeImageDataUrl(QStringLiteral("")));
        QVERIFY(!decodeImageDataUrl(QStringLiteral("a,b%c")));
        QCOMPARE(companyInvoiceTemplateLabel(QStringLiteral("MINIMAL_MODERN")),
                 QStringLiteral("Minimal Modern"));
        // An unknown template is shown under its own key.
        QCOMPARE(companyInvoiceTemplateLabel(QStringLiteral("X")), QStringLiteral("X"));
        QCOMPARE(companyInvoiceTemplateLabel(QString()), QStringLiteral("Minimal Modern"));
    }
};

QTEST_MAIN(CompanySectionsTest)
#include "tst_company_sections.moc"
