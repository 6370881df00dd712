/*
 * Checks the rules behind invoice templates: which JRXML text is accepted, how its size is counted
 * and shown, how templates are sorted, which one counts as active and under what name, what an
 * editor starts with, and what is sent and kept on saving. Qt Test calls a slot ending in _data
 * first and then runs its partner once per row, fetching the columns by name. The functions under
 * test are called directly on literals and small JSON objects, so the slots share no state and do
 * not depend on their order. Two helpers build templates of an exact size and reduce a sorted list
 * to its ids.
 */
#include "invoices/invoice_template_rules.h"
#include "invoices/invoice_template_starter.h"
#include "support/json_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Holds the opening tag alone. That satisfies the root check, so a row that adds a forbidden
// construct to it can fail only because of that construct.
const QString kRoot = QStringLiteral("<jasperReport name=\"r\">");

// A template of exactly `bytes` UTF-8 bytes (after trimming) that passes every other check.
QString templateOfBytes(qint64 bytes, const QString &filler)
{
    // Head and tail take 28 + 19 = 47 bytes, so `bytes` must be at least 47. A smaller request
    // leaves nothing to fill and still yields the 47-byte frame.
    const QString head = QStringLiteral("<jasperReport name=\"r\"><!-- ");
    const QString tail = QStringLiteral(" --></jasperReport>");
    QString body;
    const qint64 fillerBytes = utf8ByteCount(filler);
    qint64 left = bytes - utf8ByteCount(head) - utf8ByteCount(tail);
    // The filler must not be empty: with fillerBytes at 0, `left` would never shrink and the loop
    // would not end.
    while (left >= fillerBytes) {
        body += filler;
        left -= fillerBytes;
    }
    // Single-byte characters close the gap that is too small for another filler. With "ä€" (5
    // bytes) and 12 bytes left, two fillers use 10 and two x follow, so the total is exact for
    // multi-byte fillers too.
    body += QString(int(left), QLatin1Char('x'));
    // The outer white space adds six bytes that are not part of `bytes`. A template built for the
    // exact limit is therefore over it as raw text, and passes only if the check trims before it
    // measures.
    return QStringLiteral("  \n") + head + body + tail + QStringLiteral("\n\t ");
}

QList<qint64> templateIds(const QList<QJsonObject> &templates)
{
    QList<qint64> result;
    // toInteger() gives 0 for a missing or non-numeric id, so a template without an id shows up as
    // 0 instead of being skipped.
    for (const QJsonObject &entry : templates)
        result.append(entry.value(QStringLiteral("id")).toInteger());
    return result;
}

} // namespace

class InvoiceTemplateRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void validateJrxml_data()
    {
        // An empty message means the text is accepted. The other rows name the exact German text
        // expected, which also fixes which rule answers when several could apply.
        QTest::addColumn<QString>("jrxml");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("Bitte gib XML im Jasper-Reports-Format ein.");
        const QString tooLarge = QStringLiteral("Die XML-Vorlage ist zu groß. Maximal 500 KB sind erlaubt.");
        const QString doctype = QStringLiteral(
            "DOCTYPE und ENTITY sind nicht erlaubt, damit XML-Bombs und externe Entitäten blockiert werden.");
        const QString xinclude = QStringLiteral("XInclude ist in Rechnungsvorlagen nicht erlaubt.");
        const QString root = QStringLiteral("Die Vorlage muss ein jasperReport-Dokument sein.");

        QTest::newRow("empty") << QString() << empty;
        QTest::newRow("white space only") << QStringLiteral(" \n\t  ") << empty;
        // The limit is inclusive: a text of exactly kMaxJrxmlBytes passes and the next byte is
        // refused. Both sides are tested so that a change from > to >= shows up.
        QTest::newRow("limit exactly, ASCII")
            << templateOfBytes(kMaxJrxmlBytes, QStringLiteral("a")) << QString();
        QTest::newRow("one byte over, ASCII")
            << templateOfBytes(kMaxJrxmlBytes + 1, QStringLiteral("a")) << tooLarge;
        // "ä" is one character but two bytes, "€" three: characters alone would pass.
        QTest::newRow("limit exactly, umlauts")
            << templateOfBytes(kMaxJrxmlBytes, QStringLiteral("ä€")) << QString();
        QTest::newRow("one byte over, umlauts")
            << templateOfBytes(kMaxJrxmlBytes + 1, QStringLiteral("ä€")) << tooLarge;
        // The valid root follows the declaration, so the root rule cannot be what refuses this
        // row. Upper and lower case spellings must give the same answer.
        QTest::newRow("doctype") << QStringLiteral("<!DOCTYPE r [<!ENTITY x \"y\">]>") + kRoot << doctype;
        QTest::newRow("doctype lower case") << QStringLiteral("<!doctype jasperReport>") + kRoot << doctype;
        // An ENTITY is refused even without a DOCTYPE around it, and even after the root tag, so
        // the search has to cover the whole text and ignore case.
        QTest::newRow("entity alone, mixed case")
            << kRoot + QStringLiteral("<!EnTiTy lol \"lol\">") << doctype;
        QTest::newRow("xi:include") << kRoot + QStringLiteral("<xi:include href=\"/etc/passwd\"/>")
                                    << xinclude;
        QTest::newRow("XI:INCLUDE") << kRoot + QStringLiteral("<XI:INCLUDE href=\"a\"/>") << xinclude;
        QTest::newRow("xinclude:include")
            << kRoot + QStringLiteral("<xinclude:include href=\"a\"/>") << xinclude;
        // The prefix is free to choose in XML, so a search for "xi:" is not enough. This row and
        // the next can be recognised only by the namespace address, which has to match in any case
        // as well.
        QTest::newRow("other prefix, XInclude namespace")
            << kRoot +
                   QStringLiteral("<inc:include xmlns:inc=\"http://www.w3.org/2001/XInclude\" href=\"a\"/>")
            << xinclude;
        QTest::newRow("default namespace XInclude")
            << kRoot + QStringLiteral("<include xmlns=\"HTTP://WWW.W3.ORG/2001/XINCLUDE\" href=\"a\"/>")
            << xinclude;
        // The next three rows pin the root name: it must be present, must end after
        // "jasperReport", and is case-sensitive, unlike the searches for DOCTYPE, ENTITY and
        // XInclude.
        QTest::newRow("no root") << QStringLiteral("<report name=\"x\"></report>") << root;
        QTest::newRow("root name goes on") << QStringLiteral("<jasperReportX name=\"x\"/>") << root;
        QTest::newRow("root in capitals") << QStringLiteral("<JASPERREPORT name=\"x\">") << root;
        // The name may be followed by ">" as well as by a blank or a line break, and may carry a
        // namespace prefix. Two of these accepted texts never close their root, so the rule looks
        // at the opening tag and does not demand well-formed XML.
        QTest::newRow("root closed at once") << QStringLiteral("<jasperReport></jasperReport>") << QString();
        QTest::newRow("prefixed root with blank")
            << QStringLiteral("<jr:jasperReport xmlns:jr=\"x\">") << QString();
        QTest::newRow("root with line break")
            << QStringLiteral("<jasperReport\n    name=\"x\">") << QString();
        // The text offered as a starting point must itself pass validation, or a new template
        // could not be saved unchanged where this rule is applied.
        QTest::newRow("starter template") << starterInvoiceTemplate() << QString();
    }

    void validateJrxml()
    {
        QFETCH(QString, jrxml);
        QFETCH(QString, message);
        // The qualifier is needed because this slot has the same name and hides the free function
        // inside the class. value_or turns "no error" into the empty message used in the table.
        QCOMPARE(torvana::validateJrxml(jrxml).value_or(QString()), message);
    }

    void starterTemplate()
    {
        const QString starter = starterInvoiceTemplate();
        // The comparison includes the line feeds, so a starter text with CRLF line ends or with
        // its attributes on the root's first line would fail here.
        QVERIFY(starter.startsWith(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<jasperReport\n")));
        QVERIFY(starter.endsWith(QStringLiteral("</jasperReport>\n")));
        QVERIFY(starter.contains(QStringLiteral("    name=\"eigene_rechnung\"\n")));
        // Each parameter must be declared in exactly this form, as a String and self-closed;
        // changing the attribute order alone would break the match.
        for (const char *parameter :
             {"companyName", "invoiceNumber", "invoiceDate", "customerName", "totalGross"})
            QVERIFY(starter.contains(QStringLiteral("<parameter name=\"%1\" class=\"java.lang.String\"/>")
                                         .arg(QLatin1String(parameter))));
        QVERIFY(starter.contains(QStringLiteral("<![CDATA[\"Kunde: \" + $P{customerName}]]>")));
        QVERIFY(starter.contains(QStringLiteral("<band height=\"150\">")));
    }

    void utf8Sizes_data()
    {
        QTest::addColumn<QString>("text");
        // The expected size is not listed, because the partner slot takes it from toUtf8(). "Größe
        // ä", for example, has 7 characters but 10 bytes.
        QTest::newRow("ascii") << QStringLiteral("abc");
        QTest::newRow("umlauts") << QStringLiteral("Größe ä");
        QTest::newRow("euro") << QStringLiteral("5 €");
        // The emoji is a surrogate pair: two QChar units that become four bytes, so this text has
        // 4 units and 6 bytes. Counting each half by itself would give a wrong sum.
        QTest::newRow("emoji") << QStringLiteral("a😀b");
        // An unpaired surrogate has no valid UTF-8 form. The count must agree with whatever
        // toUtf8() writes in its place.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("x");
    }

    void utf8Sizes()
    {
        QFETCH(QString, text);
        QCOMPARE(utf8ByteCount(text), qint64(text.toUtf8().size()));
    }

    // Shows that a KB is 1024 bytes here: 2662 / 1024 is about 2.5996 and rounds to 2,6, whereas
    // 2662 / 1000 would round to 2,7. The decimal comma is part of the expected text.
    void sizeText() { QCOMPARE(jrxmlSizeText(2662), QStringLiteral("2,6 KB von 500,0 KB")); }

    void newestFirst()
    {
        const QList<QJsonObject> sorted = sortTemplatesNewestFirst({
            json(R"({"id":1,"updatedAt":"2025-03-01T10:00:00Z"})"),
            json(R"({"id":2})"),
            json(R"({"id":3,"updatedAt":"2025-05-01T10:00:00Z"})"),
            json(R"({"id":4,"updatedAt":"kein Datum"})"),
            json(R"({"id":5,"updatedAt":"2025-03-01T10:00:00Z"})"),
        });
        // 3 is the newest. 1 and 5 share a time and keep their input order, so the sort must be
        // stable. 2 has no date and 4 an unreadable one; both go last, again in input order.
        QCOMPARE(templateIds(sorted), (QList<qint64>{3, 1, 5, 2, 4}));
    }

    void activeTemplate_data()
    {
        QTest::addColumn<bool>("hasCompany");
        QTest::addColumn<QString>("company");
        QTest::addColumn<qint64>("activeId");
        QTest::addColumn<bool>("builtInActive");
        QTest::addColumn<QString>("name");

        // Without a company the built-in template still counts as active, and only the name
        // differs from the next row. An activeId of 0 stands for "no custom template".
        QTest::newRow("no company") << false << "{}" << qint64(0) << true << "Kein Unternehmen";
        QTest::newRow("built-in by default") << true << "{}" << qint64(0) << true << "Minimal Modern";
        // A stored name wins even when it is empty; only a missing one leads to the default
        // "Minimal Modern".
        QTest::newRow("built-in with its name")
            << true << R"({"invoiceTemplate":"MINIMAL_MODERN","invoiceTemplateName":""})" << qint64(0) << true
            << "";
        // A key that matches no known built-in makes neither kind active, and the key itself
        // serves as the name.
        QTest::newRow("unknown built-in key")
            << true << R"({"invoiceTemplate":"CLASSIC_SERIF"})" << qint64(0) << false << "CLASSIC_SERIF";
        // The id arrives as a string here and as a number below; both must be read. The name comes
        // from the listed template, as the company holds none.
        QTest::newRow("company names a listed template")
            << true << R"({"customInvoiceTemplateId":"7"})" << qint64(7) << false << "Sieben";
        // An id that is not in the list stays active. Its name then comes from the company's
        // custom name, from invoiceTemplateName if that is absent, and finally from the fixed text
        // "Eigene Vorlage", as this row and the next two show.
        QTest::newRow("company names an unknown template")
            << true << R"({"customInvoiceTemplateId":99,"customInvoiceTemplateName":"Alt"})" << qint64(99)
            << false << "Alt";
        QTest::newRow("unknown template, built-in name")
            << true << R"({"customInvoiceTemplateId":99,"invoiceTemplateName":"MM"})" << qint64(99) << false
            << "MM";
        QTest::newRow("unknown template, no names")
            << true << R"({"customInvoiceTemplateId":99})" << qint64(99) << false << "Eigene Vorlage";
        // An id of 0 counts as no choice, so the template flagged as active in the list decides.
        QTest::newRow("list marks one active")
            << true << R"({"customInvoiceTemplateId":0})" << qint64(8) << false << "Acht";
    }

    void activeTemplate()
    {
        QFETCH(bool, hasCompany);
        QFETCH(QString, company);
        QFETCH(qint64, activeId);
        QFETCH(bool, builtInActive);
        QFETCH(QString, name);
        const std::optional<QJsonObject> selected =
            hasCompany ? std::optional<QJsonObject>(json(company)) : std::nullopt;
        QList<QJsonObject> templates{json(R"({"id":7,"name":"Sieben"})"), json(R"({"id":8,"name":"Acht"})")};
        // Only this row needs a flagged template, and it is found by its tag: renaming the row
        // without changing this text would drop the flag and make the row fail.
        if (QString(QTest::currentDataTag()) == QLatin1String("list marks one active"))
            templates[1].insert(QStringLiteral("active"), true);

        QCOMPARE(activeCustomTemplateId(selected, templates), activeId);
        QCOMPARE(isBuiltInTemplateActive(designerBuiltInTemplates().first(), selected, templates),
                 builtInActive);
        QCOMPARE(activeTemplateName(selected, templates), name);
        // The per-template answer has to agree with the id found above. For an activeId of 0 or 99
        // this means that neither listed template may claim to be active.
        for (const QJsonObject &entry : templates)
            QCOMPARE(isCustomTemplateActive(entry, selected, templates),
                     entry.value(QStringLiteral("id")).toInteger() == activeId);
    }

    void editorStartValues_data()
    {
        QTest::addColumn<QString>("templateJson"); // empty: no template
        QTest::addColumn<QString>("initialName");  // "-": none
        QTest::addColumn<QString>("initialJrxml"); // "-": none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("jrxml"); // "*": the starter template

        QTest::newRow("new") << ""
                             << "-"
                             << "-"
                             << "Neue Vorlage"
                             << ""
                             << "*";
        QTest::newRow("from a built-in source") << ""
                                                << "Eigene Vorlage - MM"
                                                << "<jasperReport/>"
                                                << "Eigene Vorlage - MM"
                                                << ""
                                                << "<jasperReport/>";
        // An empty JRXML that was passed in is kept; the starter text is used only when none was
        // given at all.
        QTest::newRow("built-in source without JRXML") << ""
                                                       << "Eigene"
                                                       << ""
                                                       << "Eigene"
                                                       << ""
                                                       << "";
        QTest::newRow("existing") << R"({"name":"Alt","description":"Intern","jrxmlContent":"<x/>"})"
                                  << "-"
                                  << "-"
                                  << "Alt"
                                  << "Intern"
                                  << "<x/>";
        // A name that is present but empty beats the initial name "Ersatz". Compare the next row,
        // where JSON null counts as missing and "Ersatz" is used.
        QTest::newRow("empty name stays empty") << R"({"name":"","jrxmlContent":"<x/>"})"
                                                << "Ersatz"
                                                << "-"
                                                << ""
                                                << ""
                                                << "<x/>";
        QTest::newRow("null values fall back") << R"({"name":null,"description":null})"
                                               << "Ersatz"
                                               << "-"
                                               << "Ersatz"
                                               << ""
                                               << "*";
    }

    void editorStartValues()
    {
        QFETCH(QString, templateJson);
        QFETCH(QString, initialName);
        QFETCH(QString, initialJrxml);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, jrxml);
        const std::optional<QJsonObject> customTemplate =
            templateJson.isEmpty() ? std::nullopt : std::optional<QJsonObject>(json(templateJson));
        // Turns the "-" marker into an absent value, so that a table of plain strings can tell
        // "not given" from "given but empty".
        const auto given = [](const QString &value) {
            return value == QLatin1String("-") ? std::nullopt : std::optional<QString>(value);
        };
        const TemplateEditorFields fields =
            templateEditorFields(customTemplate, given(initialName), std::nullopt, given(initialJrxml));
        QCOMPARE(fields.name, name);
        QCOMPARE(fields.description, description);
        QCOMPARE(fields.jrxml, jrxml == QLatin1String("*") ? starterInvoiceTemplate() : jrxml);
    }

    void saveBodyAndResult()
    {
        const QJsonObject body = templateSaveBody(4, QStringLiteral("  Neu "), QStringLiteral("  "),
                                                  QStringLiteral("\n <jasperReport/> \n"));
        // Name and JRXML are trimmed, and a description of blanks only is sent as null, not as an
        // empty string.
        QCOMPARE(body,
                 json(R"({"companyId":4,"name":"Neu","description":null,"jrxmlContent":"<jasperReport/>"})"));

        // An empty answer: the page builds the template from what it sent.
        QCOMPARE(savedTemplateFrom(QJsonValue(), 0, QStringLiteral(" Neu "), QStringLiteral(" "),
                                   QStringLiteral(" <jasperReport/>")),
                 json(R"({"id":0,"name":"Neu","description":"","jrxmlContent":"<jasperReport/>"})"));
        // An empty object counts as an empty answer too, so the id handed in, 5, is kept.
        QCOMPARE(savedTemplateFrom(QJsonObject(), 5, QStringLiteral("A"), QString(), QString())
                     .value("id")
                     .toInteger(),
                 5);
        const QJsonObject answer = json(R"({"id":9,"name":"Vom Dienst"})");
        // An answer with content is returned as it is: the missing description and JRXML are not
        // filled in from the values sent.
        QCOMPARE(savedTemplateFrom(answer, 0, QStringLiteral("A"), QString(), QString()), answer);
    }
};

// No widget is used, so a QCoreApplication is enough. The .moc include that follows is needed
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(InvoiceTemplateRulesTest)
#include "tst_invoice_template_rules.moc"
