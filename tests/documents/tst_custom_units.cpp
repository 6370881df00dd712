/*
 * Tests a company's own invoice units, from the rules for their names up to the input field that
 * offers them. The functions that sort, validate, map and filter are checked mostly with tables.
 * Loading and caching run against a controller whose service has set answers and counts its
 * requests, and the field is driven by keys and clicks in a shown window. The cache tests fix the
 * clock before the first load, because the age of an entry decides whether it is read again, and
 * cleanup() resets the clock after each test.
 */
#include "core/clock.h"
#include "documents/custom_unit_settings.h"
#include "documents/custom_units.h"
#include "documents/invoice_unit_field.h"
#include "documents/invoice_unit_options.h"
#include "kit/app_text_field.h"
#include "kit/suggestion_options_view.h"
#include "kit/text_label.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;
using torvana::test::ControllerRig;
using torvana::test::StandInService;

namespace {

// Takes the ids from the caller, for checks that tell one unit from another by id, such as the
// rename rows of validatesNames().
QList<QJsonObject> units(const QList<std::pair<qint64, QString>> &entries)
{
    QList<QJsonObject> list;
    for (const auto &[id, name] : entries)
        list.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}});
    return list;
}

// The table tests call this as ::labels, because QFETCH declares a local variable of the same name
// that hides it.
QStringList labels(const QList<InvoiceUnitOption> &options)
{
    QStringList list;
    for (const InvoiceUnitOption &option : options)
        list.append(option.label);
    return list;
}

// Numbers the units from 1 in list order. Names go in unchanged, blanks included, so a test can
// serve names that the loader has to trim or drop.
QJsonArray unitArray(const QStringList &names)
{
    QJsonArray array;
    qint64 id = 1;
    for (const QString &name : names)
        array.append(QJsonObject{{QStringLiteral("id"), id++}, {QStringLiteral("name"), name}});
    return array;
}

// A signed-in controller of company 5 whose catalogue answers with the names.
struct UnitRig : ControllerRig
{
    // Both answers are set before signIn(), so they are in place for whatever it reads. Company 5
    // is the selected one afterwards, and loadCompanyCustomUnitNames() asks for the units of the
    // selected company.
    explicit UnitRig(const QStringList &names = {})
    {
        serveUnits(names);
        serveCompanies({torvana::test::company(5)});
        signIn();
    }

    // Can be called again in the middle of a test: the later answer replaces the earlier one,
    // while requests already counted stay counted.
    void serveUnits(const QStringList &names)
    {
        service.on(QStringLiteral("GET"), QStringLiteral("/api/custom-units"),
                   StandInService::json(torvana::test::page(unitArray(names))));
    }

    // Gives a running total since the rig was built, so a total that does not change after a load
    // proves that the cache answered.
    int unitRequests() const { return count(QStringLiteral("GET"), QStringLiteral("/api/custom-units")); }
};

const QDateTime kStart(QDate(2025, 3, 1), QTime(10, 0));

// A shown window with a unit field whose caller stores each pick, as a line editor does.
struct UnitFieldHost
{
    // The stretch goes above or below the two inputs and so pushes them to the foot or the top of
    // the window, which decides on which side the list has room.
    UnitFieldHost(const QString &unitType, const QString &customName, const QStringList &names,
                  int windowHeight = 420, bool fieldAtBottom = false)
    {
        auto *column = new QVBoxLayout(&window);
        if (fieldAtBottom)
            column->addStretch(1);
        InvoiceUnitFieldOptions options;
        options.unitType = unitType;
        options.customUnitName = customName;
        options.customUnitNames = names;
        // The callback reaches field through this when a pick happens, by which time the
        // assignment below has run. It hands the pick back with setValues(), so the field shows
        // what its caller has stored. The names are captured as a copy because the constructor's
        // argument may be gone by then.
        options.onSelected = [this, names](const InvoiceUnitSelection &selection) {
            picks.append(selection);
            field->setValues(selection.unitType, selection.customUnitName, names);
        };
        field = new InvoiceUnitField(std::move(options), &window);
        other = new QLineEdit(&window);
        column->addWidget(field);
        column->addWidget(other);
        if (!fieldAtBottom)
            column->addStretch(1);
        window.resize(420, windowHeight);
        window.show();
        // A QVERIFY here would only leave the constructor and let the test run on, so the result
        // is stored and each test checks it first.
        active = QTest::qWaitForWindowActive(&window);
    }

    QLineEdit *line() const { return field->lineEdit(); }

    // Reads the entries as the user sees them, from top to bottom. A closed popup gives an empty
    // list, and an entry without a label gives an empty string, so that count and positions still
    // match the view.
    QStringList shownLabels() const
    {
        QStringList texts;
        SuggestionPopup *popup = field->popup();
        if (!popup->isOpen())
            return texts;
        for (int i = 0; i < popup->view()->count(); ++i) {
            // An entry either holds its text in a child of this name or is itself the label, so
            // the child is tried first and the entry second.
            auto *text =
                popup->view()->optionAt(i)->findChild<TextLabel *>(QStringLiteral("suggestion-option-text"));
            if (!text)
                text = qobject_cast<TextLabel *>(popup->view()->optionAt(i));
            texts.append(text ? text->text() : QString());
        }
        return texts;
    }

    // Parent of both inputs, which are deleted with it, so the pointers below own nothing.
    QWidget window;
    InvoiceUnitField *field = nullptr;
    QLineEdit *other = nullptr;
    // Holds the selections in the order they were reported; an empty list proves that nothing was
    // picked.
    QList<InvoiceUnitSelection> picks;
    bool active = false;
};

} // namespace

Q_DECLARE_METATYPE(QList<InvoiceUnitOption>)

class CustomUnitsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and data row, also after a failed one, so that a fixed time
    // does not reach the next test.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void sortsNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        // Compared as uber, ueber and ufer: Ü counts as u and not as ue, and the second letters b,
        // e and f give the order.
        QTest::newRow("umlauts read as base letters")
            << QStringList{"Ufer", "ueber", "Über"} << QStringList{"Über", "ueber", "Ufer"};
        // kiste and Kiste compare as equal, so their order in the input decides; the sort has to
        // be stable.
        QTest::newRow("equal names keep their order")
            << QStringList{"kiste", "Box", "Kiste"} << QStringList{"Box", "kiste", "Kiste"};
        // Compared as massband, masse and mast. The blank before Masse is skipped in the
        // comparison but kept in the result.
        QTest::newRow("sharp s as ss, blanks ignored")
            << QStringList{"Mast", " Masse", "Maßband"} << QStringList{"Maßband", " Masse", "Mast"};
    }

    void sortsNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        QCOMPARE(sortCustomUnitNames(names), sorted);
        QCOMPARE(compareCustomUnitNames(QStringLiteral("Kiste"), QStringLiteral(" kiste ")), 0);
        // The same names as stored units must come out in the same order, so that both sorts
        // follow one rule. The three fixed ids expect three names in each row; value() would fill
        // a shorter row with an empty name.
        const QList<QJsonObject> maps =
            units({{1, names.value(0)}, {2, names.value(1)}, {3, names.value(2)}});
        QStringList byName;
        for (const QJsonObject &unit : CustomUnitSettings::sortByName(maps))
            byName.append(unit.value(QStringLiteral("name")).toString());
        QCOMPARE(byName, sorted);
    }

    void validatesNames_data()
    {
        QTest::addColumn<QString>("name");
        // The id of the unit being renamed, or nothing for a new unit. In the message column an
        // empty text means that the name is accepted.
        QTest::addColumn<std::optional<qint64>>("ownId");
        QTest::addColumn<QString>("message");
        const std::optional<qint64> none;
        QTest::newRow("blank") << "   " << none << "Bitte gib einen Namen ein.";
        QTest::newRow("standard with blanks")
            << "  Stück " << none << "Diese Einheit ist bereits als Standardeinheit vorhanden.";
        // Stück is refused in the spelling with ue as well, whatever the case, because a user
        // would read both as the same unit.
        QTest::newRow("stueck in capitals")
            << "STUECK" << none << "Diese Einheit ist bereits als Standardeinheit vorhanden.";
        QTest::newRow("hour in small letters, blanks inside")
            << "  stunde " << none << "Diese Einheit ist bereits als Standardeinheit vorhanden.";
        QTest::newRow("unit in capitals")
            << "EINHEIT" << none << "Diese Einheit ist bereits als Standardeinheit vorhanden.";
        QTest::newRow("flat") << "Pauschal" << none
                              << "Diese Einheit ist bereits als Standardeinheit vorhanden.";
        QTest::newRow("freitext") << "Freitext" << none
                                  << "Diese Einheit ist bereits als Standardeinheit vorhanden.";
        // Only the shown labels are reserved: HOUR is the key behind Stunde and may be used as a
        // name.
        QTest::newRow("type key is no label") << "HOUR" << none << "";
        QTest::newRow("abbreviation") << "Std" << none << "";
        QTest::newRow("existing other case") << "kg" << none << "Diese Einheit gibt es bereits.";
        // Unit 2 is stored as "KG ", which equals this name once case and outer blanks are
        // ignored. It passes only because ownId leaves that unit out; the next row has the same
        // ownId but meets unit 1.
        QTest::newRow("own name on rename") << "KG" << std::optional<qint64>(2) << "";
        QTest::newRow("other unit on rename")
            << "Tag" << std::optional<qint64>(2) << "Diese Einheit gibt es bereits.";
        QTest::newRow("80 characters") << QString(80, QLatin1Char('x')) << none << "";
        // 40 + 5 + 40 make 85 characters as typed. The inner blanks shrink to one, which leaves
        // 81, one over the limit, so the length has to be measured after that step.
        QTest::newRow("81 after collapsing")
            << QString(40, QLatin1Char('x')) + "     " + QString(40, QLatin1Char('y')) << none
            << "Der Name darf maximal 80 Zeichen lang sein.";
        QTest::newRow("inner blanks count once") << "a   b" << none << "";
    }

    void validatesNames()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<qint64>, ownId);
        QFETCH(QString, message);
        const QList<QJsonObject> stored = units({{1, QStringLiteral("Tag")}, {2, QStringLiteral("KG ")}});
        // validateName() returns no value for an accepted name, which value_or() turns into the
        // table's empty message.
        QCOMPARE(CustomUnitSettings::validateName(name, stored, ownId).value_or(QString()), message);
    }

    void buildsOptions_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("customName");
        QTest::addColumn<QString>("unitType");
        QTest::addColumn<QStringList>("labels");
        const QStringList standard{"Stunde", "Einheit", "Pauschal", "Stück", "Freitext"};
        // " tag" and "Tag " compare as equal, so the sort leaves " tag" in front; it gives the
        // option, trimmed to tag, and the later one is dropped. Monat sorts before it, and the
        // company's units follow the five standard ones.
        QTest::newRow("case and blanks give one option, the first sorted")
            << QStringList{" tag", "Tag ", "Monat"} << ""
            << "HOUR" << standard + QStringList{"Monat", "tag"};
        // A line keeps its own unit as an option even when the catalogue does not have it, so its
        // current value can still be shown and picked.
        QTest::newRow("line's own name missing from the catalogue")
            << QStringList{"Monat"} << " Nacht "
            << "CUSTOM" << standard + QStringList{"Monat", "Nacht"};
        // monat matches Monat without regard to case, so no second option is added and the
        // catalogue's spelling stays.
        QTest::newRow("line's own name already in the catalogue")
            << QStringList{"Monat"} << "monat"
            << "CUSTOM" << standard + QStringList{"Monat"};
        // A type outside the known ones is labelled with its key, so the line's current value
        // still has an entry.
        QTest::newRow("unknown type after the company units")
            << QStringList{"Monat"} << ""
            << "KM" << standard + QStringList{"Monat", "KM"};
    }

    void buildsOptions()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, customName);
        QFETCH(QString, unitType);
        QFETCH(QStringList, labels);
        const QList<InvoiceUnitOption> options = invoiceUnitOptions(names, customName, unitType);
        QCOMPARE(::labels(options), labels);
    }

    // A select value packs type and name into one string. Going in, the custom name is trimmed,
    // and a blank one leaves plain CUSTOM. Coming back, the text after the prefix is taken as it
    // stands, so "CUSTOM_UNIT: Tag" keeps its blank. The second argument is the name at hand:
    // plain CUSTOM keeps it, a standard type drops it.
    void mapsSelectValues()
    {
        QCOMPARE(invoiceUnitSelectValue("CUSTOM", " Tag "), QStringLiteral("CUSTOM_UNIT:Tag"));
        QCOMPARE(invoiceUnitSelectValue("CUSTOM", "  "), QStringLiteral("CUSTOM"));
        QCOMPARE(invoiceUnitSelectValue("HOUR", "Tag"), QStringLiteral("HOUR"));
        QCOMPARE(invoiceUnitFromSelectValue("CUSTOM_UNIT: Tag", "x"),
                 (InvoiceUnitSelection{"CUSTOM", " Tag"}));
        QCOMPARE(invoiceUnitFromSelectValue("CUSTOM", "Tag"), (InvoiceUnitSelection{"CUSTOM", "Tag"}));
        QCOMPARE(invoiceUnitFromSelectValue("PIECE", "Tag"), (InvoiceUnitSelection{"PIECE", ""}));
    }

    void offersForTypedText_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("labels");
        // A query of blanks counts as empty. Freitext is left out because the line has a standard
        // type; the next row shows the case that brings it back.
        QTest::newRow("empty offers all but Freitext")
            << "  "
            << "HOUR" << QStringList{"Stunde", "Einheit", "Pauschal", "Stück", "Monat"};
        QTest::newRow("Freitext for a custom line without a name")
            << ""
            << "CUSTOM" << QStringList{"Stunde", "Einheit", "Pauschal", "Stück", "Freitext", "Monat"};
        // st is found in Stunde and Stück without regard to case. As it is no whole label, the
        // entry that adopts the typed text follows the matches.
        QTest::newRow("part of labels adds the typed text")
            << "st"
            << "HOUR" << QStringList{"Stunde", "Stück", "„st“ verwenden"};
        // Umlauts are letters of their own here: "Stu" is no part of "Stück".
        QTest::newRow("no umlaut folding") << "Stu"
                                           << "HOUR" << QStringList{"Stunde", "„Stu“ verwenden"};
        // A label typed in full, whatever its case, leaves nothing to adopt, so the entry for the
        // typed text is missing.
        QTest::newRow("a whole label alone") << "stunde"
                                             << "UNIT" << QStringList{"Stunde"};
        QTest::newRow("nothing known") << "Kiste"
                                       << "HOUR" << QStringList{"„Kiste“ verwenden"};
    }

    void offersForTypedText()
    {
        QFETCH(QString, query);
        QFETCH(QString, selected);
        QFETCH(QStringList, labels);
        const QList<InvoiceUnitOption> options = invoiceUnitOptions({"Monat"}, "", selected);
        QCOMPARE(::labels(invoiceUnitAutocompleteOptions(options, query, selected)), labels);
    }

    void adoptsAtMostFortyCharacters()
    {
        // The first 40 characters are the 39 letters and the blank; trimming takes the blank off,
        // so the adopted name has 39. The option's value and typedText keep all 45 characters, as
        // only the name is cut.
        const QString typed = QString(39, QLatin1Char('a')) + QStringLiteral(" bcdef");
        QCOMPARE(typed.size(), 45);
        const QList<InvoiceUnitOption> offered =
            invoiceUnitAutocompleteOptions(invoiceUnitOptions({}, "", "HOUR"), typed, "HOUR");
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().value, QStringLiteral("create:") + typed);
        QCOMPARE(offered.first().typedText, std::optional<QString>(typed));
        QCOMPARE(offered.first().customUnitName, QString(39, QLatin1Char('a')));
    }

    void cachesNamesPerCompany()
    {
        Clock::setNowForTesting(kStart);
        UnitRig rig({"Tag", " Über ", "abo"});
        AppController &c = *rig.controller;
        const QStringList sorted{"abo", "Tag", "Über"};
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), sorted);
        const StandInService::Request asked =
            rig.service.requests(QStringLiteral("GET"), QStringLiteral("/api/custom-units")).value(0);
        QCOMPARE(asked.queryValue(QStringLiteral("size")), QStringLiteral("200"));
        QCOMPARE(asked.queryValue(QStringLiteral("companyId")), QStringLiteral("5"));

        // An entry serves for less than 120 seconds: at 119 the total stays at 1, while at exactly
        // 120 the names are read again and the new answer shows.
        Clock::setNowForTesting(kStart.addSecs(119));
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), sorted);
        QCOMPARE(rig.unitRequests(), 1);

        Clock::setNowForTesting(kStart.addSecs(120));
        rig.serveUnits({"Monat"});
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), QStringList{"Monat"});
        QCOMPARE(rig.unitRequests(), 2);

        // Dropping company 6 leaves the entry of company 5 alone, so the total stays at 2.
        // Dropping company 5, or naming no company at all, forces a new read each time.
        invalidateCompanyCustomUnits(c, 6);
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), QStringList{"Monat"});
        QCOMPARE(rig.unitRequests(), 2);
        invalidateCompanyCustomUnits(c, 5);
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), QStringList{"Monat"});
        QCOMPARE(rig.unitRequests(), 3);
        invalidateCompanyCustomUnits(c, std::nullopt);
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), QStringList{"Monat"});
        QCOMPARE(rig.unitRequests(), 4);

        // Open editors hear of every drop while they live.
        int heard = 0;
        auto *editor = new QObject;
        // The editor object is the context of the registration, so deleting it ends the notices
        // and heard stays at 1 after the next drop.
        onCompanyCustomUnitsInvalidated(c, editor, [&heard] { ++heard; });
        invalidateCompanyCustomUnits(c, 5);
        QCOMPARE(heard, 1);
        delete editor;
        invalidateCompanyCustomUnits(c, 5);
        QCOMPARE(heard, 1);
    }

    void failedLoadGivesStaleNames()
    {
        Clock::setNowForTesting(kStart);
        UnitRig rig({"Tag"});
        AppController &c = *rig.controller;
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), QStringList{"Tag"});
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/custom-units"),
                       StandInService::error(500));
        // 300 seconds are past the 120 an entry serves, so the load does ask and gets the error;
        // the old names are only its fallback.
        Clock::setNowForTesting(kStart.addSecs(300));
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), QStringList{"Tag"});
        // The stale entry stays: the next load asks again and still falls back to it.
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), QStringList{"Tag"});
        QCOMPARE(rig.unitRequests(), 3);
        // Invalidating takes the fallback away too, so the failed read now gives an empty list,
        // still without an error for the caller.
        invalidateCompanyCustomUnits(c, 5);
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), QStringList());
    }

    // A session reads its own names: those of the session before are neither served from the
    // cache nor given when its own read fails.
    void aNewSessionReadsItsOwnNames()
    {
        Clock::setNowForTesting(kStart);
        UnitRig rig({"Tag"});
        AppController &c = *rig.controller;
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), QStringList{"Tag"});
        // Authenticates the running controller again with no sign-out between. The user is the
        // same for token-2 and token-3, so those two sessions differ in nothing but the token.
        const auto signInAs = [&c](const QString &token) {
            const QJsonObject user{{QStringLiteral("id"), 8},
                                   {QStringLiteral("email"), QStringLiteral("bert@example.at")}};
            const QJsonObject answer{{QStringLiteral("token"), token}, {QStringLiteral("user"), user}};
            test::await(c.authenticate(answer));
        };

        signInAs(QStringLiteral("token-2"));
        QCOMPARE(c.selectedCompanyId(), std::optional<qint64>(5));
        // The clock has not moved since the first load, so the entry with Tag would still be fresh
        // by age; only the change of session explains the second request.
        rig.serveUnits({"Monat"});
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), QStringList{"Monat"});
        QCOMPARE(rig.unitRequests(), 2);

        signInAs(QStringLiteral("token-3"));
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/custom-units"),
                       StandInService::error(500));
        QCOMPARE(test::await(loadCompanyCustomUnitNames(c)), QStringList());
        QCOMPARE(rig.unitRequests(), 3);
    }

    void fetchKeepsNamedUnitsAndPassesFailures()
    {
        UnitRig rig;
        AppController &c = *rig.controller;
        // One of the four entries is usable: the second has a blank name, the third has none and
        // the last is no object. The answer is a bare array here, where serveUnits() wraps its
        // units with page(), and both forms are read.
        QJsonArray answer = unitArray({"Tag", "  "});
        answer.append(QJsonObject{{QStringLiteral("id"), 9}});
        answer.append(QStringLiteral("kein Objekt"));
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/custom-units"),
                       StandInService::json(answer));
        const QList<QJsonObject> fetched = test::await(fetchCompanyCustomUnits(c, 5));
        QCOMPARE(fetched.size(), 1);
        QCOMPARE(fetched.first().value(QStringLiteral("name")).toString(), QStringLiteral("Tag"));
        // Company 0 gives an empty list without a request, so the total stays at 1.
        QVERIFY(test::await(fetchCompanyCustomUnits(c, 0)).isEmpty());
        QCOMPARE(rig.unitRequests(), 1);
        rig.service.on(QStringLiteral("GET"), QStringLiteral("/api/custom-units"),
                       StandInService::error(403));
        // loadCompanyCustomUnitNames() turns a failure into old names or an empty list; the fetch
        // below it passes the error on, so its callers have to handle it.
        QVERIFY(test::awaitError<ApiError>(fetchCompanyCustomUnits(c, 5)));
    }

    void noCompanyAsksNothing()
    {
        // The plain rig is served no company, so signing in leaves none selected and the loader
        // has no id to ask with.
        ControllerRig rig;
        rig.signIn();
        QVERIFY(!rig.controller->selectedCompanyId());
        QVERIFY(test::await(loadCompanyCustomUnitNames(*rig.controller)).isEmpty());
        QCOMPARE(rig.count(QStringLiteral("GET"), QStringLiteral("/api/custom-units")), 0);
    }

    void fieldPicksByKeys()
    {
        test::applyTestLook();
        UnitFieldHost host(QStringLiteral("HOUR"), QString(), {"Monat"});
        QVERIFY(host.active);
        QCOMPARE(host.line()->text(), QStringLiteral("Stunde"));

        host.line()->setFocus(Qt::TabFocusReason);
        // Focus selects the whole label, and the typing below relies on that to replace it. The
        // check retries because the selection may follow the focus a turn later.
        QTRY_COMPARE(host.line()->selectedText(), QStringLiteral("Stunde"));
        QCOMPARE(host.shownLabels(), (QStringList{"Stunde", "Einheit", "Pauschal", "Stück", "Monat"}));

        // Typing replaces the selected label; the arrow keys move to the second entry.
        QTest::keyClicks(host.line(), QStringLiteral("St"));
        QCOMPARE(host.shownLabels(), (QStringList{"Stunde", "Stück", "„St“ verwenden"}));
        // Typing already marks the first entry, so a single step down reaches Stück.
        QTest::keyClick(host.line(), Qt::Key_Down);
        QTest::keyClick(host.line(), Qt::Key_Return);
        QCOMPARE(host.picks, (QList<InvoiceUnitSelection>{{"PIECE", ""}}));
        QCOMPARE(host.line()->text(), QStringLiteral("Stück"));
        // Stück has five characters, so the cursor stands at the end of the new label.
        QCOMPARE(host.line()->cursorPosition(), 5);

        // Typed text without a match is adopted as the line's own unit.
        host.line()->selectAll();
        QTest::keyClicks(host.line(), QStringLiteral("Kiste"));
        QCOMPARE(host.shownLabels(), QStringList{"„Kiste“ verwenden"});
        // No arrow key is needed, as the only entry is already marked.
        QTest::keyClick(host.line(), Qt::Key_Return);
        QCOMPARE(host.picks.last(), (InvoiceUnitSelection{"CUSTOM", "Kiste"}));
        QCOMPARE(host.line()->text(), QStringLiteral("Kiste"));
        QCOMPARE(host.field->selectedLabel(), QStringLiteral("Kiste"));
    }

    // The list opens where the window has room for it: below the field, above it near the
    // window's foot, or as tall as the room allows, scrolling; every entry can be picked.
    void fieldListStaysInTheWindow_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<bool>("fieldAtBottom");
        QTest::addColumn<bool>("opensAbove");
        QTest::newRow("room below") << 520 << false << false;
        QTest::newRow("field at the window's foot") << 520 << true << true;
        QTest::newRow("low window, field at the top") << 190 << false << false;
    }

    void fieldListStaysInTheWindow()
    {
        QFETCH(int, windowHeight);
        QFETCH(bool, fieldAtBottom);
        QFETCH(bool, opensAbove);
        test::applyTestLook();
        UnitFieldHost host(QStringLiteral("HOUR"), QString(), {"Monat", "Nacht", "Woche"}, windowHeight,
                           fieldAtBottom);
        QVERIFY(host.active);
        host.line()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(host.field->popup()->isOpen());
        SuggestionOptionsView *view = host.field->popup()->view();
        // Lets pending layout and move events run before the geometry is read.
        QCoreApplication::processEvents();
        const int margin = SuggestionOptionsView::shadowMargin;
        // The view is larger than the visible card by the shadow's margin on each side, and only
        // the card has to lie within the window.
        const QRect card = view->geometry().adjusted(margin, margin, -margin, -margin);
        QVERIFY2(host.window.rect().contains(card), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(card.x())
                                                                   .arg(card.y())
                                                                   .arg(card.width())
                                                                   .arg(card.height())));
        const QRect fieldRect(host.line()->mapTo(&host.window, QPoint(0, 0)), host.line()->size());
        // Opening above means that the card ends before the field starts. The check after it rules
        // out that a list opening below covers the field.
        QCOMPARE(card.bottom() < fieldRect.top(), opensAbove);
        QVERIFY(!card.intersects(fieldRect));
        test::saveScreenshot(&host.window, QStringLiteral("invoice-unit-list-") + QTest::currentDataTag());

        // "Stück" is the fourth entry; scrolled to where needed, a click picks it.
        QWidget *piece = view->optionAt(3);
        QVERIFY(piece);
        auto *scroll = view->findChild<QScrollArea *>();
        scroll->ensureWidgetVisible(piece, 0, 0);
        QCoreApplication::processEvents();
        const QPoint middle = piece->mapTo(&host.window, piece->rect().center());
        // mouseClick() reaches the widget even where it is clipped, so this check is what proves
        // that a user could see the entry. The position is mapped after scrolling for that reason.
        QVERIFY(card.contains(middle));
        QTest::mouseClick(piece, Qt::LeftButton, {}, piece->rect().center());
        QCOMPARE(host.picks, (QList<InvoiceUnitSelection>{{"PIECE", ""}}));
    }

    void fieldDropsTextNotPicked()
    {
        test::applyTestLook();
        UnitFieldHost host(QStringLiteral("CUSTOM"), QStringLiteral("Nacht"), {"Monat"});
        QVERIFY(host.active);
        QCOMPARE(host.line()->text(), QStringLiteral("Nacht"));
        host.line()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(host.line()->selectedText(), QStringLiteral("Nacht"));
        QTest::keyClicks(host.line(), QStringLiteral("Woche"));
        // Tab moves on to the second input. Leaving the field throws the typed text away, brings
        // back the line's stored unit and reports no pick.
        QTest::keyClick(host.line(), Qt::Key_Tab);
        QTRY_VERIFY(!host.line()->hasFocus());
        QCOMPARE(host.line()->text(), QStringLiteral("Nacht"));
        QVERIFY(host.picks.isEmpty());

        // A rebuild while unfocused shows the new label after the next turn.
        host.field->setValues(QStringLiteral("FLAT"), QString(), {"Monat"});
        QTRY_COMPARE(host.line()->text(), QStringLiteral("Pauschal"));
    }

    void fieldValidatesOnlyCustomLines()
    {
        test::applyTestLook();
        UnitFieldHost host(QStringLiteral("CUSTOM"), QString(), {});
        QVERIFY(host.active);
        AppTextField *text = host.field->field();
        QCOMPARE(text->validate().value_or(QString()), QStringLiteral("Bitte gib die eigene Einheit an."));
        // 61 letters are one over the limit for a line's unit. That limit of 60 differs from the
        // 80 allowed for a catalogue name and the 40 taken over from typed text.
        host.field->setValues(QStringLiteral("CUSTOM"), QString(61, QLatin1Char('x')), {});
        QCOMPARE(text->validate().value_or(QString()),
                 QStringLiteral("Die Einheit darf höchstens 60 Zeichen lang sein."));
        // The empty name that was refused above passes here, because a standard type needs no
        // name.
        host.field->setValues(QStringLiteral("HOUR"), QString(), {});
        QVERIFY(!text->validate());
    }

    void screenshot()
    {
        test::applyTestLook(test::TestMotion::unchanged);
        UnitFieldHost host(QStringLiteral("HOUR"), QString(), {"Monat", "Übernachtung"});
        QVERIFY(host.active);
        host.line()->setFocus(Qt::TabFocusReason);
        // Typing at once replaces the label.
        QTest::keyClicks(host.line(), QStringLiteral("Mo"));
        QCOMPARE(host.line()->text(), QStringLiteral("Mo"));
        QTRY_VERIFY(host.field->popup()->isOpen());
        // The popup can count as open before it is painted, so the event loop gets a moment before
        // the picture is taken.
        QTest::qWait(50);
        test::saveScreenshot(&host.window, QStringLiteral("invoice-unit-field"));
    }
};

QTEST_MAIN(CustomUnitsTest)
#include "tst_custom_units.moc"
