/*
 * Checks how the editor arrives at a person type and legal form: guessed from the company's name,
 * picked by the user, or taken from a stored company. The rig opens the editor, retypes the name
 * key by key and reads the outcome from the form's current values, so no request has to be
 * inspected. A guess holds until the user chooses, and a stored company is not guessed at. In the
 * onboarding, business type cards take the place of the person type switch, and the last test
 * measures those cards alone.
 */
#include "company/company_business_type_cards.h"
#include "company/company_editor_page.h"
#include "company/company_form_controls.h"
#include "kit/app_segmented.h"
#include "kit/sheet_choice_chip.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// The company editor over a first page, to pick and guess the legal form in.
struct LegalFormRig : ShellWindowRig
{
    explicit LegalFormRig(const QJsonArray &companies = {})
    {
        applyTestLook();
        rig.serveCompanies(companies);
        rig.signIn();
    }

    void open(std::optional<QJsonObject> company, bool onboarding, QSize size = QSize(1280, 860))
    {
        showPage(new QWidget(), size);
        page = new CompanyEditorPage(*rig.controller, company, CompanyEditorSection::identity, onboarding);
        // The task is dropped because these tests do not look at what the editor returns when it
        // closes.
        Q_UNUSED(navigator->push(page));
        QTRY_VERIFY(page->isVisible());
    }

    // The name is guessed at after each key, so unfinished names are seen too. "Muster GmbH & Co.
    // KG" passes through "Muster GmbH" on the way, and the final guess has to replace the earlier
    // one.
    void retypeName(const QString &name) const
    {
        QLineEdit *line = page->field(QStringLiteral("name"))->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, name);
    }

    QString personType() const { return page->currentValues().personType; }
    QString legalForm() const { return page->currentValues().legalForm; }
    QString custom() const { return page->field(QStringLiteral("customLegalForm"))->text(); }
    bool customShown() const { return page->field(QStringLiteral("customLegalForm"))->isVisible(); }
    // An empty value is valid here and finds the pill that stands for no legal form.
    SheetChoiceChip *pill(const QString &value) const
    {
        return key<SheetChoiceChip>(QStringLiteral("company-choice-Rechtsform-") + value);
    }
    void click(QWidget *widget) const
    {
        // In a helper a failed QVERIFY marks the test as failed but returns from the helper alone;
        // the calling test runs on.
        QVERIFY(widget && widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    QPointer<CompanyEditorPage> page;
};

} // namespace

class CompanyLegalFormTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { DisplaySettings::instance().setReduceMotion(true); }

    void theNameTellsTheLegalFormUntilOneIsChosen()
    {
        LegalFormRig s;
        s.open(std::nullopt, false);
        QCOMPARE(s.personType(), QStringLiteral("NATURAL_PERSON"));
        // The pills exist while a natural person is selected but are hidden, so they can be looked
        // up and asked.
        QVERIFY(!s.pill("KG")->isVisible());

        // Holds two legal forms. The whole company is a KG, so the ending decides and not the
        // "GmbH" before it.
        s.retypeName(QStringLiteral("Muster GmbH & Co. KG"));
        QCOMPARE(s.personType(), QStringLiteral("LEGAL_PERSON"));
        QCOMPARE(s.legalForm(), QStringLiteral("KG"));
        QVERIFY(s.pill("KG")->isChosen());
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("company-editor-identity"));

        // "e.U." has no pill of its own, so the guess selects free text and fills in the field.
        s.retypeName(QStringLiteral("Hans Muster e.U."));
        QCOMPARE(s.legalForm(), QStringLiteral("FREITEXT"));
        QCOMPARE(s.custom(), QStringLiteral("e.U."));
        QVERIFY(s.customShown());
        QVERIFY(s.pill("FREITEXT")->isChosen());

        s.retypeName(QStringLiteral("Hans Muster OG"));
        QCOMPARE(s.legalForm(), QStringLiteral("OG"));
        // Leaving free text empties its field as well, so no hidden "e.U." stays in the form.
        QCOMPARE(s.custom(), QString());
        QVERIFY(!s.customShown());
        // A name without a form leaves the last guess.
        s.retypeName(QStringLiteral("Hans Muster"));
        QCOMPARE(s.legalForm(), QStringLiteral("OG"));

        // Choosing "Natürliche Person" clears the form; back to legal shows no form chosen.
        s.click(s.key<QWidget>(QStringLiteral("app-segment-NATURAL_PERSON")));
        QCOMPARE(s.personType(), QStringLiteral("NATURAL_PERSON"));
        QCOMPARE(s.legalForm(), QString());
        QVERIFY(!s.pill("OG")->isVisible());
        s.click(s.key<QWidget>(QStringLiteral("app-segment-LEGAL_PERSON")));
        // The earlier OG does not come back: switching to a natural person dropped it for good.
        QVERIFY(s.pill(QString())->isChosen());

        // After a choice of the user the name tells nothing more.
        s.retypeName(QStringLiteral("Muster AG"));
        // The name ends in "AG", yet the form stays empty, because clicking a segment counted as
        // the user's choice.
        QCOMPARE(s.legalForm(), QString());
        s.click(s.pill("FREITEXT"));
        QVERIFY(s.customShown());
        QCOMPARE(s.page->field(QStringLiteral("customLegalForm"))->labelWidget()->text(),
                 QStringLiteral("Rechtsform Freitext"));
    }

    void aStoredCompanyIsNeverGuessed()
    {
        // Stored without a legal form, so there would be room for a guess if one were made.
        const QJsonObject company =
            json(R"({"id":4,"name":"Holz","version":1,"personType":"NATURAL_PERSON"})");
        LegalFormRig s(QJsonArray{company});
        s.open(company, false);
        s.retypeName(QStringLiteral("Holz GmbH"));
        QCOMPARE(s.personType(), QStringLiteral("NATURAL_PERSON"));
        QCOMPARE(s.legalForm(), QString());
    }

    void theOnboardingOffersBusinessTypes()
    {
        LegalFormRig s;
        s.open(std::nullopt, true);
        auto *cards = s.key<CompanyBusinessTypeCards>(QStringLiteral("company-business-types"));
        QVERIFY(cards && cards->isVisible());
        // In the onboarding the person type switch is not built at all, so the lookup finds null
        // and not a hidden widget.
        QVERIFY(!s.key<QWidget>(QStringLiteral("company-person-type")));
        QVERIFY(cards->card(QStringLiteral("einzelunternehmer"))->isSelected());

        s.retypeName(QStringLiteral("Sonnleitner GmbH"));
        // Guessing from the name works here too and selects a card instead of a pill.
        QVERIFY(cards->card(QStringLiteral("gmbh"))->isSelected());

        s.click(cards->card(QStringLiteral("sonstiges")));
        QCOMPARE(s.legalForm(), QStringLiteral("FREITEXT"));
        QVERIFY(s.customShown());
        QCOMPARE(s.page->field(QStringLiteral("customLegalForm"))->labelWidget()->text(),
                 QStringLiteral("Rechtsform"));
        QTest::qWait(50);
        saveScreenshot(s.window.get(), QStringLiteral("company-editor-business-types"));
        // Saving asks for the free text of "Sonstiges".
        s.tap(QStringLiteral("company-editor-save"));
        QCOMPARE(s.page->field(QStringLiteral("customLegalForm"))->shownError(),
                 QStringLiteral("Bitte gib die Rechtsform ein."));
        // Typing a form that has a card of its own selects that card, and the field goes.
        QLineEdit *line = s.page->field(QStringLiteral("customLegalForm"))->lineEdit();
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("Verein"));
        // The card is selected on the last letter, without leaving the field or saving. The free
        // text field then hides while it still has the focus.
        QVERIFY(cards->card(QStringLiteral("verein"))->isSelected());
        QVERIFY(!s.customShown());

        // This card fills in the same "e.U." that the name guess would; the plain sole trader card
        // then clears both the text and the form.
        s.click(cards->card(QStringLiteral("einzelunternehmer-eingetragen")));
        QCOMPARE(s.custom(), QStringLiteral("e.U."));
        s.click(cards->card(QStringLiteral("einzelunternehmer")));
        QCOMPARE(s.personType(), QStringLiteral("NATURAL_PERSON"));
        QCOMPARE(s.custom(), QString());
        QCOMPARE(s.legalForm(), QString());
    }

    void cardsStandTwoARowFrom560()
    {
        CompanyBusinessTypeCards cards(QStringLiteral("gmbh"), {});
        // One pixel below the limit, then exactly on it: 559 gives one column, 560 already gives
        // two.
        cards.resize(559, 600);
        cards.show();
        QTRY_COMPARE(cards.columns(), 1);
        cards.resize(560, 600);
        QTRY_COMPARE(cards.columns(), 2);
        // Equal y means that OG and KG share a row, and cards in a row must be equally high even
        // if their texts differ in length.
        QTRY_COMPARE(cards.card(QStringLiteral("og"))->y(), cards.card(QStringLiteral("kg"))->y());
        QCOMPARE(cards.card(QStringLiteral("og"))->height(), cards.card(QStringLiteral("kg"))->height());
    }
};

QTEST_MAIN(CompanyLegalFormTest)
#include "tst_company_legal_form.moc"
