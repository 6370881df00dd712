/*
 * Starts the demo service from the command line. The options are read and checked in full before
 * the service is built, so a bad value ends the program with the help text and no port is opened.
 * After that the order matters: faults are added, the service starts listening, the sign-in
 * details and links are printed, the signals are connected and the event loop takes over.
 */
#include "demo/demo_data.h"
#include "demo/demo_list_query.h"
#include "demo/demo_service.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

using namespace torvana::demo;

namespace {

// One stream shared by the start-up text and the log handlers. It is created on first use and
// buffers what it is given, which is why each writer flushes afterwards.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

} // namespace

int main(int argc, char *argv[])
{
    // The service shows no window; the GUI side of Qt is there to draw its PDFs, so it runs
    // without a display unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin in this constructor, so the variable has to be set before it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("torvana-demo-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Demo service of Torvana: a copy of the invoicing service on 127.0.0.1 with sample data."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("8091"));
    const QCommandLineOption dataOption(
        QStringLiteral("data"), QStringLiteral("Data set: demo (sample company) or empty (accounts only)."),
        QStringLiteral("set"), QStringLiteral("demo"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
                                         QStringLiteral("Delay of every answer in ms."), QStringLiteral("ms"),
                                         QStringLiteral("0"));
    const QCommandLineOption scaleOption(
        QStringLiteral("scale"),
        QStringLiteral("Size of the sample data; 25 gives 5,000 invoices and offers and 2,000 customers."),
        QStringLiteral("factor"), QStringLiteral("1"));
    // The default comes from DemoOptions itself, so the help text shows the seed that is really
    // used.
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the sample data."),
                                        QStringLiteral("seed"), QString::number(DemoOptions().seed));
    const QCommandLineOption nowOption(
        QStringLiteral("now"),
        QStringLiteral("The instant the service's clock starts at, ISO 8601 with its zone "
                       "(2026-12-16T23:30:00Z); it runs on from there. Default: the machine's clock."),
        QStringLiteral("instant"));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Print every request."));
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("A fault on the routes that match, repeatable: KIND,METHOD,PATH[,TIMES] with KIND "
                       "html500 (HTML error page, not served), empty502 (empty 502, not served), delay=MS "
                       "(served late) or drop (served, then the connection closes without an answer); "
                       "METHOD may be *, PATH segments may be :name, TIMES limits how often it happens. "
                       "Example: drop,POST,/api/invoices,1. While running: GET, POST or DELETE "
                       "/demo/faults from this machine."),
        QStringLiteral("fault"));
    parser.addOptions(
        {portOption, dataOption, delayOption, scaleOption, seedOption, nowOption, logOption, faultOption});
    // Deals with --help and unknown options on its own and ends the program in those cases.
    parser.process(app);

    DemoOptions options;
    // Collects failures instead of stopping at the first, so one run can report several bad
    // values.
    bool ok = true;
    // Reads a whole number and checks its lower bound. On failure it still returns a value, 0 for
    // unreadable text, so the result counts only if ok is still true at the end.
    const auto number = [&](const QCommandLineOption &option, int minimum) {
        bool read = false;
        const int value = parser.value(option).toInt(&read);
        if (!read || value < minimum) {
            std::fprintf(stderr, "Invalid value for --%s\n", qPrintable(option.names().first()));
            ok = false;
        }
        return value;
    };
    // 0 is allowed here because it asks the system for a free port; the scale below starts at 1.
    options.port = quint16(number(portOption, 0));
    options.answerDelayMs = number(delayOption, 0);
    options.scale = number(scaleOption, 1);
    bool seedRead = false;
    // Read as unsigned, so a negative seed is rejected like one that is not a number.
    options.seed = quint32(parser.value(seedOption).toUInt(&seedRead));
    ok = ok && seedRead;
    if (parser.isSet(nowOption)) {
        // This format accepts an instant with or without milliseconds. If the option is not given,
        // options.now keeps its default.
        options.now = QDateTime::fromString(parser.value(nowOption), Qt::ISODateWithMs);
        if (!options.now.isValid()) {
            std::fprintf(stderr, "Invalid value for --now: %s\n", qPrintable(parser.value(nowOption)));
            ok = false;
        }
    }
    const QString dataSet = parser.value(dataOption);
    // "demo" needs no branch that sets it, as it leaves the default of the options in place; other
    // names are rejected.
    if (dataSet == QLatin1String("empty"))
        options.dataSet = DemoDataSet::empty;
    else if (dataSet != QLatin1String("demo"))
        ok = false;
    // Kept in a list for now, because the service they belong to is built only after all the
    // options have been checked.
    QList<DemoFault> faults;
    for (const QString &text : parser.values(faultOption)) {
        const std::optional<DemoFault> fault = DemoFault::fromText(text);
        if (!fault) {
            std::fprintf(stderr, "Invalid value for --fault: %s\n", qPrintable(text));
            ok = false;
        } else {
            faults.append(*fault);
        }
    }
    if (!ok) {
        // showHelp prints the help and exits with code 2. It does not return, so the code below
        // runs only with options that passed.
        parser.showHelp(2);
    }

    DemoService service(options);
    DemoListQuery::loadCollation();
    // Added before listening starts, so that even the first request can meet them.
    for (const DemoFault &fault : faults)
        service.addFault(fault);
    if (!service.listen()) {
        std::fprintf(stderr, "The demo service cannot listen on 127.0.0.1:%u.\n", unsigned(options.port));
        return 1;
    }

    // Printed only once listening has succeeded, because with --port 0 the actual port is not
    // known earlier.
    out() << "Torvana demo service on " << service.baseUrl() << "\n"
          << "  Sign in:        " << DemoData::kDemoEmail << "  /  " << DemoData::kPassword << "\n"
          << "  Second factor:  " << DemoData::kTwoFactorEmail << "  /  " << DemoData::kPassword << "  (code "
          << service.store().twoFactorCode() << ")\n"
          << "  Onboarding:     " << DemoData::kOnboardingEmail << "  /  " << DemoData::kPassword << "\n"
          << "  Team member:    " << DemoData::kTeamEmail << "  /  " << DemoData::kPassword
          << "  (add to the team under Team & Rollen)\n"
          << "  QR login link:  " << service.newQrLoginLink() << "  (valid once, for 30 minutes)\n"
          << "  Offer link:     " << service.offerStatusLink()
          << "  (open; expired: " << service.offerStatusLink(true) << ")\n"
          << "  Faults:         " << service.baseUrl() << "/demo/faults  (from this machine; see --help)\n";
    // When the output goes to a pipe or a file, the text would otherwise stay in the buffer while
    // the event loop runs, and a script waiting for the address would not see it.
    out().flush();

    // Connecting after listen() loses nothing, since requests are handled only when exec() below
    // runs the event loop.
    QObject::connect(&service, &DemoService::resetLinkSent, [](const QString &email, const QString &link) {
        out() << "Password-reset mail to " << email << ": " << link << "\n";
        out().flush();
    });
    // Without --log the signal stays unconnected and served requests print nothing.
    if (parser.isSet(logOption)) {
        QObject::connect(&service, &DemoService::served,
                         [](const QString &method, const QString &path, int status) {
                             out() << status << ' ' << method << ' ' << path << "\n";
                             out().flush();
                         });
    }
    // A request the demo cannot serve is worth knowing about: the area behind it is missing here.
    QObject::connect(&service, &DemoService::unknownRoute, [](const QString &method, const QString &path) {
        // Written to stderr, so it shows up without --log and stays apart from the regular output.
        std::fprintf(stderr, "demo service: no route for %s %s\n", qPrintable(method), qPrintable(path));
    });
    return app.exec();
}
