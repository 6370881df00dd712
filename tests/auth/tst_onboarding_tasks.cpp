/*
 * Checks the rules that turn a company's JSON and its template count into set-up tasks, along with
 * the progress texts, business type and launch actions that go with them. Qt Test first runs a
 * slot ending in _data to fill a table, then the test slot of the same name once per row, which
 * fetches its values by column name. The task tests build a list with onboardingTasks() and hand
 * it to onboardingProgress() or onboardingNextTask(), so list order matters throughout. Expected
 * German texts are compared exactly, so rewording one means editing its rows. The tests share
 * nothing but constant JSON and can run in any order.
 */
#include "auth/onboarding_launch_actions.h"
#include "auth/onboarding_tasks.h"
#include "core/company_business_type.h"
#include "support/json_fixture.h"

#include <QTest>

using namespace torvana;
using namespace torvana::test;

using Company = std::optional<QJsonObject>;
// Lets the optional travel through a test table as a column type. The macro specialises a Qt
// template and so has to stay outside any namespace. An empty optional means there is no company,
// which differs from a company object that lacks keys.
Q_DECLARE_METATYPE(Company)

namespace {

// "+" for a done task, "-" for an open one, "x" for one that cannot be opened yet.
QString states(const QList<OnboardingTask> &tasks)
{
    QString shown;
    // Done is looked at before enabled, so a done task shows "+" whatever its enabled flag says.
    for (const OnboardingTask &task : tasks)
        shown += task.done ? QLatin1Char('+') : task.enabled ? QLatin1Char('-') : QLatin1Char('x');
    return shown;
}

// Keeps the order of the tasks, so the position in an expected list is the position of the task.
QStringList statuses(const QList<OnboardingTask> &tasks)
{
    QStringList shown;
    for (const OnboardingTask &task : tasks)
        shown << task.status;
    return shown;
}

// Satisfies all six required tasks, two of them through absent keys: no person type and no
// small-business flag both count as answered. It has no bank details, which stay optional. Two
// tables use it, and one expected status list quotes its name, address and template, so edits here
// reach those rows.
const QString kComplete = QStringLiteral(
    R"({"name":"Tischlerei Holz","addressLine":"Hauptstraße 1","postalCode":"4020","city":"Linz",)"
    R"("defaultDueDays":14,"invoiceTemplate":"CLASSIC_BLUE"})");

} // namespace

// The set-up rules over company JSON as the service sends it: keys missing, numbers as
// text, flags in either form.
class OnboardingTasksTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name, so renaming a test without its _data slot would leave the
    // test without rows.
    void tasks_data();
    void tasks();
    void nextTask_data();
    void nextTask();
    void remainingText_data();
    void remainingText();
    void businessType_data();
    void businessType();
    void launchActions_data();
    void launchActions();
};

void OnboardingTasksTest::tasks_data()
{
    // Values in a row must follow the column order and match the column type exactly. That is why
    // the counts are written as qint64(0): a bare 0 would be an int and be rejected at run time.
    QTest::addColumn<Company>("company");
    QTest::addColumn<qint64>("templates");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("progress");

    // Only the first task can be opened. The others wait for a company, yet their statuses differ:
    // some name the missing company, others their own missing details.
    QTest::newRow("no company") << Company() << qint64(0) << "-xxxxxx"
                                << QStringList{"Noch offen",    "Unternehmen fehlt",  "Unternehmen fehlt",
                                               "Angaben offen", "Zahlungsziel fehlt", "Unternehmen fehlt",
                                               "Optional"}
                                << "0 von 6 Pflichtschritten erledigt";
    // No "personType" is no legal person, so the type is settled.
    QTest::newRow("only a name")
        << Company(json(R"({"name":"Tischlerei Holz"})")) << qint64(0) << "+++----"
        << QStringList{"Tischlerei Holz",    "Einzelunternehmer",     "Regelbesteuerung", "Angaben offen",
                       "Zahlungsziel fehlt", "Standardvorlage offen", "Optional"}
        << "3 von 6 Pflichtschritten erledigt";
    // A name of blanks counts as missing, while "true" and "14" count like a real flag and number.
    // The state string has four "+", but the last belongs to the optional task, so progress is 3
    // of 6 (tasks 2, 3 and 5).
    QTest::newRow("blank name, text flags, due days as text")
        << Company(json(R"({"name":"  ","smallBusiness":"true","defaultDueDays":"14","iban":"AT61"})"))
        << qint64(1) << "-++-+-+"
        << QStringList{"Noch offen",
                       "Einzelunternehmer",
                       "Kleinunternehmer",
                       "Angaben offen",
                       "Zahlungsziel und Bankdaten hinterlegt",
                       "Standardvorlage offen",
                       "1 Vorlage"}
        << "3 von 6 Pflichtschritten erledigt";
    // Zero due days count as none given, so task 5 stays open just as if the key were missing.
    QTest::newRow("due days 0") << Company(json(R"({"defaultDueDays":"0"})")) << qint64(0) << "-++----"
                                << QStringList{"Noch offen",    "Einzelunternehmer",  "Regelbesteuerung",
                                               "Angaben offen", "Zahlungsziel fehlt", "Standardvorlage offen",
                                               "Optional"}
                                << "2 von 6 Pflichtschritten erledigt";
    // Text that is no number also leaves the due days open. The empty city keeps the address task
    // open although street and postal code are present, and the status then shows no partial
    // address. Two templates complete the optional task without raising the count above 2.
    QTest::newRow("due days unreadable, address in parts")
        << Company(json(
               R"({"defaultDueDays":"abc","addressLine":" Hauptstraße 1 ","postalCode":4020,"city":""})"))
        << qint64(2) << "-++---+"
        << QStringList{"Noch offen",         "Einzelunternehmer",     "Regelbesteuerung", "Angaben offen",
                       "Zahlungsziel fehlt", "Standardvorlage offen", "2 Vorlagen"}
        << "2 von 6 Pflichtschritten erledigt";
    // A free-text form holding only blanks is no form, so a legal person's type stays open. Name
    // and tax remain as the 2 done tasks, and the status falls back to the general label.
    QTest::newRow("legal person without a form")
        << Company(json(
               R"({"name":"X","personType":"LEGAL_PERSON","legalForm":"FREITEXT","customLegalForm":" "})"))
        << qint64(0) << "+-+----"
        << QStringList{"X",
                       "Juristische Person",
                       "Regelbesteuerung",
                       "Angaben offen",
                       "Zahlungsziel fehlt",
                       "Standardvorlage offen",
                       "Optional"}
        << "2 von 6 Pflichtschritten erledigt";
    // The address parts are joined into one line, and the underscore in the template key is shown
    // as a blank. Without an IBAN the payment task is still done, only with a different status.
    QTest::newRow("everything required, no templates")
        << Company(json(kComplete)) << qint64(0) << "++++++-"
        << QStringList{"Tischlerei Holz",
                       "Einzelunternehmer",
                       "Regelbesteuerung",
                       "Hauptstraße 1, 4020 Linz",
                       "Zahlungsziel hinterlegt, Bankdaten optional",
                       "CLASSIC BLUE",
                       "Optional"}
        << "6 von 6 Pflichtschritten erledigt";
    // With both keys present the status shows the template's name.
    QTest::newRow("template by name or custom id")
        << Company(json(R"({"invoiceTemplateName":"Hausstil","customInvoiceTemplateId":"3"})")) << qint64(0)
        << "-++--+-"
        << QStringList{"Noch offen",         "Einzelunternehmer", "Regelbesteuerung", "Angaben offen",
                       "Zahlungsziel fehlt", "Hausstil",          "Optional"}
        << "3 von 6 Pflichtschritten erledigt";
    // The id is enough to complete the template task. With no name to show, the status falls back
    // to a default template name.
    QTest::newRow("custom template id alone")
        << Company(json(R"({"customInvoiceTemplateId":7})")) << qint64(0) << "-++--+-"
        << QStringList{"Noch offen",         "Einzelunternehmer", "Regelbesteuerung", "Angaben offen",
                       "Zahlungsziel fehlt", "MINIMAL MODERN",    "Optional"}
        << "3 von 6 Pflichtschritten erledigt";
}

void OnboardingTasksTest::tasks()
{
    QFETCH(Company, company);
    QFETCH(qint64, templates);
    const QList<OnboardingTask> tasks = onboardingTasks(company, templates);
    // A failed QCOMPARE leaves the function, so this check also guards the first() and last()
    // calls below against an empty list.
    QCOMPARE(tasks.size(), 7);
    // Numbers start at 1 and follow list order without gaps.
    for (int i = 0; i < tasks.size(); ++i)
        QCOMPARE(tasks.at(i).number, i + 1);
    // QTEST compares with the column named in its second argument, so these strings must match the
    // names given in tasks_data().
    QTEST(states(tasks), "states");
    QTEST(statuses(tasks), "statuses");
    QTEST(onboardingProgress(tasks).doneText(), "progress");
    QVERIFY(tasks.last().optional);
    // Without a company the first task creates one.
    QCOMPARE(tasks.first().actionLabel, company ? QStringLiteral("Bearbeiten") : QStringLiteral("Anlegen"));
    // This label depends on the template count alone. It reads the same with or without a company,
    // even while the task cannot be opened.
    QCOMPARE(tasks.last().actionLabel,
             templates > 0 ? QStringLiteral("Verwalten") : QStringLiteral("Anlegen"));
}

void OnboardingTasksTest::nextTask_data()
{
    QTest::addColumn<Company>("company");
    QTest::addColumn<qint64>("templates");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("nextRequired");

    QTest::newRow("no company") << Company() << qint64(0) << "Name"
                                << "Name";
    // The search passes over finished tasks: type and tax are done without any keys, so the
    // address in fourth place comes next.
    QTest::newRow("only a name") << Company(json(R"({"name":"X"})")) << qint64(0) << "Adresse"
                                 << "Adresse";
    // Here the two searches part. The plain one still offers the optional task, while the one
    // limited to required tasks finds nothing.
    QTest::newRow("required done") << Company(json(kComplete)) << qint64(0) << "Leistungsvorlagen"
                                   << "";
    QTest::newRow("all done") << Company(json(kComplete)) << qint64(1) << ""
                              << "";
}

void OnboardingTasksTest::nextTask()
{
    QFETCH(Company, company);
    QFETCH(qint64, templates);
    const QList<OnboardingTask> tasks = onboardingTasks(company, templates);
    const std::optional<OnboardingTask> next = onboardingNextTask(tasks);
    const std::optional<OnboardingTask> required = onboardingNextTask(tasks, true);
    // No next task becomes a null QString, which compares equal to the "" in the table.
    QTEST(next ? next->title : QString(), "next");
    QTEST(required ? required->title : QString(), "nextRequired");
}

void OnboardingTasksTest::remainingText_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("required");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("complete");

    QTest::newRow("six open") << 0 << 6 << "Noch 6 Schritte, dann ist dein Unternehmen startklar." << false;
    QTest::newRow("two open") << 4 << 6 << "Noch 2 Schritte, dann ist dein Unternehmen startklar." << false;
    // One open step (6 - 5) needs its own singular wording, while 6 - 4 = 2 takes the plural with
    // the number.
    QTest::newRow("one open") << 5 << 6 << "Noch ein Schritt, dann ist dein Unternehmen startklar." << false;
    QTest::newRow("none open") << 6 << 6 << "Dein Unternehmen ist startklar." << true;
}

void OnboardingTasksTest::remainingText()
{
    QFETCH(int, done);
    QFETCH(int, required);
    // The counts are set by hand, so text and completeness are checked without building a task
    // list. The closing check on an empty list uses no row data and simply repeats for each row.
    OnboardingProgress progress;
    progress.done = done;
    progress.required = required;
    QTEST(progress.remainingText(), "text");
    QTEST(progress.complete(), "complete");
    // No required task at all counts as complete.
    QCOMPARE(onboardingProgress({}).fraction, 1.0);
}

void OnboardingTasksTest::businessType_data()
{
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("legalForm");
    QTest::addColumn<QString>("personType");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("label");

    // A natural person is a sole trader whatever legal form is stored, so the GMBH here has no
    // effect.
    QTest::newRow("natural person") << ""
                                    << "GMBH"
                                    << "NATURAL_PERSON"
                                    << "einzelunternehmer"
                                    << "Einzelunternehmer";
    QTest::newRow("person type missing") << ""
                                         << ""
                                         << ""
                                         << "einzelunternehmer"
                                         << "Einzelunternehmer";
    QTest::newRow("gmbh") << ""
                          << "GMBH"
                          << "LEGAL_PERSON"
                          << "gmbh"
                          << "GmbH";
    QTest::newRow("og") << ""
                        << "OG"
                        << "LEGAL_PERSON"
                        << "og"
                        << "OG";
    QTest::newRow("kg") << ""
                        << "KG"
                        << "LEGAL_PERSON"
                        << "kg"
                        << "KG";
    QTest::newRow("ag") << ""
                        << "AG"
                        << "LEGAL_PERSON"
                        << "ag"
                        << "AG";
    // Stored form keys are matched by exact case. An unknown one ends in the catch-all id with the
    // general label.
    QTest::newRow("lower-case form is no form") << ""
                                                << "gmbh"
                                                << "LEGAL_PERSON"
                                                << "sonstiges"
                                                << "Juristische Person";
    QTest::newRow("e.U. with blanks") << " e.U. "
                                      << "FREITEXT"
                                      << "LEGAL_PERSON"
                                      << "einzelunternehmer-eingetragen"
                                      << "Einzelunternehmer (e.U.)";
    // Upper case, an inner blank and a missing final dot still lead to the same id as the usual
    // spelling in the row above.
    QTest::newRow("e. u") << "E. U"
                          << "FREITEXT"
                          << "LEGAL_PERSON"
                          << "einzelunternehmer-eingetragen"
                          << "Einzelunternehmer (e.U.)";
    QTest::newRow("verein") << " Verein "
                            << "FREITEXT"
                            << "LEGAL_PERSON"
                            << "verein"
                            << "Verein";
    // A free-text form that is not recognised gets the catch-all id but keeps its own text,
    // trimmed, as the label. Id and label can therefore carry different detail.
    QTest::newRow("own form") << " Genossenschaft "
                              << "FREITEXT"
                              << "LEGAL_PERSON"
                              << "sonstiges"
                              << "Genossenschaft";
    QTest::newRow("blank own form") << "  "
                                    << "FREITEXT"
                                    << "LEGAL_PERSON"
                                    << "sonstiges"
                                    << "Juristische Person";
}

void OnboardingTasksTest::businessType()
{
    QFETCH(QString, custom);
    QFETCH(QString, legalForm);
    QFETCH(QString, personType);
    QTEST(companyBusinessTypeIdFor(custom, legalForm, personType), "id");
    // The same inputs go through a second path, as JSON, to check the label.
    QJsonObject company{{"customLegalForm", custom}, {"legalForm", legalForm}};
    // An empty person type is left out of the object, so the row exercises a missing key. The
    // direct call above gets the empty string, and both must give the sole trader.
    if (!personType.isEmpty())
        company.insert("personType", personType);
    QTEST(onboardingBusinessTypeLabel(company), "label");
}

void OnboardingTasksTest::launchActions_data()
{
    QTest::addColumn<qint64>("customers");
    QTest::addColumn<qint64>("invoices");
    QTest::addColumn<qint64>("offers");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("nothing yet") << qint64(0) << qint64(0) << qint64(0)
                                 << QStringList{"Ersten Kunden anlegen",
                                                "Kunden sind die Basis für deine Dokumente.",
                                                "Erste Rechnung erstellen",
                                                "Mit PDF-Vorschau und Versand per E-Mail.",
                                                "Erstes Angebot erstellen",
                                                "Lässt sich später in eine Rechnung umwandeln."};
    // A count of 1 takes the singular noun, and from 1 upwards the titles change from creating to
    // opening.
    QTest::newRow("one each") << qint64(1) << qint64(1) << qint64(1)
                              << QStringList{"Kunden öffnen",     "1 Kunde gespeichert",
                                             "Rechnungen öffnen", "1 Rechnung vorhanden",
                                             "Angebote öffnen",   "1 Angebot vorhanden"};
    QTest::newRow("several") << qint64(2) << qint64(12) << qint64(3)
                             << QStringList{"Kunden öffnen",     "2 Kunden gespeichert",
                                            "Rechnungen öffnen", "12 Rechnungen vorhanden",
                                            "Angebote öffnen",   "3 Angebote vorhanden"};
}

void OnboardingTasksTest::launchActions()
{
    QFETCH(qint64, customers);
    QFETCH(qint64, invoices);
    QFETCH(qint64, offers);
    QStringList texts;
    QList<OnboardingLaunchTarget> targets;
    // Each action adds its title and then its detail, so three actions give six texts in the order
    // of the table.
    for (const OnboardingLaunchAction &action : onboardingLaunchActions(customers, invoices, offers)) {
        texts << action.title << action.detail;
        targets << action.target;
    }
    QTEST(texts, "texts");
    using T = OnboardingLaunchTarget;
    // In each row the three counts are either all zero or all above zero, so customers alone can
    // pick the expected targets. A row mixing the two would need a target column of its own. The
    // list sits in a variable because commas inside braces would split the arguments of QCOMPARE.
    const QList<T> expected = customers < 1 ? QList<T>{T::customerEditor, T::invoiceEditor, T::offerEditor}
                                            : QList<T>{T::customerList, T::invoiceList, T::offerList};
    QCOMPARE(targets, expected);
}

// Runs the tests without an application object, so code called from here must not depend on one or
// on an event loop. The moc include below is needed because the Q_OBJECT class is defined in a
// .cpp file, and it has to come after that class.
QTEST_APPLESS_MAIN(OnboardingTasksTest)
#include "tst_onboarding_tasks.moc"
