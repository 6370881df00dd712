/*
 * Checks the multipart form body that buildMultipartJsonFile builds from JSON text, form fields, a
 * file name and a proposed boundary. One test compares a complete body byte for byte. The other
 * runs once per data row, with the proposed boundary already present in one of the inputs.
 */
#include "core/multipart_body.h"

#include <QtTest>

using namespace torvana;

class TestMultipartBody : public QObject
{
    Q_OBJECT

private slots:
    void partsInOrder();
    void boundaryNeverInAPart_data();
    void boundaryNeverInAPart();
};

void TestMultipartBody::partsInOrder()
{
    const MultipartBody body =
        buildMultipartJsonFile(QStringLiteral("{\"a\":1}"),
                               {{QStringLiteral("companyId"), QStringLiteral("7")},
                                {QStringLiteral("na\"me"), QStringLiteral("zwei\r\nZeilen ü")}},
                               QStringLiteral("vorlage.json"), "xyz");

    QCOMPARE(body.boundary, QByteArray("xyz"));
    // Fields come first in the order given, the file last. The quote in the name is escaped with a
    // backslash, while in the value the line break is dropped and ü becomes one underscore.
    QCOMPARE(body.bytes,
             QByteArray("--xyz\r\n"
                        "Content-Disposition: form-data; name=\"companyId\"\r\n\r\n"
                        "7\r\n"
                        "--xyz\r\n"
                        "Content-Disposition: form-data; name=\"na\\\"me\"\r\n\r\n"
                        "zweiZeilen _\r\n"
                        "--xyz\r\n"
                        "Content-Disposition: form-data; name=\"file\"; filename=\"vorlage.json\"\r\n"
                        "Content-Type: application/json; charset=utf-8\r\n\r\n"
                        "{\"a\":1}\r\n"
                        "--xyz--\r\n"));
}

void TestMultipartBody::boundaryNeverInAPart_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("fileName");

    // A text holding the delimiter line would end its part early on the service.
    QTest::newRow("in the file") << QStringLiteral("{\"x\":\"\r\n--xyz--\r\n\"}") << QString() << QString();
    QTest::newRow("in a field") << QStringLiteral("{}") << QStringLiteral("--xyz") << QString();
    QTest::newRow("in the file name") << QStringLiteral("{}") << QString() << QStringLiteral("xyz0.json");
    // Here xyz, xyz0 and xyz01 all occur in the text, so a longer boundary has to be checked
    // against the content again.
    QTest::newRow("lengthened one too") << QStringLiteral("xyz xyz0 xyz01") << QString() << QString();
}

void TestMultipartBody::boundaryNeverInAPart()
{
    QFETCH(QString, json);
    QFETCH(QString, value);
    QFETCH(QString, fileName);

    const MultipartBody body =
        buildMultipartJsonFile(json, {{QStringLiteral("note"), value}}, fileName, "xyz");

    // The proposed boundary is only a start: it may grow, but stays the prefix.
    QVERIFY(body.boundary.startsWith("xyz"));
    QVERIFY(!json.toUtf8().contains(body.boundary));
    QVERIFY(!value.toUtf8().contains(body.boundary));
    QVERIFY(!fileName.toUtf8().contains(body.boundary));
    QCOMPARE(body.bytes.count("--" + body.boundary), 3); // two parts and the close
    // Unlike a field value, the JSON must arrive unchanged, including the line breaks in the first
    // row.
    QVERIFY(body.bytes.contains("\r\n\r\n" + json.toUtf8() + "\r\n--" + body.boundary + "--\r\n"));
}

QTEST_MAIN(TestMultipartBody)
#include "tst_multipart_body.moc"
