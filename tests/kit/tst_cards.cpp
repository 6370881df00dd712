/*
 * Builds the kit's cards, tiles, headers and placeholders in real windows and checks the sizes,
 * colours, texts, visibility and taps they end up with. Most tests put one control in a Host of
 * 1280 or 390 pixels, read its properties, then resize the window and read them again, so they
 * also cover the switch between desktop and handset looks. Surface painting is tested apart from
 * widgets, by comparing two images pixel by pixel. Controls are created with new and handed to a
 * window that deletes them, so counters captured by their callbacks are declared before that
 * window.
 */
#include "kit/action_row.h"
#include "kit/adaptive_content_frame.h"
#include "kit/data_list_error.h"
#include "kit/detail_action_tile.h"
#include "kit/detail_hero_header.h"
#include "kit/detail_info_tile.h"
#include "kit/empty_state.h"
#include "kit/entity_card.h"
#include "kit/icon_tile.h"
#include "kit/info_box.h"
#include "kit/page_header.h"
#include "kit/rounded_surface.h"
#include "kit/section_card.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QAccessible>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

using namespace torvana;

namespace {

// A shown window of the given width holding one control at the top.
struct Host
{
    // The layout makes the control a child of window, which then deletes it, so the tests don't.
    // The stretch below takes the spare height and keeps the control from being pulled to 800.
    // Showing the window matters too: isVisible() is false for everything in a window that isn't
    // shown.
    explicit Host(int width, QWidget *control)
    {
        window.resize(width, 800);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(control);
        layout->addStretch(1);
        window.show();
    }
    QWidget window;
};

// The surface drawn as curves alone, as Qt draws a rounded rectangle.
void paintCurves(QPainter &painter, const QRect &surface, double r, const SurfaceLook &look)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow is two faint copies of the shape, moved down by 2 and by 1. They go first so that
    // the fill covers all but their lower edge.
    if (look.shadow) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors::ink, 8));
        painter.drawRoundedRect(QRectF(surface).translated(0, 2), r, r);
        painter.setBrush(withAlpha(colors::ink, 18));
        painter.drawRoundedRect(QRectF(surface).translated(0, 1), r, r);
    }
    // A pen is centred on its path, so the path moves in by half the border width to keep the
    // border inside the surface, and the radius shrinks with it. With width 2 and radius 9.5 the
    // path has radius 8.5 and the outer edge is back at 9.5. An invalid colour means no border and
    // no inset.
    const double inset = look.border.isValid() ? look.borderWidth / 2 : 0;
    painter.setPen(look.border.isValid() ? QPen(look.border, look.borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(QRectF(surface).adjusted(inset, inset, -inset, -inset), r - inset, r - inset);
}

// The largest difference of one colour channel between two images of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    // The result is the worst single channel, not a sum: a pixel off by 3 in red and 1 in blue
    // counts as 3. The loops take their limits from the first image, so callers must make sure the
    // sizes agree.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

QImage pageGround(const QSize &size, int ratio)
{
    // The image holds size times ratio real pixels, while the device pixel ratio lets painters go
    // on using logical coordinates. A ground of 307 x 128 at ratio 2 has 614 x 256 pixels.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(colors::pageBackground);
    return image;
}

} // namespace

// QTest runs each private slot as a test of its own. A slot whose name ends in _data only fills
// the table for the slot it is named after, which then runs once per row.
class CardsTest : public QObject
{
    Q_OBJECT

private slots:
    // A surface painted in straight parts and kept corners looks as the whole curve: the corners'
    // edge pixels, blended in one step more, may differ by a step of rounding.
    void roundedSurfaceMatchesItsCurves_data()
    {
        QTest::addColumn<QRect>("surface");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<double>("borderWidth");
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<int>("ratio");
        QTest::newRow("raised card") << QRect(3, 2, 300, 120) << 16.0 << QColor(colors::white)
                                     << QColor(colors::line) << 1.0 << true << 1;
        // Same surface as the row above, so a failure in this row alone points to the handling of
        // the pixel ratio.
        QTest::newRow("raised card, twice the pixels") << QRect(3, 2, 300, 120) << 16.0 << QColor(colors::white)
                                                       << QColor(colors::line) << 1.0 << true << 2;
        QTest::newRow("pill") << QRect(0, 0, 180, 34) << 10.0 << QColor(colors::tile) << QColor(colors::line)
                              << 1.0 << false << 1;
        QTest::newRow("wide border, half-pixel radius")
            << QRect(5, 5, 90, 60) << 9.5 << QColor(colors::white) << QColor(colors::primary) << 2.0 << true << 1;
        // The default QColor is invalid and stands for no border; the width of 1.0 then has no
        // effect on the reference drawing.
        QTest::newRow("translucent, no border")
            << QRect(0, 0, 48, 48) << 12.0 << withAlpha(colors::green, 24) << QColor() << 1.0 << false << 1;
        QTest::newRow("translucent border: curves")
            << QRect(2, 2, 120, 50) << 12.0 << QColor(colors::white) << withAlpha(colors::primary, 38) << 1.0
            << false << 1;
        QTest::newRow("translucent raised: curves")
            << QRect(2, 2, 120, 50) << 12.0 << withAlpha(colors::white, 128) << QColor(colors::line) << 1.0 << true
            << 1;
        // Two corners of radius 12 need 24 pixels, more than the side of 20, so no straight part
        // is left between them.
        QTest::newRow("too small for parts")
            << QRect(1, 1, 20, 20) << 12.0 << QColor(colors::white) << QColor(colors::line) << 1.0 << true << 1;
    }

    void roundedSurfaceMatchesItsCurves()
    {
        QFETCH(QRect, surface);
        QFETCH(double, radius);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QFETCH(double, borderWidth);
        QFETCH(bool, shadow);
        QFETCH(int, ratio);
        const SurfaceLook look{fill, border, borderWidth, shadow};
        // Leaves free ground to the right and below, so that the shadow, which reaches 2 below the
        // surface, isn't cut off. For QRect(3, 2, 300, 120) this gives 307 x 128, with 4 columns
        // and 6 rows to spare.
        const QSize size = surface.size() + QSize(surface.x() + 4, surface.y() + 6);
        QImage parts = pageGround(size, ratio);
        QImage curves = pageGround(size, ratio);
        {
            // Each painter lives in its own block and so has finished before its image is
            // compared.
            QPainter painter(&parts);
            paintRoundedSurface(painter, surface, radius, look);
        }
        {
            QPainter painter(&curves);
            paintCurves(painter, surface, radius, look);
        }
        // Comes before the pixel comparison, which relies on equal sizes.
        QCOMPARE(parts.size(), curves.size());
        // Allows 2 of 255 steps per channel for rounding; on failure the message gives the
        // difference found.
        QVERIFY2(largestDifference(parts, curves) <= 2, qPrintable(QString::number(largestDifference(parts, curves))));
        // Painted again, from the kept corners, the same.
        QImage again = pageGround(size, ratio);
        {
            QPainter painter(&again);
            paintRoundedSurface(painter, surface, radius, look);
        }
        // No tolerance here: both images come from the same function, so drawing from kept corners
        // must give exactly the same pixels as the first time.
        QCOMPARE(again, parts);
    }

    void pageHeaderFollowsTheWidthClass()
    {
        auto *header = new PageHeader(QStringLiteral("Rechnungen"), QStringLiteral("Alle Rechnungen"));
        Host host(1280, header);
        QCOMPARE(header->titleLabel()->font().pixelSize(), 30);
        QCOMPARE(header->subtitleLabel()->font().pixelSize(), 15);
        QCOMPARE(header->layout()->contentsMargins().bottom(), 18);
        // Qt keeps and deletes the accessible interface itself, so the pointer must not be deleted
        // here.
        QAccessibleInterface *title = QAccessible::queryAccessibleInterface(header->titleLabel());
        QCOMPARE(title->role(), QAccessible::Heading);
        QCOMPARE(title->text(QAccessible::Name), QStringLiteral("Rechnungen"));
        // The same header is restyled in place: the title goes from 30 to 24 pixels, the subtitle
        // from 15 to 14 and the bottom margin from 18 to 14.
        host.window.resize(390, 800);
        QCOMPARE(header->titleLabel()->font().pixelSize(), 24);
        QCOMPARE(header->subtitleLabel()->font().pixelSize(), 14);
        QCOMPARE(header->layout()->contentsMargins().bottom(), 14);
    }

    void sectionCardShowsTheAccentBarBelowDesktop()
    {
        auto *card = new SectionCard(QStringLiteral("Aktionen"), {new QPushButton(QStringLiteral("A"))});
        Host host(1280, card);
        // Means something only because Host has shown the window; before that the bar would count
        // as invisible at every width.
        QVERIFY(!card->accentBar()->isVisible());
        QCOMPARE(card->titleLabel()->font().pixelSize(), 18);
        QCOMPARE(card->contentLayout()->count(), 1);
        // One pixel short of 900, this width must already get the compact look with the bar and
        // the smaller title.
        host.window.resize(899, 800);
        QVERIFY(card->accentBar()->isVisible());
        QCOMPARE(card->accentBar()->size(), QSize(3, 18));
        QCOMPARE(card->titleLabel()->font().pixelSize(), 16);
    }

    void entityCardWithHeaderOnly()
    {
        auto *card = new EntityCard(QStringLiteral("RE-2025-001"), QString(), IconKind::receipt);
        // A warning made up of spaces counts as none, so its row stays hidden just like the empty
        // subtitle.
        card->setWarning(QStringLiteral("   "));
        Host host(1280, card);
        QVERIFY(!card->subtitleLabel()->isVisible());
        QVERIFY(!card->warningRow()->isVisible());
        QVERIFY(!card->detailsBox()->isVisible());
        QVERIFY(!card->actionsBox()->isVisible());
        QVERIFY(!card->isTappable());
        // Without a tap there is nothing to trigger, so the card must not become a stop for the
        // Tab key.
        QCOMPARE(card->focusPolicy(), Qt::NoFocus);
    }

    void entityCardShowsLinesWarningAndActions()
    {
        auto *card =
            new EntityCard(QStringLiteral("RE-2025-014"), QStringLiteral("Muster GmbH"), IconKind::receipt);
        // The outer spaces are there on purpose: the label is expected to show the text without
        // them.
        card->setWarning(QStringLiteral(" Überfällig seit 12 Tagen "));
        // The third value is the colour of the line's value. Left empty it falls back to ink, as
        // the first line shows.
        card->setDetailLines({{QStringLiteral("Betrag"), QStringLiteral("€ 1.200,00"), std::nullopt},
                              {QStringLiteral("Fällig"), QStringLiteral("01.02.2025"), colors::red}});
        card->setActions({new QPushButton(QStringLiteral("PDF")), new QPushButton(QStringLiteral("Senden"))});
        card->setTrailing(new StatusBadge(QStringLiteral("Offen"), colors::amber));
        Host host(1280, card);

        QVERIFY(card->warningRow()->isVisible());
        QCOMPARE(card->warningLabel()->text(), QStringLiteral("Überfällig seit 12 Tagen"));
        QCOMPARE(card->warningLabel()->maxLines(), 2);
        // These label pointers are used again after the resize below, so the card has to restyle
        // its labels on a width change. Deleting and rebuilding them would leave the pointers
        // dangling.
        const auto lines = card->detailLabels();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].first->width(), 154);
        QCOMPARE(lines[0].second->textColor(), colors::ink);
        QCOMPARE(lines[1].second->textColor(), colors::red);
        QCOMPARE(lines[1].second->maxLines(), 0);
        QVERIFY(card->actionsBox()->isVisible());
        // The search covers only children of the box, so it also proves that the card moved the
        // buttons passed to it in there.
        QCOMPARE(card->actionsBox()->findChildren<QPushButton *>().size(), 2);
        QCOMPARE(card->iconTile()->width(), 42);

        host.window.resize(390, 800);
        QCOMPARE(lines[0].first->width(), 88);
        QCOMPARE(lines[1].second->maxLines(), 4);
        QCOMPARE(lines[1].second->font().pixelSize(), 12);
        QCOMPARE(card->iconTile()->width(), 34);
    }

    void entityCardIsOneButtonWithATap()
    {
        int taps = 0;
        auto *card = new EntityCard(QStringLiteral("Kunde"), QStringLiteral("Wien"), IconKind::person);
        card->setOnTap([&taps] { ++taps; });
        Host host(1280, card);
        // The click goes to the title, a child of the card, and must still count as a tap on the
        // card as a whole.
        QTest::mouseClick(card->titleLabel(), Qt::LeftButton);
        QCOMPARE(taps, 1);
        card->setFocus();
        QTest::keyClick(card, Qt::Key_Return);
        QTest::keyClick(card, Qt::Key_Space);
        // One tap from the mouse plus one each from Return and Space makes three.
        QCOMPARE(taps, 3);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(accessible->role(), QAccessible::Button);
    }

    void statusBadgeTintsWithItsColour()
    {
        auto *badge = new StatusBadge(QStringLiteral("Bezahlt"), colors::green);
        Host host(1280, badge);
        QCOMPARE(badge->labelWidget()->textColor(), colors::green);
        QCOMPARE(badge->labelWidget()->maxLines(), 2);
        QCOMPARE(badge->labelWidget()->font().pixelSize(), 12);
        QCOMPARE(badge->contentsMargins(), QMargins(10, 6, 10, 6));
        host.window.resize(390, 800);
        QCOMPARE(badge->labelWidget()->font().pixelSize(), 11);
        QCOMPARE(badge->contentsMargins(), QMargins(8, 4, 8, 4));
    }

    void heroHeaderPutsTheBadgeBesideFrom300()
    {
        QWidget window;
        window.resize(1280, 800);
        auto *header = new DetailHeroHeader(IconKind::receipt, colors::primary, QStringLiteral("RE-2025-014"),
                                            QStringLiteral("Muster GmbH"),
                                            QStringLiteral("Teilweise bezahlt"), colors::amber, &window);
        window.show();
        // The header is in no layout, so the test sets its width to the pixel. The window stays
        // 1280 wide throughout, which shows that the badge's place depends on the header's own
        // width.
        header->resize(299, header->heightForWidth(299));
        QVERIFY(!header->badgeBeside());
        // Both positions must be in the header's coordinates to be compared. mapTo() converts the
        // title's, whichever widget inside the header holds it.
        QVERIFY(header->badge()->y() > header->titleLabel()->mapTo(header, QPoint(0, 0)).y());
        QCOMPARE(header->badge()->x(), 0);

        header->resize(300, header->heightForWidth(300));
        QVERIFY(header->badgeBeside());
        QCOMPARE(header->badge()->y(), 0);
        // QRect::right() is x + width - 1, so 299 in a header of 300 means the badge ends flush
        // with the right edge.
        QCOMPARE(header->badge()->geometry().right(), 299);
    }

    void heroHeaderBadgeTakesAtMostFortyPercent()
    {
        QWidget window;
        window.resize(1280, 800);
        auto *header = new DetailHeroHeader(
            IconKind::receipt, colors::primary, QStringLiteral("Angebot"), QString(),
            QStringLiteral("Ein sehr langer Status der nicht endet"), colors::amber, &window);
        window.show();
        header->resize(500, header->heightForWidth(500));
        // 40 percent of 500 is 200; the long status text would otherwise ask for more.
        QVERIFY(header->badge()->width() <= 200);

        auto *plain = new DetailHeroHeader(IconKind::receipt, colors::primary, QStringLiteral("Angebot"),
                                           QString(), QStringLiteral("   "), colors::amber, &window);
        // A status of spaces only creates no badge at all, so badge() is null and callers have to
        // check it.
        QVERIFY(!plain->badge());
    }

    void actionTiles_data()
    {
        QTest::addColumn<bool>("withTap");
        QTest::addColumn<bool>("primary");
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QColor>("foreground");
        QTest::newRow("enabled") << true << false << false << false << colors::primary;
        QTest::newRow("primary") << true << true << false << true << colors::primary;
        // Without a tap the tile loses both its filling and its colour, even when it is marked
        // primary; the destructive row below turns muted in the same way.
        QTest::newRow("primary without tap") << false << true << false << false << colors::muted;
        QTest::newRow("destructive") << true << false << true << false << colors::red;
        QTest::newRow("destructive without tap") << false << false << true << false << colors::muted;
    }

    void actionTiles()
    {
        QFETCH(bool, withTap);
        QFETCH(bool, primary);
        QFETCH(bool, destructive);
        QFETCH(bool, filled);
        QFETCH(QColor, foreground);
        int taps = 0;
        // Left empty when the row has no tap. The tile takes an empty function as the sign to be
        // disabled.
        std::function<void()> onTap;
        if (withTap)
            onTap = [&taps] { ++taps; };
        auto *tile = new DetailActionTile(IconKind::deleteBin, QStringLiteral("Löschen"), onTap,
                                          {colors::primary, primary, destructive, false});
        Host host(1280, tile);
        QCOMPARE(tile->isFilled(), filled);
        QCOMPARE(tile->foreground(), foreground);
        QCOMPARE(tile->isEnabled(), withTap);
        // Destructive overrides the accent passed in: the tile gets primary above but must report
        // red, with or without a tap.
        if (destructive)
            QCOMPARE(tile->accent(), colors::red);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(tile);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->state().disabled, !withTap);
        QTest::mouseClick(tile, Qt::LeftButton);
        // Qt delivers no mouse clicks to a disabled widget, so the count stays 0 without a tap.
        QCOMPARE(taps, withTap ? 1 : 0);
        if (destructive)
            QCOMPARE(tile->labelWidget()->textColor(), foreground);
    }

    void stackedActionTileIsCentred()
    {
        auto *tile = new DetailActionTile(IconKind::send, QStringLiteral("Senden"), [] {},
                                          {colors::primary, false, false, true});
        Host host(390, tile);
        QVERIFY(tile->height() >= 76);
        // Tests the one flag, since the alignment may hold a vertical flag as well.
        QVERIFY(tile->labelWidget()->alignment() & Qt::AlignHCenter);
        QCOMPARE(tile->iconWidget()->iconColor(), colors::primary);
    }

    void filledStackedTileDrawsInWhite()
    {
        auto *tile = new DetailActionTile(IconKind::send, QStringLiteral("Senden"), [] {},
                                          {colors::primary, true, false, true});
        Host host(390, tile);
        QCOMPARE(tile->fill(), colors::primary);
        // On the filled tile the icon and label turn white, as the accent is already used for the
        // ground.
        QCOMPARE(tile->iconWidget()->iconColor(), colors::white);
        QCOMPARE(tile->labelWidget()->textColor(), colors::white);
    }

    void infoTileOpensWithItsTap()
    {
        int taps = 0;
        auto *plain = new DetailInfoTile(IconKind::calendar, QStringLiteral("Fällig"),
                                         QStringLiteral("01.02.2025"), colors::primary);
        auto *linked =
            new DetailInfoTile(IconKind::person, QStringLiteral("Kunde"), QStringLiteral("Muster GmbH"),
                               colors::primary, [&taps] { ++taps; });
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(plain);
        layout->addWidget(linked);
        window.resize(600, 400);
        window.show();
        // The icon exists only on a tile with a tap; on a plain one the pointer is null, not
        // merely hidden.
        QVERIFY(!plain->openIcon());
        QVERIFY(!plain->isTappable());
        QVERIFY(plain->height() >= 62);
        QVERIFY(linked->openIcon());
        // Clicks the value text and not the tile, to show that the label doesn't swallow the tap.
        QTest::mouseClick(linked->valueWidget(), Qt::LeftButton);
        QCOMPARE(taps, 1);
        QCOMPARE(linked->valueWidget()->maxLines(), 2);
    }

    void actionRowLeadsOnward()
    {
        int taps = 0;
        auto *row = new ActionRow(IconKind::business, QStringLiteral("Unternehmen"),
                                  QStringLiteral("Stammdaten, Logo und Bankverbindung"), [&taps] { ++taps; });
        Host host(1280, row);
        QCOMPARE(row->contentsMargins().bottom(), 8 + 2);
        QVERIFY(row->surfaceRect().height() >= 72);
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(taps, 1);
        host.window.resize(390, 800);
        QCOMPARE(row->titleLabel()->font().pixelSize(), 15);
        QCOMPARE(row->subtitleLabel()->maxLines(), 4);
    }

    void placeholdersShowTheirTexts()
    {
        auto *action = new QPushButton(QStringLiteral("Einstellungen"));
        auto *info = new InfoBox(IconKind::info, QStringLiteral("Kleinunternehmer"),
                                 QStringLiteral("Rechnungen ohne Umsatzsteuer."), action);
        auto *empty = new EmptyState(IconKind::inbox, QStringLiteral("Noch keine Rechnungen angelegt"),
                                     QStringLiteral("Erstelle die erste Rechnung."));
        int retries = 0;
        auto *error = new DataListError(QStringLiteral("Rechnungen konnten nicht geladen werden."),
                                        [&retries] { ++retries; });
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(info);
        layout->addWidget(empty);
        layout->addWidget(error);
        window.resize(1280, 900);
        window.show();

        QCOMPARE(info->action(), action);
        // The button was created without a parent and nobody here shows it, so it can be visible
        // only if InfoBox took it into its own widgets.
        QVERIFY(action->isVisible());
        QCOMPARE(empty->titleLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // The test passes only the message and the callback; the heading and the button text come
        // from DataListError itself.
        QCOMPARE(error->headingLabel()->text(), QStringLiteral("Daten konnten nicht geladen werden"));
        QCOMPARE(error->retryButton()->text(), QStringLiteral("Erneut versuchen"));
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        QCOMPARE(retries, 1);
    }

    void wrappedTextsGetTheirFullHeightOnNarrowCards()
    {
        auto *card = new SectionCard(QStringLiteral("Angebote"));
        auto *error =
            new DataListError(QStringLiteral("Die Kundenliste konnte nicht geladen werden."), [] {});
        auto *empty = new EmptyState(IconKind::inbox, QStringLiteral("Noch keine Rechnungen angelegt"),
                                     QStringLiteral("Erstelle die erste Rechnung oder lege zuerst Kunden und "
                                                    "Leistungen an."));
        card->addWidget(error);
        card->addWidget(empty);
        // At 390 pixels the texts have to wrap. Their labels sit inside a placeholder inside a
        // card inside the window, and each layout on that path must pass on the height that
        // depends on the width.
        Host host(390, card);
        for (TextLabel *label :
             {error->headingLabel(), error->messageLabel(), empty->titleLabel(), empty->messageLabel()}) {
            QVERIFY(label->visibleLineCount() >= 1);
            // The height must match what the label needs at its final width: less would cut off
            // lines, more would leave a hole.
            QCOMPARE(label->height(), label->heightForWidth(label->width()));
        }
        // Proves that wrapping really took place; with one line the height check above would say
        // little.
        QVERIFY(error->headingLabel()->visibleLineCount() == 2);
        // geometry() is relative to the parent, so this comparison holds only while message and
        // button share the same one.
        QVERIFY(error->messageLabel()->geometry().bottom() < error->retryButton()->geometry().top());
    }

    void contentFrameNarrowsOnDesktop_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<QRect>("childGeometry");
        QTest::newRow("1000 wide") << 1000 << QRect(0, 0, 1000, 700);
        // The child is capped at 1180 and centred: (1600 - 1180) / 2 = 210 on each side. The other
        // two widths are below the cap, so the child fills them from 0.
        QTest::newRow("1600 wide") << 1600 << QRect(210, 0, 1180, 700);
        QTest::newRow("handset") << 390 << QRect(0, 0, 390, 700);
    }

    void contentFrameNarrowsOnDesktop()
    {
        QFETCH(int, windowWidth);
        QFETCH(QRect, childGeometry);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // With the default margins the frame would be narrower than the window and the expected
        // rectangles wouldn't fit. For the same reason the test doesn't use Host, whose layout
        // keeps its margins and adds a stretch.
        layout->setContentsMargins(0, 0, 0, 0);
        auto *child = new QWidget;
        auto *frame = new AdaptiveContentFrame(child, 1180);
        layout->addWidget(frame);
        window.resize(windowWidth, 700);
        window.show();
        QCOMPARE(child->geometry(), childGeometry);
    }
};

QTEST_MAIN(CardsTest)
#include "tst_cards.moc"
