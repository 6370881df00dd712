/*
 * Tests the way of a company logo from a chosen file to the saved company: the picture is
 * measured, turned into variants for a frame of 890 x 221 pixels, confirmed in a dialog and kept
 * as a data URL. Some tests call the preparation functions directly, others drive the editor
 * through LogoEditorRig, whose offer() plants a file and presses the pick button. Preparation runs
 * beside the GUI thread, so tests wait for the dialog or a notice, and for isPreparingLogo() to
 * turn false before reading what the editor took over. File chooser, notice duration and reduced
 * motion outlive a test and are set around each one.
 */
#include "company/company_editor_page.h"
#include "company/company_form_controls.h"
#include "company/company_logo.h"
#include "company/company_logo_picker.h"
#include "core/app_controller.h"
#include "core/failure_text.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/frame_probe.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace torvana;
using namespace torvana::test;

namespace {

// Decoding and scaling a large picture under the sanitizers takes seconds on a busy machine.
constexpr int kLogoPreparationWaitMs = 30000;

// A picture of that size: a blue field with a white bar, encoded in the format.
QByteArray logoTestImage(int width, int height, const char *format = "png")
{
    // This format has no alpha channel, so the source is opaque everywhere. Transparent pixels in
    // a prepared variant can therefore only be margins added by the preparation.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x14, 0x63, 0xFF));
    QPainter painter(&image);
    // At 300 x 80 the bar starts at (75, 26) and measures 150 x 26. The lower bound of one keeps a
    // bar in pictures less than three pixels high, where the division gives 0.
    painter.fillRect(QRect(width / 4, height / 3, width / 2, std::max(1, height / 3)), Qt::white);
    // Drawing has to be finished before the writer below reads the pixels.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // For a format that no installed plugin can write, the bytes stay empty; webpIsRead() turns
    // that case into a readable message.
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// A JPEG stored `width` × `height` whose orientation tag (6) turns it a quarter clockwise,
// so that it is shown `height` × `width`.
QByteArray logoTestJpegTurnedUpright(int width, int height)
{
    const QByteArray jpeg = logoTestImage(width, height, "jpeg");
    // An APP1 segment with one IFD entry: orientation (0x0112), a SHORT, the value 6.
    const QByteArray exif("Exif\0\0"
                          "MM\0\x2a\0\0\0\x08"
                          "\0\x01"
                          "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
                          "\0\0\0\0",
                          32);
    // The literals carry explicit lengths because the EXIF block contains zero bytes, at which a
    // plain C string would end. Its 32 bytes are 6 of identifier, 8 of header, 2 of entry count,
    // 12 of entry and 4 that end the list.
    QByteArray segment("\xff\xe1", 2);
    // The length field counts its own two bytes but not the marker: 32 + 2 = 34, written high byte
    // first as 0x00 0x22.
    segment.append(char((exif.size() + 2) >> 8));
    segment.append(char((exif.size() + 2) & 0xff));
    segment.append(exif);
    // The first two bytes of a JPEG are its start marker. The segment goes directly behind them,
    // ahead of the segments the encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The picture padded with bytes after its end, which decoders ignore, to an exact size.
QByteArray logoTestImageOfSize(qint64 size, const char *format = "png")
{
    // The encoded picture must be smaller than the requested size, because the padding is the
    // difference between the two. The sizes used here start at one mebibyte.
    QByteArray bytes = logoTestImage(400, 400, format);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// The process's peak resident memory so far (VmHWM), in KiB; 0 where the system has no such figure.
qint64 logoTestPeakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmHWM:   51200 kB" loses its six-character name, is trimmed and then split
    // at the space, which leaves 51200.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QImage logoPixels(const PreparedLogo &logo)
{
    // The format is fixed to PNG, so a variant encoded as anything else gives a null image and
    // fails the size checks of the callers.
    return QImage::fromData(logo.bytes, "PNG");
}

// An editor for one stored company without a logo, opened at its branding section above an empty
// root page. The tests for cancelled and refused files rely on this start: an empty logoDataUrl
// and no unsaved changes.
struct LogoEditorRig : ShellWindowRig
{
    // The company is served before signing in, and the page is created after both, so it gets a
    // signed-in controller. When the last wait fails, the macro only leaves the constructor; the
    // failure is recorded and the test body still runs.
    LogoEditorRig()
    {
        applyTestLook();
        // One minute keeps a notice current while a test waits for slow preparation, so
        // snackText() can still read it. cleanup() puts 4000 ms back.
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
        rig.serveCompanies(QJsonArray{company()});
        rig.signIn();
        showPage(new QWidget(), QSize(1100, 860));
        page = new CompanyEditorPage(*rig.controller, company(), CompanyEditorSection::branding, false);
        // The navigator and page are parameters, not captures: a coroutine copies its parameters
        // into its own frame, while captures would live in this local lambda, which is gone once
        // the constructor returns. The task is not awaited; the visibility check below waits for
        // its effect.
        auto run = [](Navigator *on, QWidget *pushed) -> QCoro::Task<void> { co_await on->push(pushed); };
        run(navigator, page);
        QTRY_VERIFY(page->isVisible());
    }

    static QJsonObject company()
    {
        return json(R"({"id":4,"name":"Tischlerei Holz","version":3,"invoiceTemplate":"MINIMAL_MODERN"})");
    }

    // Hands the file to the next "Logo auswählen".
    void offer(const QString &fileName, const QByteArray &bytes)
    {
        // The chooser has to be installed before the click that asks for a file. The coroutine has
        // no co_await, so it reads its captured name and bytes at once, while the lambda still
        // exists. It stays installed until the next offer() or cleanup().
        setLogoFileChooser([fileName, bytes](QWidget *) -> QCoro::Task<std::optional<LogoFile>> {
            co_return LogoFile{fileName, bytes};
        });
        tap("company-logo-pick");
    }

    static void setLogoFileChooser(LogoFileChooser chooser)
    {
        setLogoFileChooserForTesting(std::move(chooser));
    }

    CompanyLogoConfirmDialog *dialog() const
    {
        // Hidden dialogs are skipped, so one that was answered but is still in the widget tree
        // does not count. A null result therefore means that no confirmation is on screen.
        for (auto *candidate : window->findChildren<CompanyLogoConfirmDialog *>()) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    QString snackText() const
    {
        // Without a current notice the text is empty, which lets tests use an empty result as
        // proof that nothing was reported.
        const std::optional<AppNotice> notice = SnackMessenger::of(window.get())->current();
        return notice ? notice->message : QString();
    }

    // Guarded pointer: it becomes null when the page is destroyed, for instance after the
    // navigator has removed it.
    QPointer<CompanyEditorPage> page;
};

} // namespace

// Each test that needs the editor builds its own rig, so companies, requests and edits do not
// carry over. What does carry over is process-wide: the display settings, the file chooser, the
// notice duration and the count of running preparations.
class CompanyLogoTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup()
    {
        // A preparation a test left running would otherwise end after the application.
        QTRY_COMPARE_WITH_TIMEOUT(logoPreparationsPending(), 0, 4 * kLogoPreparationWaitMs);
        // Removes the chooser planted by offer(), which would otherwise hand its file to a later
        // test.
        setLogoFileChooserForTesting({});
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(4000));
    }

    // The frame's proportion is 890 / 221, about 4.027. A picture of 900 x 224 has about 4.018 and
    // lies within the tolerance, while a square (1.0) and the banner (10.0) are far off. A height
    // of 0 gives no proportion at all and is answered with a crop.
    void cropIsSuggestedByShape_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("crop");
        QTest::newRow("square") << 500 << 500 << true;
        QTest::newRow("900 x 224, 0.2 % off") << 900 << 224 << false;
        QTest::newRow("the frame itself") << 890 << 221 << false;
        QTest::newRow("wide banner") << 2000 << 200 << true;
        QTest::newRow("no height") << 10 << 0 << true;
    }

    void cropIsSuggestedByShape()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, crop);
        QCOMPARE(logoNeedsCrop(width, height), crop);
    }

    // Checks the two ways to fill the frame. Containing scales by the smaller of the two factors
    // and may leave margins; covering scales by the larger one and cuts off what sticks out.
    void variantsFitTheFrame()
    {
        // The frame's own size gives the same picture twice.
        const LogoChoices exact = prepareLogoChoices(logoTestImage(890, 221));
        QCOMPARE(exact.info.width, 890);
        // Both factors are 1 for a picture of the frame's size, so containing and covering must
        // agree to the byte.
        QCOMPARE(exact.optimised.bytes, exact.cropped.bytes);
        QCOMPARE(exact.optimised.label, QStringLiteral("Optimiert"));
        QCOMPARE(exact.cropped.label, QStringLiteral("Zugeschnitten"));
        QVERIFY(exact.cropped.dataUrl.startsWith(QStringLiteral("data:image/png;base64,")));

        // A tall logo: contained, it leaves transparent margins left and right; covering,
        // it fills the frame.
        const LogoChoices tall = prepareLogoChoices(logoTestImage(100, 1000));
        const QImage contained = logoPixels(tall.optimised);
        QCOMPARE(contained.size(), QSize(890, 221));
        // The contained logo covers roughly columns 434 to 456. Columns 5 and 884 mirror each
        // other near the edges and must be transparent; column 445 is in the middle of the logo.
        // Row 110 is the middle row.
        QCOMPARE(qAlpha(contained.pixel(5, 110)), 0);
        QCOMPARE(qAlpha(contained.pixel(884, 110)), 0);
        QCOMPARE(qAlpha(contained.pixel(445, 110)), 255);
        const QImage covering = logoPixels(tall.cropped);
        // Opposite corners suffice here: a margin on any side would leave at least one of them
        // transparent.
        QCOMPARE(qAlpha(covering.pixel(0, 0)), 255);
        QCOMPARE(qAlpha(covering.pixel(889, 220)), 255);

        // Contained, the height decides: 221 / 1000 = 0.221, so the width is 100 x 0.221 = 22.1
        // and the left edge (890 - 22.1) / 2 = 433.95.
        const QRectF rect = logoDestinationRect(100, 1000, false);
        QCOMPARE(rect, QRectF(433.95, 0, 22.1, 221));
    }

    // The limit is inclusive: 1024 x 1024 = 1048576 bytes still pass, and one byte more drops the
    // original from the choices.
    void theOriginalIsOfferedUpToOneMebibyte_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("offered");
        QTest::newRow("1048576 bytes") << qint64(1048576) << true;
        QTest::newRow("1048577 bytes") << qint64(1048577) << false;
    }

    void theOriginalIsOfferedUpToOneMebibyte()
    {
        QFETCH(qint64, size);
        QFETCH(bool, offered);
        // The padding changes the file size but not the picture, so the two rows differ in nothing
        // but the limit under test.
        const QByteArray bytes = logoTestImageOfSize(size, "jpeg");
        const LogoChoices choices = prepareLogoChoices(bytes);
        QCOMPARE(choices.original.has_value(), offered);
        if (offered) {
            QCOMPARE(choices.original->label, QStringLiteral("Original"));
            // The size includes the padding, which shows that the original is handed on as the
            // whole file and not encoded again.
            QCOMPARE(choices.original->bytes.size(), size);
            QVERIFY(choices.original->dataUrl.startsWith(QStringLiteral("data:image/jpeg;base64,")));
        }
    }

    void mediaTypeAndStoredLogo()
    {
        // The original's media type is that of the picture, whatever the file is called.
        QVERIFY(prepareLogoChoices(logoTestImage(300, 80, "jpeg"))
                    .original->dataUrl.startsWith(QStringLiteral("data:image/jpeg;base64,")));
        QVERIFY(prepareLogoChoices(logoTestImage(300, 80, "png"))
                    .original->dataUrl.startsWith(QStringLiteral("data:image/png;base64,")));
        QVERIFY(prepareLogoChoices(logoTestImage(300, 80, "webp"))
                    .original->dataUrl.startsWith(QStringLiteral("data:image/webp;base64,")));
        // "QUJD" is base64 for the three bytes "ABC". The checks after it show that the data URL
        // prefix is required here and that characters outside the base64 alphabet are refused.
        QCOMPARE(decodeLogoDataUrl(QStringLiteral("data:image/png;base64,QUJD")), QByteArray("ABC"));
        QVERIFY(!decodeLogoDataUrl(QStringLiteral("QUJD")));
        QVERIFY(!decodeLogoDataUrl(QStringLiteral("data:image/png;base64,%%%")));
        QVERIFY(!decodeLogoDataUrl(QStringLiteral("  ")));
    }

    // A stored logo is shown from a picture no larger than the frame is ever drawn.
    void aStoredLogoIsDecodedAtTheSizeItIsShown()
    {
        // The box of 1780 x 442 is the frame at double size. A 3000 x 3000 picture is limited by
        // the height, 442 / 3000, and comes out as 442 x 442.
        const QImage shown = decodeLogoForDisplay(logoTestImage(3000, 3000, "jpeg"), QSize(1780, 442));
        QCOMPARE(shown.size(), QSize(442, 442));
        // Bitmaps are refused for display too, although Qt can decode them; the format has to be
        // one the logo code accepts.
        QVERIFY(decodeLogoForDisplay(logoTestImage(300, 80, "bmp"), QSize(1780, 442)).isNull());

        CompanyLogoFrame frame;
        frame.setBytes(logoTestImage(4000, 1000, "png"));
        QVERIFY(frame.image().isNull()); // decoded beside the window, not while it waits
        QTRY_VERIFY_WITH_TIMEOUT(!frame.image().isNull(), kLogoPreparationWaitMs);
        // The scale is the smaller of 1780 / 4000 = 0.445 and 442 / 1000 = 0.442, so the width is
        // 4000 x 0.442 = 1768.
        QCOMPARE(frame.image().size(), QSize(1768, 442));
    }

    void webpIsRead()
    {
        const QByteArray webp = logoTestImage(300, 300, "webp");
        // Checked before decoding, so that a missing plugin is reported as such and not as a wrong
        // width.
        QVERIFY2(!webp.isEmpty(), "the image-format plugins are missing (scripts/setup)");
        QCOMPARE(decodeLogoImageInfo(webp).width, 300);
    }

    // Follows the whole path with a square logo: suggested crop, confirmation, picker and notice,
    // then the request that saves it. The data URL read from the dialog is the reference for both
    // later comparisons.
    void aSquareLogoIsCroppedInTheDialogAndSaved()
    {
        LogoEditorRig s;
        // The answer for saving is registered before anything is clicked and carries version 4,
        // one more than the stored company.
        s.rig.service.on(QStringLiteral("PUT"), QStringLiteral("/api/companies/4"),
                         StandInService::json(json(R"({"id":4,"name":"Tischlerei Holz","version":4})")));
        s.offer(QStringLiteral("logo.png"), logoTestImage(600, 600));
        QTRY_VERIFY_WITH_TIMEOUT(s.dialog(), kLogoPreparationWaitMs);
        CompanyLogoConfirmDialog *dialog = s.dialog();
        QVERIFY(dialog->cropping());
        QCOMPARE(dialog->findChild<QPushButton *>("company-logo-take")->text(),
                 QStringLiteral("Zuschneiden"));
        QVERIFY(dialog->findChild<TextLabel *>("company-logo-dialog-summary")
                    ->text()
                    .startsWith(QStringLiteral("Zugeschnitten für PDF-Logos: 890 x 221 px, ")));
        QCOMPARE(dialog->findChild<TextLabel *>("company-logo-dialog-original")->text(),
                 QStringLiteral("Original: 600 x 600 px"));
        // The 600 x 600 test picture is small enough for its original to be offered, so the button
        // exists and the note shown for a file over the limit does not.
        QVERIFY(dialog->findChild<QPushButton *>("company-logo-take-original"));
        QVERIFY(!dialog->findChild<QWidget *>("company-logo-dialog-note"));
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("company-logo-dialog"));
        // Copied before the click, because the dialog must not be touched once it has been
        // answered.
        const QString cropped = dialog->current().dataUrl;
        QTest::mouseClick(dialog->findChild<QPushButton *>("company-logo-take"), Qt::LeftButton);

        // The editor counts as preparing until the answer from the dialog has been taken over, so
        // its values are read after this wait.
        QTRY_VERIFY_WITH_TIMEOUT(!s.page->isPreparingLogo(), kLogoPreparationWaitMs);
        QVERIFY(!s.dialog());
        QCOMPARE(s.page->currentValues().logoDataUrl, cropped);
        QVERIFY(s.key<CompanyLogoPicker>("company-logo-picker")->showsLogo());
        QVERIFY(s.key<CompanyLogoPicker>("company-logo-picker")
                    ->noteText()
                    .startsWith(QStringLiteral("Gespeichert: ")));
        QVERIFY(s.snackText().startsWith(QStringLiteral("Logo wurde vorbereitet (")));
        QVERIFY(s.page->hasUnsavedChanges());
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("company-logo-picked"));
        // "Entfernen" is drawn in red, over the application's style for text buttons.
        const QImage remove = s.key<QPushButton>("company-logo-remove")->grab().toImage();
        int redPixels = 0;
        for (int y = 0; y < remove.height(); ++y)
            for (int x = 0; x < remove.width(); ++x) {
                // Counts pixels with strong red and little green and blue. A white background
                // fails on green and blue, black text on red, and pale edge pixels of the letters
                // drop out as well, hence a modest minimum of 40.
                const QColor pixel = remove.pixelColor(x, y);
                redPixels += pixel.red() > 150 && pixel.green() < 110 && pixel.blue() < 120;
            }
        QVERIFY2(redPixels > 40, qPrintable(QString::number(redPixels)));

        s.tap("company-editor-save");
        // The save is sent asynchronously, so the request is awaited before its body is read. A
        // count of exactly one also rules out a request sent twice by this point.
        QTRY_COMPARE(s.rig.service.requests(QStringLiteral("PUT"), QStringLiteral("/api/companies/4")).size(),
                     1);
        const QJsonObject body =
            s.rig.service.requests(QStringLiteral("PUT"), QStringLiteral("/api/companies/4"))
                .first()
                .json()
                .toObject();
        QCOMPARE(body.value("logoDataUrl").toString(), cropped);
    }

    // Leaves the dialog in two ways, by reject() and by its cancel button. Both must end the
    // preparation and leave the company without a logo.
    void aWideLogoStartsUncroppedAndCancelKeepsTheOldOne()
    {
        LogoEditorRig s;
        // One byte over the limit for originals: the file is still accepted and prepared, but the
        // dialog shows a note in place of the button for the original.
        s.offer(QStringLiteral("logo.png"), logoTestImageOfSize(1048577));
        QTRY_VERIFY_WITH_TIMEOUT(s.dialog(), kLogoPreparationWaitMs);
        QVERIFY(s.dialog()->findChild<QWidget *>("company-logo-dialog-note"));
        QVERIFY(!s.dialog()->findChild<QPushButton *>("company-logo-take-original"));
        s.dialog()->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!s.page->isPreparingLogo(), kLogoPreparationWaitMs);
        QVERIFY(s.page->currentValues().logoDataUrl.isEmpty());

        s.offer(QStringLiteral("banner.png"), logoTestImage(900, 224));
        QTRY_VERIFY_WITH_TIMEOUT(s.dialog(), kLogoPreparationWaitMs);
        // 900 x 224 is close enough to the frame's proportion that no crop is suggested, which
        // also changes the label of the accepting button.
        QVERIFY(!s.dialog()->cropping());
        QCOMPARE(s.dialog()->findChild<QPushButton *>("company-logo-take")->text(),
                 QStringLiteral("Übernehmen"));
        QTest::mouseClick(s.dialog()->findChild<QPushButton *>("company-logo-cancel"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!s.page->isPreparingLogo(), kLogoPreparationWaitMs);
        QVERIFY(s.page->currentValues().logoDataUrl.isEmpty());
        QVERIFY(!s.page->hasUnsavedChanges());
    }

    void aJpegOriginalKeepsItsType()
    {
        LogoEditorRig s;
        const QByteArray jpeg = logoTestImage(640, 160, "jpeg");
        s.offer(QStringLiteral("Logo.jpeg"), jpeg);
        QTRY_VERIFY_WITH_TIMEOUT(s.dialog(), kLogoPreparationWaitMs);
        QTest::mouseClick(s.dialog()->findChild<QPushButton *>("company-logo-take-original"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!s.page->isPreparingLogo(), kLogoPreparationWaitMs);
        // Taking the original must keep the file's bytes as they are. The expected value is built
        // from the same bytes, so a second JPEG encoding would show up as a difference.
        QCOMPARE(s.page->currentValues().logoDataUrl,
                 QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64()));

        // "Entfernen" takes it away again.
        s.tap("company-logo-remove");
        QVERIFY(s.page->currentValues().logoDataUrl.isEmpty());
        QVERIFY(!s.key<CompanyLogoPicker>("company-logo-picker")->showsLogo());
        // After removal the button still exists but is hidden; the check reads it through the
        // pointer and needs it to be there.
        QVERIFY(!s.key<QWidget>("company-logo-remove")->isVisible());
    }

    void filesThatCannotBeUsedAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // 8 x 1024 x 1024 = 8388608 bytes is the largest accepted file, so this row is one byte
        // over. It is the one row with a message of its own.
        QTest::newRow("8388609 bytes") << logoTestImageOfSize(8388609) << kLogoTooLargeMessage;
        // Starts with the real eight-byte PNG signature, so the file looks like a PNG until its
        // content has to be decoded.
        QTest::newRow("corrupt") << QByteArray("\x89PNG\r\n\x1a\nthis is no picture", 26)
                                 << QStringLiteral("Die Aktion konnte nicht abgeschlossen werden.");
        QTest::newRow("text") << QByteArray("hello")
                              << QStringLiteral("Die Aktion konnte nicht abgeschlossen werden.");
        // Pictures of kinds the picker does not offer, though a plugin could read them.
        QTest::newRow("bitmap named .png")
            << logoTestImage(300, 80, "bmp") << QStringLiteral("Die Aktion konnte nicht abgeschlossen werden.");
        QTest::newRow("drawing named .png")
            << QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="80">)"
                          R"(<rect width="300" height="80" fill="blue"/></svg>)")
            << QStringLiteral("Die Aktion konnte nicht abgeschlossen werden.");
    }

    void filesThatCannotBeUsedAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        LogoEditorRig s;
        s.offer(QStringLiteral("logo.png"), bytes);
        // The notice is the sign that the file has been dealt with. Checking for a missing dialog
        // before it would pass simply because the preparation was still running.
        QTRY_COMPARE_WITH_TIMEOUT(s.snackText(), message, kLogoPreparationWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.page->isPreparingLogo(), kLogoPreparationWaitMs);
        QVERIFY(!s.dialog());
        QVERIFY(s.page->currentValues().logoDataUrl.isEmpty());
        QVERIFY(!s.page->hasUnsavedChanges());
    }

    // A phone photo stored sideways with an orientation tag: measured, offered and drawn upright.
    void anOrientedPhotoKeepsItsUprightShape()
    {
        const QByteArray photo = logoTestJpegTurnedUpright(800, 200);
        const LogoImageInfo info = decodeLogoImageInfo(photo);
        // The tag swaps the sides: stored as 800 x 200, shown as 200 x 800. Without it the
        // proportion would be 4.0, not 0.25, and the dialog would report other dimensions.
        QCOMPARE(QSize(info.width, info.height), QSize(200, 800));
        QVERIFY(logoNeedsCrop(info.width, info.height));

        LogoEditorRig s;
        s.offer(QStringLiteral("foto.jpg"), photo);
        QTRY_VERIFY_WITH_TIMEOUT(s.dialog(), kLogoPreparationWaitMs);
        QVERIFY(s.dialog()->cropping());
        QCOMPARE(s.dialog()->findChild<TextLabel *>("company-logo-dialog-original")->text(),
                 QStringLiteral("Original: 200 x 800 px"));
        QWidget *cropSwitch = s.dialog()->findChild<QWidget *>("company-logo-crop");
        QTest::mouseClick(cropSwitch, Qt::LeftButton, {}, cropSwitch->rect().center());
        // Switching the crop off selects the contained variant, the one whose margins reveal the
        // picture's shape.
        QTRY_VERIFY(!s.dialog()->cropping());
        QTest::mouseClick(s.dialog()->findChild<QPushButton *>("company-logo-take"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!s.page->isPreparingLogo(), kLogoPreparationWaitMs);

        // What would be sent: the contained picture keeps the photo's upright shape, about
        // 55 of the frame's 890 pixels wide, with transparent margins beside it.
        const std::optional<QByteArray> sent = decodeLogoDataUrl(s.page->currentValues().logoDataUrl);
        QVERIFY(sent);
        const QImage drawn = QImage::fromData(*sent, "PNG");
        QCOMPARE(drawn.size(), QSize(890, 221));
        // 221 / 800 x 200 = 55.25 pixels, roughly columns 417 to 473, so 445 is inside and 400 and
        // 490 are outside. Laid out sideways the photo would be about 884 wide, and both outer
        // columns would be opaque.
        QCOMPARE(qAlpha(drawn.pixel(445, 110)), 255);
        QCOMPARE(qAlpha(drawn.pixel(400, 110)), 0);
        QCOMPARE(qAlpha(drawn.pixel(490, 110)), 0);
    }

    // Counterpart of the refused file of 8388609 bytes: the limit itself is still allowed.
    void aFileOfExactlyEightMebibytesIsAccepted()
    {
        LogoEditorRig s;
        s.offer(QStringLiteral("logo.png"), logoTestImageOfSize(8388608));
        QTRY_VERIFY_WITH_TIMEOUT(s.dialog(), kLogoPreparationWaitMs);
        QVERIFY(s.snackText().isEmpty());
    }

    // A camera photo: decoding and scaling run beside the editor, which keeps drawing.
    void aLargePhotoIsPreparedWhileTheEditorStaysResponsive()
    {
        LogoEditorRig s;
        const QByteArray photo = logoTestImage(6000, 4000, "jpg");
        // Taken after the photo was encoded, so that work is already part of the peak. The figure
        // cannot fall, and the difference tells how far the preparation pushed it beyond the
        // earlier peak.
        const qint64 peakBefore = logoTestPeakMemoryKiB();
        // Frames while the worker runs, apart from the one that opens the confirmation.
        qint64 longestWhilePreparing = 0;
        bool preparationSeen = false;
        bool preparationEnded = false;
        QElapsedTimer gap;
        QTimer tick;
        // With interval 0 the timer fires whenever the event loop has nothing else to do, so the
        // time between two ticks shows how long the GUI thread was held up.
        tick.setInterval(0);
        // The lambda refers to local variables declared before the timer. The timer is destroyed
        // before them, which ends the connection in time.
        connect(&tick, &QTimer::timeout, this, [&] {
            const bool pending = logoPreparationsPending() > 0;
            // Ticks count from the first one that sees a pending preparation to the first that
            // sees none. That last tick returns unmeasured, which keeps the opening of the dialog
            // out of longestWhilePreparing.
            if (preparationEnded || (!pending && !preparationSeen))
                return;
            preparationSeen = true;
            if (!pending) {
                preparationEnded = true;
                return;
            }
            // The first tick starts the clock; each later one reads the gap and restarts it in one
            // call.
            if (gap.isValid())
                longestWhilePreparing = std::max(longestWhilePreparing, gap.restart());
            else
                gap.start();
        });
        tick.start();
        FrameProbe probe;
        QElapsedTimer clock;
        clock.start();
        s.offer(QStringLiteral("foto.jpg"), photo);
        // A notice ends the wait as well, so a refused photo fails at the next line with its
        // message and not after two minutes.
        QTRY_VERIFY_WITH_TIMEOUT(s.dialog() || !s.snackText().isEmpty(), 4 * kLogoPreparationWaitMs);
        QCOMPARE(s.snackText(), QString());
        const qint64 elapsed = clock.elapsed();
        const qint64 peakAfter = logoTestPeakMemoryKiB();
        qInfo("6000 x 4000 photo (%lld KiB): prepared in %lld ms, peak memory %lld MiB (+%lld MiB), "
              "longest frame while preparing %lld ms, with the confirmation opening %lld ms (budget %lld ms)",
              qlonglong(photo.size() / 1024), qlonglong(elapsed), qlonglong(peakAfter / 1024),
              qlonglong((peakAfter - peakBefore) / 1024), qlonglong(longestWhilePreparing),
              qlonglong(probe.longest), qlonglong(kFrameBudgetMs));
        // Guards the next check: had the timer missed the preparation, the longest gap would still
        // be 0 and would pass without having measured anything.
        QVERIFY(preparationEnded);
        QVERIFY2(longestWhilePreparing <= frameLimitMs(), qPrintable(QString::number(longestWhilePreparing)));
        QVERIFY2(probe.longest <= frameLimitMs(), qPrintable(QString::number(probe.longest)));
        QVERIFY(s.dialog()->cropping());
    }

    void theEditorClosingWhilePreparingDropsTheResult()
    {
        LogoEditorRig s;
        s.offer(QStringLiteral("logo.png"), logoTestImage(3000, 2000));
        // Holds directly after the click, without a wait, so the page is certain to be removed in
        // the middle of a preparation.
        QVERIFY(s.page->isPreparingLogo());
        QVERIFY(s.navigator->remove(s.page));
        // Gives a late result time to arrive; it must not open a dialog for the removed page.
        // cleanup() still waits for the worker itself.
        QTest::qWait(300);
        QVERIFY(!s.dialog());
    }
};

QTEST_MAIN(CompanyLogoTest)
#include "tst_company_logo.moc"
