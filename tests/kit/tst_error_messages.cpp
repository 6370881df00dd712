/*
 * Checks how failures become German text for a person, through two functions with opposite aims.
 * userFacingErrorMessage picks a fixed sentence from an error's code, status or kind and hides the
 * service's own message, while userFacingFailureText lets the failure's own words through unless
 * they are blank or begin with markup. Both give back the caller's fallback when they have nothing
 * fit to show. Qt Test pairs a slot with the slot of the same name plus _data and runs it once per
 * row. Errors are passed as objects or wrapped in std::exception_ptr, so the choice by error type
 * is exercised too.
 */
#include "core/api_error.h"
#include "core/state_error.h"
#include "kit/error_messages.h"

#include <QTest>

#include <stdexcept>

using namespace torvana;


namespace {

// Differs from all the fixed sentences in the tables, so a row expecting it shows that no rule
// matched.
const QString kFallback = QStringLiteral("PDF konnte nicht heruntergeladen werden.");

} // namespace

class ErrorMessagesTest : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix the order of lookup: a known code decides first, then the status, then the
    // fallback.
    void serviceErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<std::optional<int>>("retryAfter");
        QTest::addColumn<QString>("sentence");

        // Qt Test checks a streamed value's type against its column, so a bare std::nullopt would
        // not do; this is an empty optional of the column's type.
        const std::optional<QString> none;
        const QString conflict = QStringLiteral("Der Server enthält bereits einen neueren Stand.");
        const QString validation = QStringLiteral("Bitte prüfe die markierten Eingaben.");
        const QString access = QStringLiteral("Diese Aktion ist für deinen Zugang nicht freigeschaltet.");
        const auto code = [](const char *text) { return std::optional<QString>(QString::fromLatin1(text)); };

        QTest::newRow("document version conflict")
            << 400 << code("DOCUMENT_VERSION_CONFLICT") << std::optional<int>() << conflict;
        // The code is trimmed and compared without regard to case. Status 500 alone would give the
        // fallback, so the sentence can come from the code only.
        QTest::newRow("version conflict, lower case with blanks, any status")
            << 500 << code("  version_conflict ") << std::optional<int>() << conflict;
        QTest::newRow("optimistic lock")
            << 400 << code("OPTIMISTIC_LOCK_CONFLICT") << std::optional<int>() << conflict;
        QTest::newRow("conflict code") << 400 << code("CONFLICT") << std::optional<int>() << conflict;
        // 409 alone means a conflict, so this row fails if the status is looked at before the
        // code.
        QTest::newRow("validation code wins over 409")
            << 409 << code("VALIDATION_FAILED") << std::optional<int>() << validation;
        QTest::newRow("field validation")
            << 400 << code("FIELD_VALIDATION_FAILED") << std::optional<int>() << validation;
        QTest::newRow("invalid request")
            << 400 << code("INVALID_REQUEST") << std::optional<int>() << validation;
        QTest::newRow("unprocessable entity")
            << 400 << code("UNPROCESSABLE_ENTITY") << std::optional<int>() << validation;
        QTest::newRow("access denied wins over 401")
            << 401 << code("ACCESS_DENIED") << std::optional<int>() << access;
        QTest::newRow("forbidden code") << 400 << code("forbidden") << std::optional<int>() << access;
        QTest::newRow("401") << 401 << none << std::optional<int>()
                             << QStringLiteral("Deine Sitzung ist abgelaufen. Bitte melde dich erneut an.");
        // An unknown code does not end the lookup; the status still gets its turn.
        QTest::newRow("403 with an unknown code")
            << 403 << code("SOMETHING") << std::optional<int>()
            << QStringLiteral("Du hast für diese Aktion keine Berechtigung.");
        QTest::newRow("409 without code") << 409 << none << std::optional<int>() << conflict;
        QTest::newRow("422") << 422 << none << std::optional<int>() << validation;
        QTest::newRow("429 with retry-after")
            << 429 << none << std::optional<int>(30)
            << QStringLiteral("Zu viele Anfragen. Bitte versuche es in 30 Sekunden erneut.");
        QTest::newRow("429 without retry-after")
            << 429 << none << std::optional<int>()
            << QStringLiteral("Zu viele Anfragen. Bitte versuche es später erneut.");
        QTest::newRow("503")
            << 503 << none << std::optional<int>()
            << QStringLiteral("Der Dienst ist vorübergehend nicht verfügbar. Bitte versuche es erneut.");
        // Not all 5xx statuses have a sentence: 503 does, 500 leaves the choice to the caller.
        QTest::newRow("500 keeps the fallback") << 500 << none << std::optional<int>() << kFallback;
        // Three blanks trim to nothing, so 409 decides just as it does without a code.
        QTest::newRow("blank code counts as none") << 409 << code("   ") << std::optional<int>() << conflict;
    }

    // Runs each row with no reference id, a blank one and a padded one; the sentence before the
    // reference must be the same in all three.
    void serviceErrors()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QString>, code);
        QFETCH(std::optional<int>, retryAfter);
        QFETCH(QString, sentence);

        // The service's own message never shows.
        const QString detailed = QStringLiteral("org.hibernate.StaleObjectStateException in InvoiceService");
        const ApiError withoutId(detailed, status, code, {}, retryAfter);
        QCOMPARE(userFacingErrorMessage(withoutId, kFallback), sentence);

        // A blank id must not leave a "Referenz:" with nothing after it.
        const ApiError blankId(detailed, status, code, {}, retryAfter, QStringLiteral("   "));
        QCOMPARE(userFacingErrorMessage(blankId, kFallback), sentence);

        // The id is trimmed, so "  A1B2 " ends up as " Referenz: A1B2.". It follows the fallback
        // as well, as the row with status 500 shows.
        const ApiError withId(detailed, status, code, {}, retryAfter, QStringLiteral("  A1B2 "));
        QCOMPARE(userFacingErrorMessage(withId, kFallback), sentence + QStringLiteral(" Referenz: A1B2."));
    }

    // Failing to get a connection, by refusal or timeout, points to the network. A connection that
    // broke later, an unreadable answer or a closed client does not, so those keep the fallback.
    void transportErrors_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sentence");
        const QString network =
            QStringLiteral("Die Verbindung konnte nicht hergestellt werden. Bitte prüfe dein Netzwerk.");
        QTest::newRow("no connection") << int(TransportError::Kind::ConnectFailed) << network;
        QTest::newRow("connect timeout") << int(TransportError::Kind::Timeout) << network;
        QTest::newRow("broken connection") << int(TransportError::Kind::ConnectionLost) << kFallback;
        QTest::newRow("unreadable answer") << int(TransportError::Kind::InvalidJson) << kFallback;
        QTest::newRow("closed client") << int(TransportError::Kind::Closed) << kFallback;
    }

    void transportErrors()
    {
        QFETCH(int, kind);
        QFETCH(QString, sentence);
        const TransportError error(TransportError::Kind(kind), QStringLiteral("Connection refused"));
        QCOMPARE(userFacingErrorMessage(error, kFallback), sentence);
        // A wrapped error must be recognised as a TransportError again and give the same sentence
        // as the bare one.
        QCOMPARE(userFacingErrorMessage(std::make_exception_ptr(error), kFallback), sentence);
    }

    // Free text is shown trimmed unless it looks technical; then the whole text is replaced, not
    // just the suspicious part.
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain sentence, trimmed") << QStringLiteral("  Entwurf wurde gespeichert. ")
                                                 << QStringLiteral("Entwurf wurde gespeichert.");
        QTest::newRow("blank") << QStringLiteral("   ") << kFallback;
        QTest::newRow("Exception prefix") << QStringLiteral("Exception: boom") << kFallback;
        // The leading blank checks that prefixes are compared after trimming.
        QTest::newRow("ApiError prefix") << QStringLiteral(" ApiError: 500") << kFallback;
        // The marker stands on the second line, so looking at the start of the text alone would
        // miss it.
        QTest::newRow("stack trace") << QStringLiteral("Fehler\nStack trace: ...") << kFallback;
        QTest::newRow("SocketException") << QStringLiteral("SocketException: refused") << kFallback;
        QTest::newRow("HttpException") << QStringLiteral("HttpException: closed") << kFallback;
        QTest::newRow("SQL anywhere") << QStringLiteral("Fehler 23505 (SQLSTATE)") << kFallback;
        // "mysql" contains "sql", yet the text passes: the search for "SQL" respects case so that
        // ordinary sentences are not swallowed.
        QTest::newRow("sql in lower case passes")
            << QStringLiteral("mysql ist kein Thema") << QStringLiteral("mysql ist kein Thema");
        QTest::newRow("HTML page") << QStringLiteral(" <html><body>Bad Gateway</body></html>") << kFallback;
    }

    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(userFacingErrorMessage(text, kFallback), shown);
    }

    void otherErrorsUseTheirTextOrTheFallback()
    {
        // The text of what() goes through the same rules as free text: a sentence passes, and an
        // "Exception:" prefix gives the fallback.
        QCOMPARE(userFacingErrorMessage(std::runtime_error("Die Datei ist zu groß."), kFallback),
                 QStringLiteral("Die Datei ist zu groß."));
        QCOMPARE(userFacingErrorMessage(std::runtime_error("Exception: x"), kFallback), kFallback);
        // A thrown int has no what() to read, so the fallback is all that remains.
        QCOMPARE(userFacingErrorMessage(std::make_exception_ptr(42), kFallback), kFallback);
        // std::rethrow_exception must not be given a null pointer, so an empty one has to be
        // caught before the error is unpacked.
        QCOMPARE(userFacingErrorMessage(std::exception_ptr(), kFallback), kFallback);
        // The message "x" would pass as free text; getting the 401 sentence proves the wrapped
        // error is treated as an ApiError first.
        const ApiError viaPointer(QStringLiteral("x"), 401);
        QCOMPARE(userFacingErrorMessage(std::make_exception_ptr(viaPointer), kFallback),
                 QStringLiteral("Deine Sitzung ist abgelaufen. Bitte melde dich erneut an."));
    }

    // The failure's own words, as the screens that show them get them.
    void failureTexts_data()
    {
        QTest::addColumn<int>("kind"); // 0 ApiError, 1 TransportError, 2 StateError, 3 runtime_error, 4 int
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // failureTexts builds its ApiError with status 503, for which userFacingErrorMessage has a
        // sentence. Here the message wins all the same.
        QTest::newRow("service message, even with a status that has a sentence")
            << 0 << "E-Mail-Adresse oder Passwort ist falsch."
            << "E-Mail-Adresse oder Passwort ist falsch.";
        // Markup counts only at the start of the trimmed text. Tags further in are left as they
        // are, neither removed nor escaped.
        QTest::newRow("markup inside a sentence stays") << 0 << "Konto <b>gesperrt</b>"
                                                        << "Konto <b>gesperrt</b>";
        QTest::newRow("HTML page") << 0 << "\n <!DOCTYPE html>\n<html><body><h1>502</h1></body></html>"
                                   << kFallback;
        QTest::newRow("closing tag alone") << 0 << "</div>" << kFallback;
        // A "<" followed by a digit opens no tag, so this sentence must not be taken for a page.
        QTest::newRow("not a tag") << 0 << "<3 Versuche übrig"
                                   << "<3 Versuche übrig";
        QTest::newRow("blank message") << 0 << "  " << kFallback;
        QTest::newRow("transport: its German text") << 1 << "Die Verbindung zum Server wurde unterbrochen."
                                                    << "Die Verbindung zum Server wurde unterbrochen.";
        QTest::newRow("state error") << 2 << "Das Unternehmen ist nicht mehr verfügbar."
                                     << "Das Unternehmen ist nicht mehr verfügbar.";
        QTest::newRow("other error's text") << 3 << "Die Datei ist zu groß."
                                            << "Die Datei ist zu groß.";
        QTest::newRow("other error's markup") << 3 << "<p>kaputt</p>" << kFallback;
        QTest::newRow("not an exception") << 4 << "" << kFallback;
    }

    void failureTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        std::exception_ptr failure;
        switch (kind) {
        case 0:
            failure = std::make_exception_ptr(ApiError(message, 503));
            break;
        case 1:
            // For this kind userFacingErrorMessage gives the fallback; userFacingFailureText shows
            // the message instead.
            failure = std::make_exception_ptr(TransportError(TransportError::Kind::ConnectionLost, message));
            break;
        case 2:
            failure = std::make_exception_ptr(StateError(message));
            break;
        case 3:
            // toStdString encodes as UTF-8, so "groß" comes back intact only if what() is decoded
            // as UTF-8 too.
            failure = std::make_exception_ptr(std::runtime_error(message.toStdString()));
            break;
        default:
            // Kind 4 throws a value that is no exception; the row's message is not used.
            failure = std::make_exception_ptr(42);
        }
        QCOMPARE(userFacingFailureText(failure, kFallback), shown);
    }

    void serviceErrorKeepsAnHtmlPageAsItsMessage()
    {
        const QString page = QStringLiteral("<html><body>Bad Gateway</body></html>");
        // The payload is a bare JSON string, as when a gateway answers with a page instead of an
        // object. The error keeps it whole, and the filtering happens when the text is shown.
        const ApiError error = ApiError::fromPayload(QJsonValue(page), 502);
        QCOMPARE(error.message, page);
        QCOMPARE(userFacingFailureText(std::make_exception_ptr(error), kFallback), kFallback);
    }
};

// The class is declared in a .cpp file, so moc's output is included below it; without that its
// meta-object would be missing at link time.
QTEST_MAIN(ErrorMessagesTest)
#include "tst_error_messages.moc"
