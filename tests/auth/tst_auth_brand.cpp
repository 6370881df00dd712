/*
 * Tests the sign-in screen's brand controls in two ways: pixel and property checks on single
 * widgets, and screenshots of whole layouts filled with sample German text. Free helpers build the
 * samples: one assembles a sign-in step, another sets a step into a two-column page, and small
 * ones compare colours, collect label texts and centre a widget. The handset and desktop
 * screenshots share the same step builder, so a change there shows up in both. Widgets are built
 * without a parent and handed to layouts or to an owner in the test, and a layout test shows its
 * page and processes events before it reads geometry or saves an image.
 */
#include "auth/auth_brand_panel.h"
#include "auth/auth_code_field.h"
#include "auth/auth_icons.h"
#include "kit/icon_view.h"
#include "auth/auth_inline_link.h"
#include "auth/auth_oauth_button.h"
#include "auth/auth_or_divider.h"
#include "auth/auth_palette.h"
#include "auth/auth_primary_button.h"
#include "auth/auth_status_banner.h"
#include "auth/auth_step_frame.h"
#include "auth/auth_step_list.h"
#include "auth/auth_text_link.h"
#include "auth/auth_two_factor_step.h"
#include "auth/google_logo_mark.h"
#include "auth/made_in_austria_badge.h"
#include "auth/mobile_auth_header.h"
#include "auth/password_visibility_button.h"
#include "auth/two_factor_countdown.h"
#include "core/clock.h"
#include "kit/app_text_field.h"
#include "kit/text_label.h"
#include "kit/torvana_logo.h"
#include "kit/torvana_wordmark.h"
#include "platform/display_settings.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

using namespace torvana;
using namespace std::chrono_literals;
using torvana::test::saveScreenshot;

namespace {

// Compares channel by channel, and a difference equal to the tolerance still passes. Alpha is
// ignored, so a fully transparent pixel counts as black: it fails against white but would pass
// against a very dark colour.
bool nearColour(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The white ground is opaque, so a spot the mark leaves unpainted reads as white and cannot pass
// for one of the four brand colours.
QImage paintedGoogleMark(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    GoogleLogoMark::paint(painter, QSizeF(side, side));
    return image;
}

// Searches the whole tree below root, not just direct children, and includes labels that are
// hidden. Duplicates stay in the list, which matters to callers that compare the full list instead
// of looking for one entry.
QStringList texts(QWidget *root)
{
    QStringList result;
    for (const TextLabel *label : root->findChildren<TextLabel *>())
        result << label->text();
    return result;
}

// Equal stretches on both sides share the spare width, so the child sits in the middle. The row
// takes over the child but has no parent itself, so the caller must put it into a layout or own
// it.
QWidget *centred(QWidget *child)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(child);
    layout->addStretch(1);
    return row;
}

// A sign-in step put together from the controls, as the sign-in screen builds it.
AuthStepFrame *signInStep(bool handset)
{
    // The frame is returned without a parent. The desktop test hands it to the card's layout and
    // the handset test holds it in a unique_ptr; everything added below belongs to the frame's
    // widget tree.
    auto *frame = new AuthStepFrame(handset);
    frame->setObjectName(QStringLiteral("login-form"));
    frame->setTopSpacing(32);
    QVBoxLayout *content = frame->contentLayout();
    // Only the handset form carries its own wordmark. In the wide layout the brand panel beside
    // the step already shows one.
    if (handset) {
        auto *wordmark = new TorvanaWordmark(96);
        content->addWidget(centred(wordmark));
        content->addSpacing(24);
    }
    auto *title = new TextLabel(QStringLiteral("Willkommen zurück"));
    title->setTextFont(26, 700);
    title->setTextColor(authColors::ink);
    title->setAlignment(Qt::AlignHCenter);
    content->addWidget(title);
    content->addSpacing(4);
    auto *lead = new TextLabel(QStringLiteral("Melde dich mit deinem Konto an."));
    lead->setTextFont(15, 400);
    lead->setTextColor(authColors::muted);
    lead->setAlignment(Qt::AlignHCenter);
    content->addWidget(lead);
    content->addSpacing(16);
    content->addWidget(
        new AuthStatusBanner(QStringLiteral("E-Mail-Adresse oder Passwort ist falsch."), true));
    content->addSpacing(24);

    AppTextFieldOptions email;
    email.label = QStringLiteral("E-Mail-Adresse");
    email.keyboardType = FieldKeyboardType::email;
    auto *emailField = new AppTextField(email);
    emailField->setText(QStringLiteral("anna@beispiel.at"));
    content->addWidget(emailField);
    content->addSpacing(6);
    AppTextFieldOptions password;
    password.label = QStringLiteral("Passwort");
    password.obscured = true;
    auto *passwordField = new AppTextField(password);
    passwordField->setText(QStringLiteral("geheim123"));
    // The button is not added to the content layout. It is attached to the field's line edit, so
    // the field has to exist first. It is created with true to match the obscured option set on
    // the field.
    auto *eye = new PasswordVisibilityButton(true, [] {});
    eye->placeInside(passwordField->lineEdit());
    content->addWidget(passwordField);

    auto *forgot = new AuthTextLink(
        QStringLiteral("Passwort vergessen?"), [] {}, 14, false, authColors::link);
    auto *forgotRow = new QWidget;
    auto *forgotLayout = new QHBoxLayout(forgotRow);
    forgotLayout->setContentsMargins(0, 0, 0, 0);
    // A single stretch on the left takes all spare width and pushes the link to the right edge.
    forgotLayout->addStretch(1);
    forgotLayout->addWidget(forgot);
    content->addWidget(forgotRow);
    content->addSpacing(8);
    content->addWidget(new AuthPrimaryButton(QStringLiteral("Anmelden"), [] {}));
    content->addSpacing(20);
    content->addWidget(new AuthOrDivider(QStringLiteral("oder")));
    content->addSpacing(20);
    content->addWidget(
        new AuthOAuthButton(new GoogleLogoMark(20), QStringLiteral("Mit Google anmelden"), [] {}));
    content->addSpacing(12);
    content->addWidget(new AuthOAuthButton(new IconView(AuthIcon::apple, 22, authColors::ink),
                                           QStringLiteral("Mit Apple anmelden"), [] {}));

    frame->addFooter(
        new AuthInlineLink(QStringLiteral("Noch kein Konto?"), QStringLiteral("Konto erstellen"), [] {}));
    // The stretches at both ends keep the two links and the dot together as one centred group,
    // with no layout spacing between them.
    auto *legal = new QWidget;
    auto *legalRow = new QHBoxLayout(legal);
    legalRow->setContentsMargins(0, 0, 0, 0);
    legalRow->setSpacing(0);
    legalRow->addStretch(1);
    legalRow->addWidget(new AuthTextLink(
        QStringLiteral("AGB"), [] {}, 13, true, authColors::caption));
    auto *dot = new TextLabel(QStringLiteral("·"));
    dot->setTextColor(authColors::caption);
    legalRow->addWidget(dot, 0, Qt::AlignVCenter);
    legalRow->addWidget(new AuthTextLink(
        QStringLiteral("Datenschutz"), [] {}, 13, true, authColors::caption));
    legalRow->addStretch(1);
    frame->addFooter(legal);
    return frame;
}

// The wide layout: brand panel on the left, the step in a card on the right.
QWidget *wideSignIn(QWidget *step)
{
    auto *page = new QWidget;
    // Child widgets inherit this palette unless they set their own, so the window colour also
    // reaches the area around the card.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(0xF7, 0xF9, 0xFC));
    page->setPalette(palette);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Both columns get stretch 1 with no margins or spacing, so the page width is halved: 1280
    // gives 640 each, which the desktop test checks.
    row->addWidget(new AuthBrandPanel, 1);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *right = new QWidget;
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(34, 28, 34, 28);
    // Together with the stretch after the card, this centres the card vertically while there is
    // room. When the step is taller than the window, the stretches shrink to nothing and the
    // scroll area takes over.
    column->addStretch(1);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("sample-card"));
    // The id selector limits the border and background to the card. A rule without a selector
    // would also apply to the widgets inside it. It matches by object name, so the two strings
    // must stay equal.
    card->setStyleSheet(QStringLiteral(
        "#sample-card { background: white; border: 1px solid #DDE4EE; border-radius: 16px; }"));
    card->setMaximumWidth(520);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(22, 22, 22, 22);
    cardLayout->addWidget(step);
    column->addWidget(card, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // A widget added with an alignment gets its size hint instead of the full column width. This
    // minimum keeps the card from shrinking to a narrow hint, so its width stays between 452 and
    // 520.
    card->setMinimumWidth(452);
    scroll->setWidget(right);
    row->addWidget(scroll, 1);
    return page;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, apart from initTestCase, which
// comes first, and the _data slot, which only feeds the test it is named after.
class TestAuthBrand : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, so the look applies to every widget they build. With a tick
    // interval of one hour, no countdown tick is due during a normal run that could change a
    // screenshot.
    void initTestCase()
    {
        torvana::test::applyTestLook();
        TwoFactorCountdown::setTickInterval(1h);
    }

    // Each row runs the test once. Image y grows downwards, so angles turn clockwise: 80 degrees
    // is near the bottom and 250 is near the top.
    void googleMarkPaintsFourColours_data()
    {
        QTest::addColumn<double>("angle"); // clockwise from the right, degrees
        QTest::addColumn<QColor>("color");
        QTest::newRow("blue") << 340.0 << QColor(0x42, 0x85, 0xF4);
        QTest::newRow("green") << 80.0 << QColor(0x34, 0xA8, 0x53);
        QTest::newRow("yellow") << 160.0 << QColor(0xFB, 0xBC, 0x05);
        QTest::newRow("red") << 250.0 << QColor(0xEA, 0x43, 0x35);
    }

    void googleMarkPaintsFourColours()
    {
        QFETCH(double, angle);
        QFETCH(QColor, color);
        const QImage mark = paintedGoogleMark(100);
        // The ring's middle line lies at half of (w − s) from the centre.
        const double radius = (100 - 18) / 2.0;
        const double rad = qDegreesToRadians(angle);
        // Turns the angle into the nearest pixel on the ring. For the blue row, 50 + 41 · cos 340°
        // is about 88.5 and 50 + 41 · sin 340° is about 36.0, which gives pixel (89, 36).
        const QPoint at(int(std::lround(50 + radius * std::cos(rad))),
                        int(std::lround(50 + radius * std::sin(rad))));
        QVERIFY2(nearColour(mark.pixelColor(at), color), qPrintable(mark.pixelColor(at).name()));
        // The G's bar runs from the centre to the right.
        QVERIFY(nearColour(mark.pixelColor(80, 50), QColor(0x42, 0x85, 0xF4)));

        GoogleLogoMark widget;
        QCOMPARE(widget.size(), QSize(20, 20));
    }

    void flagHasThreeBandsInACircle()
    {
        QImage image(90, 90, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        AustriaFlagMark::paintFlag(painter, QRectF(0, 0, 90, 90));
        painter.end();
        const QColor red(0xED, 0x29, 0x39);
        // The three samples share the middle column, at heights 10, 45 and 80 of 90, well away
        // from band edges at 30 and 60. That allows an exact comparison without tolerance.
        QCOMPARE(image.pixelColor(45, 10), red);
        QCOMPARE(image.pixelColor(45, 45), QColor(Qt::white));
        QCOMPARE(image.pixelColor(45, 80), red);

        QWidget holder;
        auto *flagWidget = new AustriaFlagMark(&holder);
        holder.resize(46, 46);
        holder.show();
        AustriaFlagMark &flag = *flagWidget;
        QCOMPARE(flag.size(), QSize(46, 46));
        QCOMPARE(flag.accessibleName(), QStringLiteral("Österreich"));
        QImage drawn(46, 46, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter flagPainter(&drawn);
        // DrawChildren alone leaves out the holder's own background. The white found below must
        // therefore come from the flag widget, since untouched pixels stay transparent and would
        // fail as black.
        holder.render(&flagPainter, QPoint(), QRegion(), QWidget::DrawChildren);
        flagPainter.end();
        QVERIFY(nearColour(drawn.pixelColor(23, 10), red));
        QVERIFY(nearColour(drawn.pixelColor(23, 23), Qt::white));
        // The white rim around the flag.
        QVERIFY(nearColour(drawn.pixelColor(23, 2), Qt::white));
    }

    void panelAndHeaderCarryTheirTexts()
    {
        AuthBrandPanel panel;
        const QStringList shown = texts(&panel);
        for (const QString &text :
             {QStringLiteral("Dein Büro für Rechnungen, Angebote und Kunden."),
              QStringLiteral("Schnell einsteigen, sauber weiterarbeiten."),
              QStringLiteral("Für Österreich gemacht"), QStringLiteral("Rechnungen"),
              QStringLiteral("Angebote"), QStringLiteral("Kunden"), QStringLiteral("Made in Austria")})
            QVERIFY2(shown.contains(text), qPrintable(text));
        QCOMPARE(panel.wordmark()->markHeight(), 118.0);
        QCOMPARE(panel.badge()->width(), 280);
        QVERIFY(panel.findChild<AustriaFlagMark *>());

        MobileAuthHeader header;
        QCOMPARE(header.logo()->logoSize(), 42.0);
        QCOMPARE(texts(&header), QStringList({"Torvana", "Rechnungen einfach erledigen"}));
    }

    void marksScreenshot()
    {
        QImage sheet(720, 260, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.save();
        // This paint call takes only a size and draws from the origin, so the painter is moved
        // instead. The save and restore around it keep the shift from the marks that follow.
        painter.translate(20, 20);
        GoogleLogoMark::paint(painter, QSizeF(140, 140));
        painter.restore();
        paintIcon(painter, AuthIcon::apple, QRectF(180, 20, 140, 140), authColors::ink);
        TorvanaLogo::paint(painter, QRectF(340, 20, 140, 140));
        painter.save();
        QPainterPath clip;
        clip.addEllipse(QRectF(500, 20, 140, 140));
        // The restore below must lift this clip again. The icon row starts at y 180, below the
        // circle's lower edge at 160, so it would vanish entirely if the clip stayed.
        painter.setClipPath(clip);
        AustriaFlagMark::paintFlag(painter, QRectF(500, 20, 140, 140));
        painter.restore();
        const QList<Icon> icons = {AuthIcon::eye,      AuthIcon::eyeOff, AuthIcon::timer,
                                   AuthIcon::timerOff, IconKind::people, AuthIcon::quote,
                                   AuthIcon::lock,     IconKind::shield, AuthIcon::emptyCircle};
        // Nine icons at steps of 76 fit the sheet: the last starts at 20 + 8 · 76 = 628 and ends
        // at 688 of 720.
        for (int i = 0; i < icons.size(); ++i)
            paintIcon(painter, icons[i], QRectF(20 + i * 76, 180, 60, 60), authColors::ink);
        painter.end();
        // Without the environment variable the sheet is drawn but not written, and no pixel of it
        // is checked.
        if (!qEnvironmentVariableIsEmpty("TORVANA_SCREENSHOT_DIR"))
            QVERIFY(sheet.save(QDir(qEnvironmentVariable("TORVANA_SCREENSHOT_DIR")).filePath("marks.png")));
    }

    void wideSignInScreenshot()
    {
        std::unique_ptr<QWidget> page(wideSignIn(signInStep(false)));
        page->resize(1280, 860);
        page->show();
        // Lets pending layout and paint events run, so that the sizes compared below are the final
        // ones.
        QCoreApplication::processEvents();
        auto *panel = page->findChild<AuthBrandPanel *>();
        QCOMPARE(panel->width(), 640);
        // The badge rests 42 above the panel's bottom edge.
        QCOMPARE(panel->badge()->geometry().bottom() + 1, panel->height() - 42);
        saveScreenshot(page.get(), QStringLiteral("signin-desktop"));
    }

    void mediumSignInScreenshot()
    {
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, QColor(0xF7, 0xF9, 0xFC));
        page.setPalette(palette);
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 20, 24, 20);
        column->addWidget(new MobileAuthHeader);
        column->addSpacing(12);
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("sample-card"));
        card->setStyleSheet(QStringLiteral(
            "#sample-card { background: white; border: 1px solid #DDE4EE; border-radius: 16px; }"));
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(18, 18, 18, 18);
        // Built as the non-handset variant, with the frame's own title, back action and primary
        // button slots, which the sign-in sample does not use.
        auto *step = new AuthStepFrame(false);
        step->setTitle(QStringLiteral("Passwort zurücksetzen"));
        step->setBackAction([] {});
        step->contentLayout()->addWidget(
            new TextLabel(QStringLiteral("Gib die E-Mail-Adresse deines Kontos ein.")));
        step->contentLayout()->addSpacing(24);
        step->contentLayout()->addWidget(
            new AuthStepList(QStringLiteral("So geht es weiter"),
                             {QStringLiteral("Wir senden dir einen Link an diese Adresse."),
                              QStringLiteral("Du öffnest den Link in der E-Mail."),
                              QStringLiteral("Du legst ein neues Passwort mit mindestens 8 Zeichen fest.")}));
        step->setPrimaryButton(new AuthPrimaryButton(QStringLiteral("Link anfordern"), [] {}));
        step->addFooter(new AuthInlineLink(QStringLiteral("Du kennst dein Passwort?"),
                                           QStringLiteral("Zur Anmeldung"), [] {}));
        cardLayout->addWidget(step);
        column->addWidget(card);
        // Takes up the leftover height, so the header and card stay at the top at their natural
        // size.
        column->addStretch(1);
        page.resize(700, 860);
        page.show();
        QCoreApplication::processEvents();
        saveScreenshot(&page, QStringLiteral("reset-medium"));
        QCOMPARE(step->titleLabel()->text(), QStringLiteral("Passwort zurücksetzen"));
    }

    void handsetSignInScreenshot()
    {
        std::unique_ptr<AuthStepFrame> step(signInStep(true));
        step->resize(390, 844);
        step->show();
        QCoreApplication::processEvents();
        // The handset variant must have a scroll area, so a null pointer fails here.
        QVERIFY(step->scrollArea());
        saveScreenshot(step.get(), QStringLiteral("signin-handset"));
    }

    void twoFactorScreenshots()
    {
        // Fixes the current time before the steps are built, so anything they derive from the
        // clock is the same in each run.
        Clock::setNowForTesting(QDateTime(QDate(2025, 3, 14), QTime(9, 0)));
        TwoFactorChallenge challenge{
            QStringLiteral("ch-1"), 245,
            QStringLiteral("Gib den 6-stelligen Code aus deiner Authenticator-App ein.")};
        AuthTwoFactorStep handset(
            challenge, true, [](const QString &) {}, [] {});
        handset.resize(390, 844);
        handset.show();
        // Focus arrives through the event loop, so this polls until the input has it instead of
        // checking once straight after show().
        QTRY_VERIFY(handset.codeField()->input()->hasFocus());
        QTest::keyClicks(handset.codeField()->input(), QStringLiteral("482"));
        handset.setHostState(false, QStringLiteral("Der Code ist falsch."), false);
        QCoreApplication::processEvents();
        saveScreenshot(&handset, QStringLiteral("two-factor-handset"));
        // Box indexes start at 0: the three typed digits fill boxes 0 to 2, which leaves 3 active.
        // As this runs after the error was set, it also proves that the error message keeps the
        // entered digits.
        QCOMPARE(handset.codeField()->activeBox(), std::optional<int>(3));

        AuthTwoFactorStep card(
            challenge, false, [](const QString &) {}, [] {});
        card.resize(480, 640);
        card.show();
        // No error text this time, only the last flag set, so this image shows that state by
        // itself, in the card variant.
        card.setHostState(false, std::nullopt, true);
        QCoreApplication::processEvents();
        saveScreenshot(&card, QStringLiteral("two-factor-card-expired"));
        Clock::setNowForTesting(std::nullopt);
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because a Q_OBJECT class is defined in a .cpp file, and its generated code must see
// that definition.
QTEST_MAIN(TestAuthBrand)
#include "tst_auth_brand.moc"
