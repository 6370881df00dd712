/*
 * Tests the e-mail and title inputs that offer completions in a pop-up, first as plain functions
 * that turn typed text into a list, then with key presses and clicks on a shown form. The form
 * fixture records the texts its fields report, so a test clears that record just before the step
 * it checks. What the pop-up offers is read back from its option widgets. Two tests check the
 * pop-up's width and height without showing it, and the last one fills a sample form at two window
 * sizes and saves pictures. Tests that type need an active window, because focus decides when a
 * list opens or closes.
 */
#include "kit/austrian_postal_codes.h"
#include "kit/decimal_text_field.h"
#include "kit/suggestion_fields.h"
#include "kit/suggestion_options_view.h"
#include "kit/text_label.h"
#include "shell/app_theme.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;

Q_DECLARE_METATYPE(QList<AcademicTitleSuggestion>)

namespace {

// Reduces titles to their short forms in the same order, so a filter result can be compared with a
// plain string list.
QStringList shortForms(const QList<AcademicTitleSuggestion> &titles)
{
    QStringList forms;
    for (const AcademicTitleSuggestion &title : titles)
        forms.append(title.shortForm);
    return forms;
}

// The texts the pop-up shows, read from its option views.
QStringList shownTexts(SuggestionPopup *popup)
{
    QStringList texts;
    // A closed pop-up counts as showing nothing, and its view is not read. An empty result alone
    // therefore does not tell a closed pop-up from an open one without options.
    if (!popup->isOpen())
        return texts;
    for (int i = 0; i < popup->view()->count(); ++i) {
        auto *text =
            popup->view()->optionAt(i)->findChild<TextLabel *>(QStringLiteral("suggestion-option-text"));
        // An option without the named label adds an empty string instead of being skipped. The
        // list keeps one entry per option, and a missing label shows up as a mismatch.
        texts.append(text ? text->text() : QString());
    }
    return texts;
}

// A form with an e-mail field, a title field and a plain field after them.
struct SuggestionForm
{
    SuggestionForm(bool titleEnabled = true)
    {
        auto *column = new QVBoxLayout(&window);
        EmailSuggestionFieldOptions emailOptions;
        emailOptions.label = QStringLiteral("Kunden-E-Mail");
        emailOptions.key = QStringLiteral("customer-email");
        // The callback captures this form, which stays at one address because its QWidget member
        // can be neither copied nor moved.
        emailOptions.onChanged = [this](const QString &text) { emailChanges.append(text); };
        email = new EmailSuggestionField(std::move(emailOptions), &window);

        TitleSuggestionFieldOptions titleOptions;
        titleOptions.label = QStringLiteral("Titel vor");
        titleOptions.suggestions = titlePrefixSuggestions();
        titleOptions.hint = QStringLiteral("Mag.");
        titleOptions.enabled = titleEnabled;
        titleOptions.key = QStringLiteral("customer-title-prefix");
        titleOptions.onChanged = [this](const QString &text) { titleChanges.append(text); };
        title = new TitleSuggestionField(std::move(titleOptions), &window);

        next = new QLineEdit(&window);
        column->addWidget(email);
        column->addWidget(title);
        column->addWidget(next);
        // The stretch takes the spare height of the 600 pixel window, so the fields sit at the top
        // with room below them for the pop-up.
        column->addStretch(1);
        window.resize(420, 600);
        window.show();
        // Without an active window hasFocus() would be false whatever the fields do. The result is
        // stored for the test to check, because a failing QVERIFY in here would only leave the
        // constructor and not end the test.
        active = QTest::qWaitForWindowActive(&window);
    }

    // Owns the fields as its children and deletes them with itself; the pointers below only refer
    // to them.
    QWidget window;
    EmailSuggestionField *email = nullptr;
    TitleSuggestionField *title = nullptr;
    QLineEdit *next = nullptr;
    QStringList emailChanges;
    QStringList titleChanges;
    bool active = false;
};

} // namespace

class TestSuggestionFields : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so no widget is built before the fonts and the look are in
    // place.
    void initTestCase()
    {
        loadTorvanaFonts();
        torvana::test::applyTestLook(torvana::test::TestMotion::unchanged);
    }

    // Together the rows fix the rules: outer blanks are dropped, the part behind the at sign is
    // matched as the start of a domain in either case, and a text with no local part, an inner
    // blank or two at signs gives nothing.
    void completesEmailAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");

        // The order counts, because string lists are compared position by position. The shorter
        // results below keep it too, with gmail.com before gmx.at.
        const QStringList all{"max@gmail.com", "max@gmx.at", "max@outlook.com", "max@icloud.com",
                              "max@aon.at"};
        QTest::newRow("local part only") << "max" << all;
        QTest::newRow("with the at sign") << "max@" << all;
        QTest::newRow("blanks around are trimmed") << "  max@ " << all;
        QTest::newRow("first letters of a domain") << "max@g" << QStringList{"max@gmail.com", "max@gmx.at"};
        // GM fits the start of gmail.com and gmx.at. The local part MaX comes back as typed, while
        // the domain takes the spelling of the list.
        QTest::newRow("upper-case domain matches, local case kept")
            << "MaX@GM" << QStringList{"MaX@gmail.com", "MaX@gmx.at"};
        QTest::newRow("full address in other case drops itself") << "MAX@GMAIL.COM" << QStringList{};
        // Only the exact match is dropped. None of the five domains is longer than gmx.at and
        // starts with it, so the result is empty here.
        QTest::newRow("full address leaves longer ones") << "max@gmx.at" << QStringList{};
        QTest::newRow("unknown domain") << "max@firma.at" << QStringList{};
        QTest::newRow("at sign alone") << "@" << QStringList{};
        QTest::newRow("blank inside") << "max mustermann" << QStringList{};
        QTest::newRow("two at signs") << "max@@gmail" << QStringList{};
        QTest::newRow("empty") << "   " << QStringList{};
    }

    void completesEmailAddresses()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QCOMPARE(emailSuggestionsFor(typed), expected);
    }

    void filtersTitles_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");

        // The match may lie anywhere in the short form: DDr. has it from the second letter, Mag.
        // Dr. after the blank. Its position does not rank the results, since Dr. med. univ. starts
        // with the letters and still comes last.
        QTest::newRow("dr") << "dr" << QStringList{"Dr.", "DDr.", "Mag. Dr.", "Dr. med. univ."};
        // The outer blanks must go before matching, because in Mag. (FH) brackets and not blanks
        // stand around the letters.
        QTest::newRow("FH") << " FH " << QStringList{"Mag. (FH)", "DI (FH)"};
        // Doktor is in the list as the long form of Dr., as the click test below shows, so the
        // empty result proves that the filter passes over long forms.
        QTest::newRow("long forms are not searched") << "Doktor" << QStringList{};
        // The expected value is taken from the list itself, so this row stays right when titles
        // are added.
        QTest::newRow("blank gives all") << "  " << shortForms(titlePrefixSuggestions());
    }

    void filtersTitles()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QCOMPARE(shortForms(filterTitleSuggestions(titlePrefixSuggestions(), typed)), expected);
    }

    void titleListsHoldTheirTitlesInOrder()
    {
        // The click test below expects the same 14 options, so adding a prefix title means
        // changing both numbers.
        QCOMPARE(titlePrefixSuggestions().size(), 14);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(titlePrefixSuggestions().first(),
                 (AcademicTitleSuggestion{QStringLiteral("Mag."), QStringLiteral("Magister")}));
        QCOMPARE(titlePrefixSuggestions().last().shortForm, QStringLiteral("KR"));
        QCOMPARE(titleSuffixSuggestions().size(), 12);
        QCOMPARE(titleSuffixSuggestions().first().shortForm, QStringLiteral("BA"));
        QCOMPARE(titleSuffixSuggestions().last().longForm, QStringLiteral("Master of Public Administration"));
    }

    void emailFieldOffersAndChoosesWithKeys()
    {
        SuggestionForm form;
        QVERIFY(form.active);
        QLineEdit *input = form.email->lineEdit();
        input->setFocus(Qt::MouseFocusReason);
        // Focus alone opens nothing here, since an empty text has no completions. The title field
        // differs: a blank text gives it the whole list.
        QVERIFY(!form.email->popup()->isOpen());

        QTest::keyClicks(input, QStringLiteral("Max@g"));
        QVERIFY(form.email->popup()->isOpen());
        QCOMPARE(shownTexts(form.email->popup()), (QStringList{"Max@gmail.com", "Max@gmx.at"}));
        QCOMPARE(form.email->popup()->view()->highlighted(), 0);
        // The pop-up stands under the field.
        const QWidget *view = form.email->popup()->view();
        QVERIFY(view->isVisible());
        // mapTo gives the field's lower edge in window coordinates. The view may start up to
        // shadowMargin above that edge, because its outer rectangle includes room for the shadow.
        QVERIFY(view->geometry().top() >= input->mapTo(&form.window, QPoint(0, input->height())).y() -
                                              SuggestionOptionsView::shadowMargin);

        // The highlight goes from 0 to 1 with the first press and stays at 1 with the second. It
        // stops at the last option; wrapping round would give 0.
        QTest::keyClick(input, Qt::Key_Down);
        QTest::keyClick(input, Qt::Key_Down);
        QCOMPARE(form.email->popup()->view()->highlighted(), 1);
        QVERIFY(form.email->popup()->view()->optionAt(1)->property("highlighted").toBool());
        // Forgets what was reported while typing, so the comparison below sees only the change
        // made by choosing, which must be reported once.
        form.emailChanges.clear();
        QTest::keyClick(input, Qt::Key_Return);

        QCOMPARE(form.email->text(), QStringLiteral("Max@gmx.at"));
        QCOMPARE(input->cursorPosition(), 10);
        QCOMPARE(form.emailChanges, QStringList{QStringLiteral("Max@gmx.at")});
        QVERIFY(!form.email->popup()->isOpen());
        QVERIFY(input->hasFocus());

        // Editing again brings completions back; leaving the field closes them.
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClick(input, Qt::Key_Backspace);
        QCOMPARE(shownTexts(form.email->popup()), (QStringList{"Max@gmail.com", "Max@gmx.at"}));
        form.next->setFocus(Qt::TabFocusReason);
        QVERIFY(!form.email->popup()->isOpen());
    }

    // Return has two meanings: with an open list it chooses and the input keeps the focus, as in
    // the test above; without one the text stays as typed and the focus leaves the input.
    void emailFieldWithoutOptionsLetsEnterMoveOn()
    {
        SuggestionForm form;
        QVERIFY(form.active);
        QLineEdit *input = form.email->lineEdit();
        input->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(input, QStringLiteral("max@firma.at"));
        QVERIFY(!form.email->popup()->isOpen());
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(form.email->text(), QStringLiteral("max@firma.at"));
        QVERIFY(!input->hasFocus());
    }

    void titleFieldChoosesWithAClick()
    {
        SuggestionForm form;
        QVERIFY(form.active);
        QLineEdit *input = form.title->lineEdit();
        input->setFocus(Qt::MouseFocusReason);
        // The title field opens as soon as it gets the focus and offers the full prefix list for
        // its empty text.
        QCOMPARE(shownTexts(form.title->popup()).size(), 14);

        QTest::keyClicks(input, QStringLiteral("dr"));
        QCOMPARE(shownTexts(form.title->popup()), (QStringList{"Dr.", "DDr.", "Mag. Dr.", "Dr. med. univ."}));
        auto *detail = form.title->popup()->view()->optionAt(0)->findChild<TextLabel *>(
            QStringLiteral("suggestion-option-detail"));
        QVERIFY(detail);
        QCOMPARE(detail->text(), QStringLiteral("Doktor"));
        // 260 is the same minimum that the width rows below use for a title.
        QVERIFY(form.title->popup()->view()->width() >= 260);

        form.titleChanges.clear();
        QWidget *first = form.title->popup()->view()->optionAt(0);
        // The click goes straight to the option widget, so the position is given in the option's
        // own coordinates.
        QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
        QCOMPARE(form.title->text(), QStringLiteral("Dr."));
        QCOMPARE(form.titleChanges, QStringList{QStringLiteral("Dr.")});
        QVERIFY(!form.title->popup()->isOpen());
        // A click on an option must leave the focus in the input, so that the user can type on
        // after choosing.
        QVERIFY(input->hasFocus());
    }

    void disabledTitleFieldOffersNothing()
    {
        SuggestionForm form(false);
        QVERIFY(form.active);
        // An enabled field would find titles for Dr, so the closed pop-up is due to the disabled
        // state and not to a lack of matches.
        form.title->setText(QStringLiteral("Dr"));
        form.title->lineEdit()->setFocus(Qt::MouseFocusReason);
        QVERIFY(!form.title->popup()->isOpen());
        QVERIFY(!form.title->lineEdit()->isEnabled());
    }

    // The rows follow one calculation: raise the field's width to the minimum, cap it at 420, then
    // cap it at the window's width less 32.
    void popupWidthStaysWithinItsBounds_data()
    {
        QTest::addColumn<int>("minimumWidth");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("fieldWidth");
        QTest::addColumn<int>("expected");

        QTest::newRow("email follows the field") << 0 << 1280 << 300 << 300;
        QTest::newRow("email capped at 420") << 0 << 1280 << 700 << 420;
        // 390 - 32 = 358, which is less than both the field's 380 and the cap of 420.
        QTest::newRow("email capped by a narrow window") << 0 << 390 << 380 << 358;
        QTest::newRow("title at least 260") << 260 << 1280 << 120 << 260;
        // 250 - 32 = 218, so the window's limit wins even over the minimum of 260.
        QTest::newRow("title in a tiny window") << 260 << 250 << 120 << 218;
    }

    void popupWidthStaysWithinItsBounds()
    {
        QFETCH(int, minimumWidth);
        QFETCH(int, windowWidth);
        QFETCH(int, fieldWidth);
        QFETCH(int, expected);
        // Bare widgets serve as options, since only the width calculation is checked and both
        // widths are passed in.
        SuggestionOptionsView view(
            1, [](int, QWidget *parent) { return new QWidget(parent); }, {}, minimumWidth);
        QCOMPARE(view.cardWidth(windowWidth, fieldWidth), expected);
    }

    void manyOptionsScrollWithinTheMaximumHeight()
    {
        SuggestionOptionsView view(
            14, [](int, QWidget *parent) { return new QWidget(parent); }, {}, 260);
        QCOMPARE(view.cardHeight(), SuggestionOptionsView::maxHeight);
        SuggestionOptionsView small(
            2, [](int, QWidget *parent) { return new QWidget(parent); }, {}, 260);
        // Two options need at least 2 * 44 = 88 pixels. Staying under the maximum shows that the
        // height follows the number of options.
        QVERIFY(small.cardHeight() >= 2 * 44 && small.cardHeight() < SuggestionOptionsView::maxHeight);
    }

    void sampleFormScreenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << QSize(1280, 860);
        QTest::newRow("handset") << QSize(390, 844);
    }

    void sampleFormScreenshots()
    {
        QFETCH(QSize, size);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(16, 16, 16, 16);

        AppTextFieldOptions plzOptions;
        plzOptions.label = QStringLiteral("PLZ");
        plzOptions.helperText = QStringLiteral("Ort wird bei österreichischer PLZ ergänzt.");
        auto *plz = new AppTextField(plzOptions, &window);
        AppTextFieldOptions cityOptions;
        cityOptions.label = QStringLiteral("Ort");
        auto *city = new AppTextField(cityOptions, &window);
        // Naming city as the context object ends the connection when that field is deleted, so the
        // lambda cannot use a dangling pointer. A code that gives no place leaves the city's text
        // as it is.
        QObject::connect(plz, &AppTextField::textChanged, city, [city](const QString &code) {
            if (const auto place = resolveAustrianCityFromPostalCode(code))
                city->setText(*place);
        });

        DecimalTextFieldOptions quantityOptions;
        quantityOptions.label = QStringLiteral("Menge");
        quantityOptions.maxFractionDigits = 4;
        quantityOptions.step = 1;
        quantityOptions.minimum = 0;
        auto *quantity = new DecimalTextField(quantityOptions, &window);
        DecimalTextFieldOptions taxOptions;
        taxOptions.label = QStringLiteral("Steuersatz");
        taxOptions.suffix = QStringLiteral("%");
        auto *tax = new DecimalTextField(taxOptions, &window);

        TitleSuggestionFieldOptions titleOptions;
        titleOptions.label = QStringLiteral("Titel nach");
        titleOptions.suggestions = titleSuffixSuggestions();
        titleOptions.hint = QStringLiteral("BA");
        auto *title = new TitleSuggestionField(titleOptions, &window);
        EmailSuggestionFieldOptions emailOptions;
        emailOptions.label = QStringLiteral("Kunden-E-Mail");
        auto *email = new EmailSuggestionField(emailOptions, &window);

        // The casts give the braced list a single element type, which the loop needs because the
        // field classes differ. The order here is the order from top to bottom.
        for (QWidget *w :
             {static_cast<QWidget *>(plz), static_cast<QWidget *>(city), static_cast<QWidget *>(quantity),
              static_cast<QWidget *>(tax), static_cast<QWidget *>(title), static_cast<QWidget *>(email)})
            column->addWidget(w);
        column->addStretch(1);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        plz->lineEdit()->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(plz->lineEdit(), QStringLiteral("1140"));
        QCOMPARE(city->text(), QStringLiteral("Wien"));
        quantity->lineEdit()->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(quantity->lineEdit(), QStringLiteral("2,5"));
        tax->lineEdit()->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(tax->lineEdit(), QStringLiteral("20"));
        email->lineEdit()->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(email->lineEdit(), QStringLiteral("anna.huber@"));
        // With nothing behind the at sign all five domains are offered, and Down moves the
        // highlight off the first one for the picture.
        QTest::keyClick(email->lineEdit(), Qt::Key_Down);
        QVERIFY(email->popup()->isOpen());
        // Read after the focus has moved on, so a rewrite on leaving would show: 2,5 must not be
        // filled up to four fraction digits.
        QCOMPARE(quantity->text(), QStringLiteral("2,5"));
        // The percent sign is set as a suffix and is not part of text().
        QCOMPARE(tax->text(), QStringLiteral("20"));
        // The row's name ends the picture's name, as in kit3-input-helpers-desktop, so the two
        // sizes do not overwrite each other.
        test::saveScreenshot(&window, QStringLiteral("kit3-input-helpers-%1").arg(QTest::currentDataTag()));

        title->lineEdit()->setFocus(Qt::MouseFocusReason);
        QVERIFY(!email->popup()->isOpen());
        QTest::keyClicks(title->lineEdit(), QStringLiteral("m"));
        QCOMPARE(title->shownOptions().size(), 7);
        test::saveScreenshot(&window, QStringLiteral("kit3-title-options-%1").arg(QTest::currentDataTag()));
    }
};

// The include that follows is needed because a Q_OBJECT class defined in a .cpp file gets its
// meta-object code that way.
QTEST_MAIN(TestSuggestionFields)
#include "tst_suggestion_fields.moc"
