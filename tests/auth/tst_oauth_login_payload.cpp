/*
 * Checks which fields an OAuthLoginPayload puts into its request body and in what form. Each data
 * row holds three raw texts and the JSON object expected from them; the test turns null texts into
 * absent values, builds a payload with a fixed provider and token, and compares the whole object,
 * so an extra field fails as well as a missing one.
 */
#include "auth/oauth_login_payload.h"

#include <QJsonObject>
#include <QtTest>

using namespace torvana;

namespace {

// A null text stands for a value that is absent.
std::optional<QString> optionalText(const QString &text)
{
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

class TestOAuthLoginPayload : public QObject
{
    Q_OBJECT

private slots:
    void toRequestBody_data();
    void toRequestBody();
};

void TestOAuthLoginPayload::toRequestBody_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("providerSubject");
    QTest::addColumn<QJsonObject>("expected");

    QTest::newRow("token alone") << QString() << QString() << QString() << QJsonObject{{"idToken", "tok"}};
    // Whitespace at both ends, a tab included, must go, while the blank inside "Anna Berger"
    // stays.
    QTest::newRow("values trimmed") << " anna@example.at "
                                    << "\tAnna Berger "
                                    << " 001.abc.42 "
                                    << QJsonObject{{"idToken", "tok"},
                                                   {"email", "anna@example.at"},
                                                   {"displayName", "Anna Berger"},
                                                   {"providerSubject", "001.abc.42"}};
    // An empty QString is not a null one, so optionalText() passes "" on as a present value.
    QTest::newRow("blank values left out")
        << "   "
        << ""
        << "001.abc.42" << QJsonObject{{"idToken", "tok"}, {"providerSubject", "001.abc.42"}};
}

void TestOAuthLoginPayload::toRequestBody()
{
    QFETCH(QString, email);
    QFETCH(QString, displayName);
    QFETCH(QString, providerSubject);
    QFETCH(QJsonObject, expected);

    const OAuthLoginPayload payload(QStringLiteral("apple"), QStringLiteral("tok"), optionalText(email),
                                    optionalText(displayName), optionalText(providerSubject));
    QCOMPARE(payload.toRequestBody(), expected);
}

QTEST_MAIN(TestOAuthLoginPayload)
#include "tst_oauth_login_payload.moc"
