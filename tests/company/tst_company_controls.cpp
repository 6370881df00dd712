/*
 * Drives the company form's small controls one at a time, outside the editor page and without a
 * service. A test builds its control on the stack, resizes and shows it where layout or clicks
 * matter, then reads back its geometry, its text or the values its callback received. Text size is
 * a setting shared by the whole process, so the tests that scale it depend on the reset that runs
 * after each of them. Layout results are mostly awaited with the QTRY macros, because a resize may
 * take effect after the call returns.
 */
#include "company/company_form_controls.h"
#include "company/company_section_nav.h"
#include "company/company_tiles.h"
#include "kit/sheet_choice_chip.h"
#include "platform/display_settings.h"
#include "support/test_look.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

class CompanyControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { applyTestLook(); }
    // The scale lives in a singleton. Left at 2.0 or 1.2 it would change the sizes the next test
    // measures. Qt Test runs this after a failed check too.
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }

    void sectionNavFollowsTheTextSize()
    {
        // A static height, asked before any bar exists, so it depends on the text scale alone.
        QCOMPARE(CompanySectionNav::barHeight(), 61);
        CompanySectionNav nav({{CompanyEditorSection::bank, "Bank", true}}, CompanyEditorSection::identity,
                              {});
        QVERIFY(nav.chip(CompanyEditorSection::bank)->sizeHint().height() >= 28);
        // The third value of the entry, true here, is what adds "offen" to the label.
        QCOMPARE(nav.chip(CompanyEditorSection::bank)->shownText(), QStringLiteral("Bank offen"));
        QCOMPARE(nav.chip(CompanyEditorSection::bank)->objectName(), QStringLiteral("company-section-bank"));
        // The bar already exists when the scale changes, so the height check below also proves
        // that a live bar resizes itself instead of having to be built again.
        DisplaySettings::instance().setTextScale(2.0);
        QCOMPARE(CompanySectionNav::chipRowHeight() - 16, 36.4);
        // The chip row is 36.4 + 16 = 52.4 high and the other 17 pixels make 69.4. Rounding to the
        // nearest pixel would give 69 and cut the row, so the height goes up to 70.
        QCOMPARE(CompanySectionNav::barHeight(), 70); // 69.4, whole pixels
        QCOMPARE(nav.height(), 70);
        // The chip is as high as the row asks, or its line of text: no padding above and below.
        const int doubled = nav.chip(CompanyEditorSection::bank)->sizeHint().height();
        // A range, because the chip takes the larger of the row's 36.4 and its line of text, and
        // the latter depends on the font in use.
        QVERIFY2(doubled >= 36 && doubled <= 40, qPrintable(QString::number(doubled)));
    }

    void tappingAChipReportsItsSection()
    {
        // Declared before the bar, since the callback holds a reference to it and must not outlive
        // it.
        QList<CompanyEditorSection> selected;
        CompanySectionNav nav({{CompanyEditorSection::identity, "Stammdaten", false},
                               {CompanyEditorSection::bank, "Bank", false}},
                              CompanyEditorSection::identity,
                              [&selected](CompanyEditorSection section) { selected << section; });
        nav.resize(400, nav.height());
        nav.show();
        // This chip is current already and still reports its tap, so the expected list holds both
        // sections.
        QTest::mouseClick(nav.chip(CompanyEditorSection::identity), Qt::LeftButton);
        QTest::mouseClick(nav.chip(CompanyEditorSection::bank), Qt::LeftButton);
        QCOMPARE(selected, (QList{CompanyEditorSection::identity, CompanyEditorSection::bank}));
        // The page decides what is current, not the tap.
        QVERIFY(nav.chip(CompanyEditorSection::identity)->isCurrent());
        // A checkable button would switch itself on when clicked; the tapped chip must stay off
        // until it is told otherwise.
        QVERIFY(!nav.chip(CompanyEditorSection::bank)->isChecked());
    }

    void fieldPairStacksByScaledWidth_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("default size") << 1.0 << false;
        QTest::newRow("larger text") << 1.2 << true;
    }

    void fieldPairStacksByScaledWidth()
    {
        QFETCH(double, scale);
        QFETCH(bool, stacked);
        DisplaySettings::instance().setTextScale(scale);
        // The limit of 280 grows with the text. At 1.0 the 300 pixels suffice and the fields stand
        // side by side; at 1.2 the pair needs 280 * 1.2 = 336 and stacks.
        CompanyFieldPair pair(new QLabel("PLZ"), new QLabel("Ort"), 280, 1, 1);
        pair.resize(300, 80);
        pair.show();
        QTRY_COMPARE(pair.isStacked(), stacked);
    }

    void actionBarStacksTwoButtonsOnly()
    {
        auto *save = new QPushButton("Speichern");
        auto *cancel = new QPushButton("Abbrechen");
        CompanyActionBar two(save, cancel);
        // 302 pixels are too narrow for two buttons. Stacked, the save button stands on top; side
        // by side, at 600 below, it stands on the right.
        two.resize(270 + 32, 120);
        two.show();
        QTRY_VERIFY(two.isStacked());
        QTRY_VERIFY(save->geometry().bottom() < cancel->geometry().top());
        // A single button has nothing to stack with, so even 200 pixels, less than what stacked
        // the two, leave the bar as it is.
        CompanyActionBar one(new QPushButton("Unternehmen anlegen"));
        one.resize(200, 80);
        one.show();
        QVERIFY(!one.isStacked());
        // Widening the same bar shows that stacking is undone and not decided once.
        two.resize(600, 120);
        QTRY_VERIFY(!two.isStacked());
        QTRY_VERIFY(cancel->geometry().right() < save->geometry().left());
    }

    void swatchReadsColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::newRow("lower case") << "#1463ff"
                                    << "#1463ff";
        QTest::newRow("blanks around") << "  #081331 "
                                       << "#081331";
        QTest::newRow("no hash") << "1463FF"
                                 << "";
        QTest::newRow("five digits") << "#1463F"
                                     << "";
        // Worth its own row because QColor would accept eight digits, reading the first two as
        // alpha.
        QTest::newRow("eight digits") << "#1463FF00"
                                      << "";
    }

    void swatchReadsColours()
    {
        QFETCH(QString, text);
        QFETCH(QString, colour);
        const std::optional<QColor> parsed = CompanyColorSwatch::parse(text);
        // QColor::name() writes lower case, hence the expected values do as well. An empty string
        // stands for a text that was refused.
        QCOMPARE(parsed ? parsed->name() : QString(), colour);
        CompanyColorSwatch swatch(text);
        // A refused text leaves the swatch white.
        QCOMPARE(swatch.shownColor(), parsed.value_or(QColor(Qt::white)));
    }

    void tilesAndPills()
    {
        // A name of blanks has no initials to take, so the tile falls back to "UN".
        QCOMPARE(CompanyInitialsTile("   ", false).initialsText(), QStringLiteral("UN"));
        QCOMPARE(CompanyInitialsTile("Tischlerei Holz", true).initialsText(), QStringLiteral("TH"));

        QStringList chosen;
        CompanyChoicePills pills("Rechtsform", "GMBH", {{"OG", "OG"}, {"GMBH", "GmbH"}},
                                 [&chosen](const QString &value) { chosen << value; });
        pills.show();
        // The name joins the group's label and the option's value. The legal form tests find their
        // pills by this pattern.
        QCOMPARE(pills.chip("GMBH")->objectName(), QStringLiteral("company-choice-Rechtsform-GMBH"));
        QTest::mouseClick(pills.chip("GMBH"), Qt::LeftButton);
        // Unlike a section chip, the pill that is already chosen reports nothing when tapped.
        QVERIFY(chosen.isEmpty());
        QTest::mouseClick(pills.chip("OG"), Qt::LeftButton);
        QCOMPARE(chosen, QStringList{"OG"});
    }
};

QTEST_MAIN(CompanyControlsTest)
#include "tst_company_controls.moc"
