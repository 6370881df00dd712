// Whole-flow figures of the real client, driven in-process on the offscreen platform
// against the demo service running as its own process. Without --case the harness runs
// every case a few times in fresh processes and prints the table; with --case it runs one.
#include "bench_table.h"
#include "heap_peak.h"

#include "auth/auth_api.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/session_store.h"
#include "demo/demo_documents.h"
#include "demo/demo_service.h"
#include "demo/demo_store.h"
#include "documents/document_files.h"
#include "dunning/dunning_page.h"
#include "invoices/invoice_batch_send_dialog.h"
#include "invoices/invoice_batch_send_run.h"
#include "invoices/invoice_list_page.h"
#include "offers/offer_list_page.h"
#include "platform/start_memory.h"
#include "shell/app_theme.h"
#include "shell/torvana_app.h"
#include "support/fake_stores.h"
#include "tools/export_page.h"
#include "tools/export_rules.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>

#include <sys/resource.h>

#include <ctime>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <optional>

using namespace torvana;
using namespace torvana::bench;

namespace {

// From the first line of main(): the start of the process as the harness sees it.
QElapsedTimer &sinceStart()
{
    static QElapsedTimer timer;
    return timer;
}

void result(const QString &key, double value)
{
    std::printf("RESULT %s %.3f\n", qPrintable(key), value);
    std::fflush(stdout);
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// With TORVANA_BENCH_TRACE set, the sign-in-to-overview case prints every outermost event from
// the click on that took more than 0.2 ms (when it began, its wall and CPU time, its type and
// receiver) and the interface thread's CPU time up to the overview's first paint; the sign-in
// and stored-session cases print the same from the start to their first paint, the offer list
// from its opening to its first page.
struct EventTrace
{
    // Turns the trace on when TORVANA_BENCH_TRACE asks for it; `event` names where it begins.
    void startIfAsked(const char *event)
    {
        on = qEnvironmentVariableIsSet("TORVANA_BENCH_TRACE");
        if (on)
            std::fprintf(stderr, "TRACE %.3f %s\n", double(sinceStart().nsecsElapsed()) / 1e6, event);
    }

    // Ends the trace when what the case waits for has happened.
    void endAt(double at, const char *what)
    {
        if (!on)
            return;
        ended = true;
        std::fprintf(stderr, "TRACE %.3f %s; interface thread CPU in the trace %.3f ms\n", at, what, cpuMs);
    }

    bool on = false;
    bool ended = false;
    double cpuMs = 0;
};

EventTrace &eventTrace()
{
    static EventTrace trace;
    return trace;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

class TracingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        EventTrace &trace = eventTrace();
        // Only the interface thread's events: the network's own thread delivers events too.
        if (!trace.on || m_depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++m_depth;
        const double at = double(sinceStart().nsecsElapsed()) / 1e6;
        const double cpuBefore = threadCpuMs();
        const int type = event->type();
        const QByteArray receiverText =
            QByteArray(receiver->metaObject()->className()) + ' ' + receiver->objectName().toUtf8();
        const bool done = QApplication::notify(receiver, event);
        const double cpu = threadCpuMs() - cpuBefore;
        const double took = double(sinceStart().nsecsElapsed()) / 1e6 - at;
        --m_depth;
        if (took > 0.2)
            std::fprintf(stderr, "TRACE %.3f +%.3f ms cpu %.3f ms event %d %s\n", at, took, cpu, type,
                         receiverText.constData());
        if (!trace.ended)
            trace.cpuMs += cpu;
        return done;
    }

private:
    int m_depth = 0;
};

// Notes the time of the first paint of each watched widget (by object name, or the
// top-level window under "window").
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QStringList names) : m_names(std::move(names)) { qApp->installEventFilter(this); }

    std::optional<double> at(const QString &name) const
    {
        const auto it = m_seen.find(name);
        return it == m_seen.end() ? std::nullopt : std::optional<double>(it->second);
    }

    QWidget *window = nullptr;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QString name = object == window ? QStringLiteral("window") : object->objectName();
            if (m_names.contains(name) && !m_seen.count(name))
                m_seen[name] = double(sinceStart().nsecsElapsed()) / 1e6;
        }
        return false;
    }

private:
    QStringList m_names;
    std::map<QString, double> m_seen;
};

// The longest stretch in which the event loop could not draw.
class FrameProbe
{
public:
    FrameProbe()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_clock.isValid())
                m_longest = std::max(m_longest, double(m_clock.nsecsElapsed()) / 1e6);
            m_clock.start();
        });
        m_timer.start();
    }

    double longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

// Sleeps in the event loop between events, so that waiting costs no CPU of its own.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    QTimer tick;
    tick.start(20);
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QJsonObject readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QJsonDocument::fromJson(file.readAll()).object();
}

std::unique_ptr<TorvanaApp> startClient(const QString &baseUrl, const std::optional<QString> &sessionRecord)
{
    auto secure = std::make_shared<test::FakeSecureStorage>();
    auto preferences = std::make_shared<test::FakePreferences>();
    if (sessionRecord)
        secure->values.insert(SessionStore::kSessionKey, *sessionRecord);
    auto app = std::make_unique<TorvanaApp>([secure, preferences, baseUrl] {
        return std::make_unique<AppController>(secure, preferences, baseUrl);
    });
    app->resize(1280, 860);
    app->show();
    return app;
}

QWidget *shownChild(QWidget *root, const QString &name)
{
    for (QWidget *widget : root->findChildren<QWidget *>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

// --- The cases, each in a process of its own ---

int bareWindow()
{
    PaintWatch watch({QStringLiteral("window")});
    QWidget window;
    watch.window = &window;
    window.resize(1280, 860);
    window.show();
    if (!waitUntil([&] { return watch.at(QStringLiteral("window")).has_value(); }, 30000))
        return 1;
    result(QStringLiteral("first-frame"), *watch.at(QStringLiteral("window")));
    return 0;
}

// A plain window with what the sign-in screen shows in text: its texts in the twelve
// sizes and weights of its font, laid out in a column, with two fields and a button, and no
// style sheet, theme or start of the client. It tells how much of the client's start is the
// machine's cost of text (every new size or weight is a font the system's font matching
// prepares once) rather than the client's own work.
int plainSignInWindow()
{
    PaintWatch watch({QStringLiteral("window")});
    QWidget window;
    watch.window = &window;
    auto *column = new QVBoxLayout(&window);
    const std::pair<const char *, std::pair<int, int>> texts[] = {
        {"Torvana", {68, 700}},
        {"Rechnungen schreiben, Zahlungen im Blick", {38, 700}},
        {"Angebote, Rechnungen und Mahnungen an einem Ort", {17, 700}},
        {"Willkommen zurück", {26, 700}},
        {"Melde dich mit deinem Konto an.", {15, 400}},
        {"E-Mail-Adresse", {13, 600}},
        {"Passwort", {13, 600}},
        {"Passwort vergessen?", {14, 700}},
        {"Anmelden", {15, 700}},
        {"oder", {13, 400}},
        {"Noch kein Konto? Konto erstellen", {13, 700}},
        {"Impressum · Datenschutz", {12, 700}},
    };
    const auto fontOf = [](int pixelSize, int weight) {
        QFont font(QStringLiteral("Noto Sans"));
        font.setPixelSize(pixelSize);
        font.setWeight(QFont::Weight(weight));
        return font;
    };
    for (const auto &[text, font] : texts) {
        auto *label = new QLabel(QString::fromUtf8(text));
        label->setFont(fontOf(font.first, font.second));
        column->addWidget(label);
    }
    for (int field = 0; field < 2; ++field) {
        auto *line = new QLineEdit;
        line->setFont(fontOf(14, 400));
        column->addWidget(line);
    }
    column->addWidget(new QPushButton(QStringLiteral("Anmelden")));
    window.resize(1280, 860);
    window.show();
    if (!waitUntil([&] { return watch.at(QStringLiteral("window")).has_value(); }, 30000))
        return 1;
    result(QStringLiteral("first-frame"), *watch.at(QStringLiteral("window")));
    return 0;
}

int signInScreen(const QString &baseUrl)
{
    PaintWatch watch({QStringLiteral("window"), QStringLiteral("login-form")});
    eventTrace().startIfAsked("start");
    const std::unique_ptr<TorvanaApp> app = startClient(baseUrl, std::nullopt);
    watch.window = app.get();
    if (!waitUntil([&] { return watch.at(QStringLiteral("login-form")).has_value(); }, 30000))
        return 1;
    eventTrace().endAt(*watch.at(QStringLiteral("login-form")), "sign-in painted");
    result(QStringLiteral("first-frame"), *watch.at(QStringLiteral("window")));
    result(QStringLiteral("sign-in"), *watch.at(QStringLiteral("login-form")));
    return 0;
}

// From the start to the overview painted with the company's data (its tasks panel shows only
// once the first pages are in), signing in on the form the moment it is painted.
int signInOverview(const QString &baseUrl)
{
    PaintWatch watch({QStringLiteral("login-form"), QStringLiteral("overview-tasks")});
    const std::unique_ptr<TorvanaApp> app = startClient(baseUrl, std::nullopt);
    if (!waitUntil([&] { return watch.at(QStringLiteral("login-form")).has_value(); }, 30000))
        return 1;
    for (const auto &[key, text] :
         {std::pair{QStringLiteral("auth-email"), QStringLiteral("demo@torvana.at")},
          std::pair{QStringLiteral("auth-password"), QStringLiteral("Demo-2025!")}}) {
        QWidget *field = shownChild(app.get(), key);
        QLineEdit *line = field ? qobject_cast<QLineEdit *>(field) : nullptr;
        if (field && !line)
            line = field->findChild<QLineEdit *>();
        if (!line)
            return 1;
        line->setText(text);
    }
    QWidget *submit = shownChild(app.get(), QStringLiteral("login-submit"));
    if (!submit)
        return 1;
    eventTrace().startIfAsked("click");
    QTest::mouseClick(submit, Qt::LeftButton, {}, submit->rect().center());
    if (!waitUntil([&] { return watch.at(QStringLiteral("overview-tasks")).has_value(); }, 60000))
        return 1;
    result(QStringLiteral("overview"), *watch.at(QStringLiteral("overview-tasks")));
    eventTrace().endAt(*watch.at(QStringLiteral("overview-tasks")), "overview painted");
    return 0;
}

int storedSessionShell(const QString &baseUrl, const QString &recordPath)
{
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QString record = QString::fromUtf8(file.readAll());
    PaintWatch watch({QStringLiteral("home-shell")});
    eventTrace().startIfAsked("start");
    const std::unique_ptr<TorvanaApp> app = startClient(baseUrl, record);
    if (!waitUntil([&] { return watch.at(QStringLiteral("home-shell")).has_value(); }, 60000))
        return 1;
    eventTrace().endAt(*watch.at(QStringLiteral("home-shell")), "shell painted");
    result(QStringLiteral("shell"), *watch.at(QStringLiteral("home-shell")));
    return 0;
}

// The client's core load after a sign-in, up to the complete invoice and offer lists.
int clientCoreLoad(const QString &baseUrl, const QString &signInPath)
{
    const QJsonObject signIn = readJsonFile(signInPath);
    auto controller = std::make_unique<AppController>(std::make_shared<test::FakeSecureStorage>(),
                                                      std::make_shared<test::FakePreferences>(), baseUrl);
    const auto complete = [&] {
        return !controller->loading() && controller->allInvoices() && controller->allOffers() &&
               controller->allInvoices()->size() >= controller->invoiceTotal().value_or(0) &&
               controller->allOffers()->size() >= controller->offerTotal().value_or(0) &&
               controller->invoiceTotal().value_or(0) > 0;
    };
    resetHeapPeak();
    const long long heapBefore = heapInUse();
    const double cpuBefore = cpuMs();
    QElapsedTimer wall;
    wall.start();
    QCoro::Task<void> started = controller->authenticate(signIn);
    if (!waitUntil(complete, 120000))
        return 1;
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    result(QStringLiteral("wall"), wallMs);
    result(QStringLiteral("cpu"), cpuMs() - cpuBefore);
    result(QStringLiteral("peak"), double(heapPeak() - heapBefore));
    result(QStringLiteral("invoices"), double(controller->allInvoices()->size()));
    result(QStringLiteral("offers"), double(controller->allOffers()->size()));
    result(QStringLiteral("customers"), double(controller->customerTotal().value_or(0)));
    return 0;
}

// The same pages with nothing but QNetworkAccessManager: the company list, then the first
// pages and counts together, then both complete lists with four pages of each in flight.
class PlainFetch
{
public:
    PlainFetch(QString baseUrl, QString token) : m_baseUrl(std::move(baseUrl)), m_token(std::move(token)) {}

    QCoro::Task<QJsonValue> get(QString path, QList<std::pair<QString, QString>> query)
    {
        QUrl url(m_baseUrl + path);
        QUrlQuery items;
        for (const auto &[name, value] : query)
            items.addQueryItem(name, value);
        url.setQuery(items);
        QNetworkRequest request(url);
        request.setRawHeader("authorization", "Bearer " + m_token.toUtf8());
        QNetworkReply *reply = m_network.get(request);
        co_await reply;
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        const QJsonDocument document = QJsonDocument::fromJson(body);
        co_return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }

    QCoro::Task<QJsonObject> post(QString path, QJsonObject body)
    {
        QNetworkRequest request(QUrl(m_baseUrl + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        co_await reply;
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        co_return QJsonDocument::fromJson(answer).object();
    }

    void setToken(QString token) { m_token = std::move(token); }

    QCoro::Task<QList<QJsonValue>> allPages(QString path, QString companyId, QString sort)
    {
        QList<QJsonValue> pages(50);
        std::deque<std::pair<int, QCoro::Task<QJsonValue>>> inFlight;
        int next = 0;
        for (int done = 0; done < 50; ++done) {
            while (next < 50 && inFlight.size() < 4) {
                QList<std::pair<QString, QString>> query{{QStringLiteral("companyId"), companyId},
                                                         {QStringLiteral("sort"), sort},
                                                         {QStringLiteral("page"), QString::number(next)},
                                                         {QStringLiteral("size"), QStringLiteral("100")}};
                inFlight.emplace_back(next, get(path, query));
                ++next;
            }
            auto [page, task] = std::move(inFlight.front());
            inFlight.pop_front();
            pages[page] = co_await std::move(task);
        }
        co_return pages;
    }

private:
    QNetworkAccessManager m_network;
    QString m_baseUrl;
    QString m_token;
};

// The first company of the signed-in user, as the client picks it; empty when there is none.
QCoro::Task<QString> plainFirstCompanyId(PlainFetch &fetch)
{
    const QList<std::pair<QString, QString>> companyQuery{{QStringLiteral("size"), QStringLiteral("50")}};
    const QJsonValue companies = co_await fetch.get(QStringLiteral("/api/companies"), companyQuery);
    QJsonArray list = companies.toObject().value(QStringLiteral("content")).toArray();
    if (list.isEmpty())
        list = companies.toObject().value(QStringLiteral("items")).toArray();
    if (list.isEmpty())
        co_return QString();
    co_return QString::number(list.first().toObject().value(QStringLiteral("id")).toInteger());
}

// The first pages of invoices, offers and customers and the overdue count, all in flight together.
struct PlainFirstPages
{
    QCoro::Task<QJsonValue> invoices;
    QCoro::Task<QJsonValue> offers;
    QCoro::Task<QJsonValue> customers;
    QCoro::Task<QJsonValue> overdue;
};

PlainFirstPages plainFirstPages(PlainFetch &fetch, const QString &companyId)
{
    const auto firstPage = [&](QString sort, QString status, QString size) {
        QList<std::pair<QString, QString>> query{{QStringLiteral("companyId"), companyId},
                                                 {QStringLiteral("size"), size},
                                                 {QStringLiteral("sort"), sort}};
        if (!status.isEmpty())
            query.append({QStringLiteral("status"), status});
        return query;
    };
    QCoro::Task<QJsonValue> invoices =
        fetch.get(QStringLiteral("/api/invoices"),
                  firstPage(QStringLiteral("invoiceDate,desc"), {}, QStringLiteral("100")));
    QCoro::Task<QJsonValue> offers =
        fetch.get(QStringLiteral("/api/offers"),
                  firstPage(QStringLiteral("offerDate,desc"), {}, QStringLiteral("100")));
    QCoro::Task<QJsonValue> customers =
        fetch.get(QStringLiteral("/api/customers"),
                  firstPage(QStringLiteral("lastName,asc"), {}, QStringLiteral("100")));
    QCoro::Task<QJsonValue> overdue =
        fetch.get(QStringLiteral("/api/invoices"),
                  firstPage(QStringLiteral("dueDate,asc"), QStringLiteral("OVERDUE"), QStringLiteral("1")));
    return {std::move(invoices), std::move(offers), std::move(customers), std::move(overdue)};
}

QCoro::Task<int> plainFetchRun(PlainFetch &fetch)
{
    QCoro::Task<QString> finding = plainFirstCompanyId(fetch);
    const QString companyId = co_await std::move(finding);
    PlainFirstPages pages = plainFirstPages(fetch, companyId);
    QCoro::Task<QJsonValue> invoices = std::move(pages.invoices);
    QCoro::Task<QJsonValue> offers = std::move(pages.offers);
    QCoro::Task<QJsonValue> customers = std::move(pages.customers);
    QCoro::Task<QJsonValue> overdue = std::move(pages.overdue);
    const QList<std::pair<QString, QString>> templateQuery{{QStringLiteral("size"), QStringLiteral("1")},
                                                           {QStringLiteral("companyId"), companyId}};
    QCoro::Task<QJsonValue> templates = fetch.get(QStringLiteral("/api/service-templates"), templateQuery);
    co_await invoices;
    co_await offers;
    co_await customers;
    co_await overdue;
    co_await templates;
    QCoro::Task<QList<QJsonValue>> allInvoices =
        fetch.allPages(QStringLiteral("/api/invoices"), companyId, QStringLiteral("invoiceDate,desc"));
    QCoro::Task<QList<QJsonValue>> allOffers =
        fetch.allPages(QStringLiteral("/api/offers"), companyId, QStringLiteral("offerDate,desc"));
    const QList<QJsonValue> invoicePages = co_await allInvoices;
    const QList<QJsonValue> offerPages = co_await allOffers;
    int items = 0;
    for (const QJsonValue &page : invoicePages + offerPages)
        items += int(page.toObject().value(QStringLiteral("content")).toArray().size() +
                     page.toObject().value(QStringLiteral("items")).toArray().size());
    co_return items;
}

// What the overview waits for after a sign-in, fetched plainly: the sign-in, the company
// list, then the first pages and the overdue count together.
QCoro::Task<int> plainSignInRun(PlainFetch &fetch)
{
    QJsonObject credentials;
    credentials.insert(QStringLiteral("email"), QStringLiteral("demo@torvana.at"));
    credentials.insert(QStringLiteral("password"), QStringLiteral("Demo-2025!"));
    const QJsonObject signedIn = co_await fetch.post(QStringLiteral("/api/auth/email/login"), credentials);
    fetch.setToken(signedIn.value(QStringLiteral("token")).toString());
    QCoro::Task<QString> finding = plainFirstCompanyId(fetch);
    const QString companyId = co_await std::move(finding);
    if (companyId.isEmpty())
        co_return 0;
    PlainFirstPages pages = plainFirstPages(fetch, companyId);
    QCoro::Task<QJsonValue> invoices = std::move(pages.invoices);
    QCoro::Task<QJsonValue> offers = std::move(pages.offers);
    QCoro::Task<QJsonValue> customers = std::move(pages.customers);
    QCoro::Task<QJsonValue> overdue = std::move(pages.overdue);
    const QJsonValue invoicePage = co_await invoices;
    co_await offers;
    co_await customers;
    co_await overdue;
    co_return int(invoicePage.toObject().value(QStringLiteral("content")).toArray().size() +
                  invoicePage.toObject().value(QStringLiteral("items")).toArray().size());
}

int plainSignInFetch(const QString &baseUrl)
{
    PlainFetch fetch(baseUrl, QString());
    QElapsedTimer wall;
    wall.start();
    std::optional<int> items;
    auto run = [&]() -> QCoro::Task<void> { items = co_await plainSignInRun(fetch); };
    QCoro::Task<void> running = run();
    if (!waitUntil([&] { return items.has_value(); }, 120000))
        return 1;
    result(QStringLiteral("wall"), double(wall.nsecsElapsed()) / 1e6);
    return *items > 0 ? 0 : 1;
}

int plainCoreFetch(const QString &baseUrl, const QString &signInPath)
{
    const QJsonObject signIn = readJsonFile(signInPath);
    PlainFetch fetch(baseUrl, signIn.value(QStringLiteral("token")).toString());
    resetHeapPeak();
    const long long heapBefore = heapInUse();
    const double cpuBefore = cpuMs();
    QElapsedTimer wall;
    wall.start();
    std::optional<int> items;
    auto run = [&]() -> QCoro::Task<void> { items = co_await plainFetchRun(fetch); };
    QCoro::Task<void> running = run();
    if (!waitUntil([&] { return items.has_value(); }, 120000))
        return 1;
    result(QStringLiteral("wall"), double(wall.nsecsElapsed()) / 1e6);
    result(QStringLiteral("cpu"), cpuMs() - cpuBefore);
    result(QStringLiteral("peak"), double(heapPeak() - heapBefore));
    result(QStringLiteral("items"), double(*items));
    return *items > 0 ? 0 : 1;
}

// Types into a field key by key at a brisk person's pace, then waits for the list to settle;
// answers the longest frame meanwhile.
double typeAndWatch(QWidget *field, const QString &text)
{
    QLineEdit *line = qobject_cast<QLineEdit *>(field);
    if (!line)
        line = field->findChild<QLineEdit *>();
    if (!line)
        return -1;
    line->setFocus();
    FrameProbe probe;
    for (const QChar c : text) {
        QTest::keyClick(line, c.toLatin1());
        QTest::qWait(120);
    }
    QTest::qWait(1500);
    return probe.longest();
}

void clickShown(QWidget *root, const QString &name)
{
    if (QWidget *target = shownChild(root, name))
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

int typingFrames(const QString &baseUrl, const QString &recordPath)
{
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const std::unique_ptr<TorvanaApp> app = startClient(baseUrl, QString::fromUtf8(file.readAll()));
    AppController &controller = app->controller();
    // The large set is in: the complete lists the palette and the fallback read.
    if (!waitUntil(
            [&] {
                return shownChild(app.get(), QStringLiteral("home-shell")) && controller.allInvoices() &&
                       controller.allOffers();
            },
            120000))
        return 1;
    QTest::qWait(500);

    clickShown(app.get(), QStringLiteral("shell-tab-Rechnungen"));
    if (!waitUntil([&] { return shownChild(app.get(), QStringLiteral("invoice-search")); }, 30000))
        return 1;
    QTest::qWait(1000);
    result(QStringLiteral("invoice-list"),
           typeAndWatch(shownChild(app.get(), QStringLiteral("invoice-search")), QStringLiteral("huber")));

    clickShown(app.get(), QStringLiteral("shell-tab-Kunden"));
    if (!waitUntil([&] { return shownChild(app.get(), QStringLiteral("customer-search")); }, 30000))
        return 1;
    QTest::qWait(1000);
    result(QStringLiteral("customer-list"),
           typeAndWatch(shownChild(app.get(), QStringLiteral("customer-search")), QStringLiteral("gmbh")));

    QTest::keyClick(app.get(), Qt::Key_K, Qt::ControlModifier);
    if (!waitUntil([&] { return shownChild(app.get(), QStringLiteral("command-palette-field")); }, 10000))
        return 1;
    QTest::qWait(500);
    result(
        QStringLiteral("palette"),
        typeAndWatch(shownChild(app.get(), QStringLiteral("command-palette-field")), QStringLiteral("mayr")));
    return 0;
}

// --- The pages over large lists: a demo service of their own, one page in a window ---

constexpr int kBenchCandidates = 2000;

// The demo at scale 25 (5,000 invoices and offers) in a process of its own, with exactly
// 2,000 overdue invoices per company, so that the dunning page gets 2,000 candidates: the
// first overdue ones stay, further ones become due later, and open invoices, then paid ones,
// fall due until the count is reached.
int benchService()
{
    demo::DemoOptions options;
    options.scale = 25;
    demo::DemoService service(options);
    demo::DemoStore &store = service.store();
    const QDate today = store.today();
    for (const QJsonObject &company : store.companies.all()) {
        QList<QJsonObject> invoices =
            store.invoices.ofCompany(company.value(QStringLiteral("id")).toInteger());
        std::sort(invoices.begin(), invoices.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QStringLiteral("id")).toInteger() < b.value(QStringLiteral("id")).toInteger();
        });
        int overdue = 0;
        const auto store_ = [&store](QJsonObject invoice) {
            store.invoices.replace(invoice.value(QStringLiteral("id")).toInteger(), invoice);
        };
        for (QJsonObject invoice : invoices) {
            if (!demo::DemoDocuments::isOverdueInvoice(invoice, today))
                continue;
            if (overdue < kBenchCandidates) {
                ++overdue;
                continue;
            }
            invoice.insert(QStringLiteral("dueDate"), today.addDays(30).toString(Qt::ISODate));
            store_(invoice);
        }
        for (const bool paidToo : {false, true}) {
            for (QJsonObject invoice : invoices) {
                if (overdue >= kBenchCandidates)
                    break;
                const QString status = invoice.value(QStringLiteral("status")).toString();
                const bool paid =
                    status == QLatin1String("PAID") ||
                    invoice.value(QStringLiteral("paymentStatus")).toString() == QLatin1String("PAID");
                if (invoice.value(QStringLiteral("documentType")).toString() ==
                        QLatin1String("CREDIT_NOTE") ||
                    (status != QLatin1String("FINALIZED") && status != QLatin1String("SENT") &&
                     status != QLatin1String("PAID")) ||
                    paid != paidToo || demo::DemoDocuments::isOverdueInvoice(invoice, today))
                    continue;
                if (paid) {
                    if (status == QLatin1String("PAID"))
                        invoice.insert(QStringLiteral("status"), QStringLiteral("SENT"));
                    invoice.insert(QStringLiteral("paymentStatus"), QStringLiteral("OPEN"));
                    invoice.insert(QStringLiteral("paidAmount"), 0);
                    invoice.insert(QStringLiteral("openAmount"),
                                   invoice.value(QStringLiteral("grossAmount")));
                    invoice.remove(QStringLiteral("paidAt"));
                }
                const qint64 id = invoice.value(QStringLiteral("id")).toInteger();
                invoice.insert(QStringLiteral("dueDate"), today.addDays(-1 - id % 90).toString(Qt::ISODate));
                store_(invoice);
                ++overdue;
            }
        }
    }
    // The demo keeps each list it has answered until its records change; a case that compares
    // the client with a plain fetch asks for fresh answers before each, so that neither reads
    // what the other made the demo keep. Rewriting a record unchanged drops what was kept.
    service.route(
        QStringLiteral("POST"), QStringLiteral("/bench/fresh-answers"), demo::DemoService::Access::open,
        [&store](const demo::DemoRequest &) {
            for (demo::DemoCollection *records : {&store.offers, &store.invoices, &store.customers}) {
                const QList<QJsonObject> all = records->all();
                if (!all.isEmpty()) {
                    const qint64 id = all.first().value(QStringLiteral("id")).toInteger();
                    records->replace(id, records->value(id));
                }
            }
            return demo::DemoAnswer::noContent();
        });
    if (!service.listen())
        return 1;
    std::printf("Torvana bench service on %s\n", qPrintable(service.baseUrl()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// A controller signed in with the stored answer, its complete lists loaded, so that the
// background loading is over before a page is measured.
std::unique_ptr<AppController> signedInController(const QString &baseUrl, const QString &signInPath)
{
    const QJsonObject signIn = readJsonFile(signInPath);
    auto controller = std::make_unique<AppController>(std::make_shared<test::FakeSecureStorage>(),
                                                      std::make_shared<test::FakePreferences>(), baseUrl);
    QCoro::Task<void> started = controller->authenticate(signIn);
    const bool loaded = waitUntil(
        [&] {
            return !controller->loading() && controller->allInvoices() && controller->allOffers() &&
                   controller->selectedCompanyId().has_value();
        },
        120000);
    if (!loaded)
        return nullptr;
    QTest::qWait(300);
    return controller;
}

// What a page case measures in: the signed-in controller and a shown, empty window of the
// given size whose column takes the page.
struct PageWindow
{
    std::unique_ptr<AppController> controller;
    std::unique_ptr<QWidget> window;
    QVBoxLayout *column = nullptr;
};

std::optional<PageWindow> pageWindow(const QString &baseUrl, const QString &signInPath, QSize size)
{
    PageWindow shown;
    // The client's own start: its heap, fonts, style, palette and style sheet.
    prepareStartMemory();
    applyTorvanaTheme(buildTorvanaTheme());
    shown.controller = signedInController(baseUrl, signInPath);
    if (!shown.controller)
        return std::nullopt;
    shown.window = std::make_unique<QWidget>();
    shown.window->resize(size);
    shown.column = new QVBoxLayout(shown.window.get());
    shown.column->setContentsMargins(0, 0, 0, 0);
    shown.window->show();
    QTest::qWait(200);
    return shown;
}

// GETs with nothing but QNetworkAccessManager, all in flight together, each answer parsed as
// JSON or, with a path, the one answer written to that file; answers the wall time in
// milliseconds, or a negative one on failure.
double plainGetMs(const QString &baseUrl, const QString &token, const QString &path,
                  const QList<QueryMap> &queries, const QString &writeTo = QString())
{
    QNetworkAccessManager network;
    QElapsedTimer wall;
    wall.start();
    QList<QNetworkReply *> replies;
    for (const QueryMap &query : queries) {
        QUrl url(baseUrl + path);
        QUrlQuery items;
        for (auto it = query.begin(); it != query.end(); ++it)
            items.addQueryItem(it.key(), it.value());
        url.setQuery(items);
        QNetworkRequest request(url);
        request.setRawHeader("authorization", "Bearer " + token.toUtf8());
        replies.append(network.get(request));
    }
    bool ok = true;
    for (QNetworkReply *reply : replies) {
        if (!waitUntil([reply] { return reply->isFinished(); }, 120000))
            return -1;
        const QByteArray body = reply->readAll();
        ok = ok && reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        if (writeTo.isEmpty()) {
            ok = ok && !QJsonDocument::fromJson(body).isNull();
        } else {
            QFile file(writeTo);
            ok = ok && file.open(QIODevice::WriteOnly) && file.write(body) == body.size();
        }
    }
    return ok ? double(wall.nsecsElapsed()) / 1e6 : -1;
}

// Makes the bench service drop the lists and answers it keeps; false when it did not answer.
bool freshAnswers(const QString &baseUrl)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(baseUrl + QStringLiteral("/bench/fresh-answers")));
    QNetworkReply *reply = network.post(request, QByteArray());
    const bool finished = waitUntil([reply] { return reply->isFinished(); }, 60000);
    const bool ok = finished && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok;
}

QString benchToken(const QString &signInPath)
{
    return readJsonFile(signInPath).value(QStringLiteral("token")).toString();
}

// The offer list over 5,000 offers: from the page's start to its first page from the service,
// then (unless only the start is asked) a search typed key by key; the plain fetch of the same
// first page after it. Both start from fresh answers of the service.
int offerListFrames(const QString &baseUrl, const QString &signInPath, bool startOnly)
{
    std::optional<PageWindow> shown = pageWindow(baseUrl, signInPath, QSize(1280, 900));
    if (!shown)
        return 1;
    const std::unique_ptr<AppController> &controller = shown->controller;
    QWidget &window = *shown->window;
    {
        // A running client has shown a list before it opens this one: the fonts and styles of
        // its cards are in use, as they are after the overview.
        auto *invoices = new InvoiceListPage(*controller, true, &window);
        shown->column->addWidget(invoices);
        bool askedInvoices = false;
        const bool invoicesShown = waitUntil(
            [&] {
                askedInvoices = askedInvoices || invoices->isLoading();
                return askedInvoices && !invoices->isLoading();
            },
            60000);
        delete invoices;
        QTest::qWait(200);
        if (!invoicesShown || !freshAnswers(baseUrl))
            return 1;
    }
    QElapsedTimer open;
    open.start();
    eventTrace().startIfAsked("offer list opened");
    auto *page = new OfferListPage(*controller, true, &window);
    shown->column->addWidget(page);
    // The page first shows what the controller holds, then asks the service for its first page.
    bool asked = false;
    const auto firstPageIn = [&] {
        asked = asked || page->isLoading();
        return asked && !page->isLoading() && !page->pageResult().items.isEmpty();
    };
    if (!waitUntil(firstPageIn, 60000))
        return 1;
    result(QStringLiteral("first-page"), double(open.nsecsElapsed()) / 1e6);
    eventTrace().endAt(double(sinceStart().nsecsElapsed()) / 1e6, "first page in");
    result(QStringLiteral("offers"), double(controller->allOffers()->size()));
    result(QStringLiteral("listed"), double(page->pageResult().totalItems));
    // What the page asks for when it starts: the three counts of its validity tabs and its first page.
    const qint64 companyId = *controller->selectedCompanyId();
    QList<QueryMap> firstRequests;
    for (const QString &validity :
         {QStringLiteral("ALL"), QStringLiteral("ACTIVE"), QStringLiteral("EXPIRING")})
        firstRequests.append(offerTotalsQuery(companyId, validity, page->filters().year));
    firstRequests.append(offerPageQuery(companyId, page->filters(), 0));
    if (!startOnly) {
        QTest::qWait(1000);
        result(QStringLiteral("typing"),
               typeAndWatch(shownChild(&window, QStringLiteral("offer-search")), QStringLiteral("huber")));
    }
    if (!freshAnswers(baseUrl))
        return 1;
    const double plain =
        plainGetMs(baseUrl, benchToken(signInPath), QStringLiteral("/api/offers"), firstRequests);
    if (plain < 0)
        return 1;
    result(QStringLiteral("plain-first-page"), plain);
    return 0;
}

int shownDunningCards(QWidget *window)
{
    int shown = 0;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        if (name.startsWith(QLatin1String("dunning-candidate-")) && !name.isEmpty() &&
            name.back().isDigit() && widget->isVisible())
            ++shown;
    }
    return shown;
}

// The dunning page with 2,000 candidates: the longest frame from its start to the first cards,
// then while scrolling to the end; the plain fetch of the candidates after it.
int dunningFrames(const QString &baseUrl, const QString &signInPath)
{
    std::optional<PageWindow> shown = pageWindow(baseUrl, signInPath, QSize(1100, 800));
    if (!shown)
        return 1;
    const std::unique_ptr<AppController> &controller = shown->controller;
    QWidget &window = *shown->window;
    DunningPage *page = nullptr;
    {
        FrameProbe probe;
        QElapsedTimer open;
        open.start();
        page = new DunningPage(*controller, true, &window);
        shown->column->addWidget(page);
        if (!waitUntil([&] { return !page->candidatesLoading() && shownDunningCards(&window) > 0; }, 60000))
            return 1;
        result(QStringLiteral("open"), double(open.nsecsElapsed()) / 1e6);
        QTest::qWait(50);
        result(QStringLiteral("load-frame"), probe.longest());
    }
    result(QStringLiteral("candidates"), double(page->candidates().size()));
    QTest::qWait(500);
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("dunning-list"));
    if (!scroll)
        return 1;
    {
        FrameProbe probe;
        for (int step = 0; step < 8; ++step) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QTest::qWait(30);
        }
        QTest::qWait(200);
        result(QStringLiteral("scroll-frame"), probe.longest());
    }
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(*controller->selectedCompanyId()));
    const double plain =
        plainGetMs(baseUrl, benchToken(signInPath), QStringLiteral("/api/dunning/candidates"), {query});
    if (plain < 0)
        return 1;
    result(QStringLiteral("plain-open"), plain);
    return 0;
}

// The batch e-mail of 50 drafts with the invoice list in front: every request the client sends
// from the press of "senden" until it rests, and the core loads among them (each asks for the
// company list first). The 50 drafts are 100 changes (each is finalised, then sent); the burst's
// end reloads the list and the core data once, whatever the batch's size.
int batchEmailRequests(const QString &baseUrl, const QString &signInPath)
{
    std::optional<PageWindow> shown = pageWindow(baseUrl, signInPath, QSize(1280, 900));
    if (!shown)
        return 1;
    AppController &controller = *shown->controller;
    auto *list = new InvoiceListPage(controller, true, shown->window.get());
    shown->column->addWidget(list);
    if (!waitUntil([&] { return !list->isLoading() && !list->pageResult().items.isEmpty(); }, 60000))
        return 1;
    // Drafts whose customers take e-mail from the demo's working gateway.
    QList<QJsonObject> drafts;
    for (const QJsonObject &invoice : controller.allInvoices().value_or(QList<QJsonObject>())) {
        const QString email = invoice.value(QStringLiteral("customerEmail")).toString();
        if (drafts.size() < 50 &&
            invoice.value(QStringLiteral("status")).toString() == QLatin1String("DRAFT") &&
            invoice.value(QStringLiteral("documentType")).toString() == QLatin1String("INVOICE") &&
            !email.isEmpty() && !email.endsWith(QStringLiteral("@stoerung.example")))
            drafts.append(invoice);
    }
    if (drafts.size() < 50)
        return 1;
    auto *network = controller.findChild<QNetworkAccessManager *>();
    if (!network)
        return 1;
    int requests = 0;
    int coreLoads = 0;
    bool counting = false;
    QObject::connect(network, &QNetworkAccessManager::finished, network, [&](QNetworkReply *reply) {
        if (!counting)
            return;
        ++requests;
        if (reply->url().path() == QLatin1String("/api/companies"))
            ++coreLoads;
    });
    bool closed = false;
    auto open = [&]() -> QCoro::Task<void> {
        co_await showInvoiceBatchSendDialog(list, controller, drafts);
        closed = true;
    };
    QCoro::Task<void> dialogShown = open();
    InvoiceBatchSendDialog *dialog = nullptr;
    if (!waitUntil(
            [&] {
                dialog = shown->window->findChild<InvoiceBatchSendDialog *>();
                return dialog && dialog->isVisible() && !dialog->run()->loadingRecipients();
            },
            60000))
        return 1;
    QTest::qWait(300);
    auto *submit = dialog->findChild<QPushButton *>(QStringLiteral("batch-send-submit"));
    if (!submit)
        return 1;
    counting = true;
    QElapsedTimer wall;
    wall.start();
    QTest::mouseClick(submit, Qt::LeftButton);
    if (!waitUntil([&] { return dialog->run()->finished(); }, 300000))
        return 1;
    const double runMs = double(wall.nsecsElapsed()) / 1e6;
    // What the end of the burst loads, until the client has rested a while.
    int seen = -1;
    while (seen != requests || controller.loading()) {
        seen = requests;
        QTest::qWait(500);
    }
    result(QStringLiteral("drafts"), double(dialog->run()->sentCount()));
    result(QStringLiteral("requests"), double(requests));
    result(QStringLiteral("core-loads"), double(coreLoads));
    result(QStringLiteral("run"), runMs);
    return 0;
}

// The tools area's export of a year's invoices into a ZIP, through the export page, for the
// year with the most invoices; the plain download of the same archive into a file after it.
int yearZipExport(const QString &baseUrl, const QString &signInPath)
{
    // The page saves into the documents folder: here a temporary one, and nothing is opened.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    setDocumentFileOpenerForTesting([](const QString &) { return true; });
    std::optional<PageWindow> shown = pageWindow(baseUrl, signInPath, QSize(1100, 800));
    if (!shown)
        return 1;
    const std::unique_ptr<AppController> &controller = shown->controller;
    QWidget &window = *shown->window;
    const int thisYear = Clock::today().year();
    int year = thisYear;
    int most = 0;
    for (int candidate = thisYear - 3; candidate <= thisYear; ++candidate) {
        const int count = exportableInvoiceCount(*controller->allInvoices(), candidate);
        if (count > most) {
            most = count;
            year = candidate;
        }
    }
    auto *page = new ExportPage(*controller, &window);
    shown->column->addWidget(page);
    if (!waitUntil([page] { return !page->isLoading(); }, 60000))
        return 1;
    QWidget *yearField = shownChild(&window, QStringLiteral("export-year"));
    QLineEdit *line = yearField ? yearField->findChild<QLineEdit *>() : nullptr;
    if (!line)
        return 1;
    line->setText(QString::number(year));
    QTest::qWait(300);
    bool done = false;
    QElapsedTimer wall;
    wall.start();
    auto exporting = [&]() -> QCoro::Task<void> {
        co_await page->exportInvoiceYearZip();
        done = true;
    };
    QCoro::Task<void> running = exporting();
    if (!waitUntil([&] { return done; }, 120000))
        return 1;
    const double ms = double(wall.nsecsElapsed()) / 1e6;
    const QString saved =
        QDir(documentFilesFolder()).filePath(invoiceArchiveFileName(year, controller->selectedCompanyId()));
    const qint64 bytes = QFileInfo(saved).size();
    if (bytes <= 0)
        return 1;
    result(QStringLiteral("export"), ms);
    result(QStringLiteral("invoices"), most);
    result(QStringLiteral("bytes"), double(bytes));
    QueryMap query;
    query.insert(QStringLiteral("year"), QString::number(year));
    query.insert(QStringLiteral("companyId"), QString::number(*controller->selectedCompanyId()));
    const QString plainFile = home.filePath(QStringLiteral("plain.zip"));
    const double plain = plainGetMs(baseUrl, benchToken(signInPath),
                                    QStringLiteral("/api/invoices/export/year"), {query}, plainFile);
    if (plain < 0 || QFileInfo(plainFile).size() != bytes)
        return 1;
    result(QStringLiteral("plain-export"), plain);
    return 0;
}

// --- The orchestration: demo services, repeated runs, the table ---

struct Demo
{
    std::unique_ptr<QProcess> process;
    QString baseUrl;
};

Demo startService(const QString &program, const QStringList &arguments)
{
    Demo demo;
    demo.process = std::make_unique<QProcess>();
    demo.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    demo.process->start(program, arguments);
    static const QRegularExpression announced(QStringLiteral("on (http://127\\.0\\.0\\.1:[0-9]+)"));
    QByteArray seen;
    QElapsedTimer waited;
    waited.start();
    while (demo.baseUrl.isEmpty() && waited.elapsed() < 120000 &&
           demo.process->state() != QProcess::NotRunning) {
        demo.process->waitForReadyRead(500);
        seen += demo.process->readAllStandardOutput();
        const QRegularExpressionMatch match = announced.match(QString::fromUtf8(seen));
        if (match.hasMatch())
            demo.baseUrl = match.captured(1);
    }
    if (demo.baseUrl.isEmpty())
        qFatal("the demo service did not start");
    return demo;
}

Demo startDemo(const QString &program, int delayMs)
{
    return startService(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--scale"),
                                  QStringLiteral("25"), QStringLiteral("--delay"), QString::number(delayMs)});
}

// Runs one case once in a fresh process and answers its results.
std::map<QString, double> runCaseOnce(const QStringList &arguments)
{
    std::map<QString, double> results;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(300000);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    if (child.exitCode() != 0)
        qWarning("case %s failed", qPrintable(arguments.join(QLatin1Char(' '))));
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 3 && parts.at(0) == QLatin1String("RESULT"))
            results[parts.at(1)] = parts.at(2).toDouble();
    }
    return results;
}

// Runs one case in a fresh process `runs` times; each result key keeps its least value,
// since other work on the machine only ever adds to a run.
std::map<QString, double> runCase(const QStringList &arguments, int runs)
{
    std::map<QString, double> best;
    for (int run = 0; run < runs; ++run) {
        for (const auto &[key, value] : runCaseOnce(arguments)) {
            const auto it = best.find(key);
            if (it == best.end() || value < it->second)
                best[key] = value;
        }
    }
    return best;
}

// The results of one round: each case of a comparison once, in the order given.
using Round = std::vector<std::map<QString, double>>;

double resultOf(const std::map<QString, double> &results, const QString &key)
{
    const auto it = results.find(key);
    return it == results.end() ? 0.0 : it->second;
}

// A figure over rounds: its median and the middle half of the rounds around it (from the
// first to the third quartile).
struct Spread
{
    double median = 0;
    double low = 0;
    double high = 0;
    int rounds = 0;
};

double quantileOf(const std::vector<double> &sorted, double p)
{
    const double at = p * double(sorted.size() - 1);
    const auto below = std::size_t(std::floor(at));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - double(below));
}

Spread spreadOf(std::vector<double> values)
{
    values.erase(
        std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v) || v <= 0; }),
        values.end());
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {quantileOf(values, 0.5), quantileOf(values, 0.25), quantileOf(values, 0.75), int(values.size())};
}

// A figure held to a baseline, both taken in the same round, so that the machine's load at
// that moment weighs on both sides alike.
struct PairedFigure
{
    std::function<double(const Round &)> value;
    std::function<double(const Round &)> baseline;
    // 0: shown for what it tells, held to nothing.
    double bound = 0;

    Spread ratios(const std::vector<Round> &rounds) const
    {
        std::vector<double> all;
        for (const Round &round : rounds) {
            const double plain = baseline(round);
            all.push_back(plain > 0 ? value(round) / plain : 0.0);
        }
        return spreadOf(all);
    }
};

// How many rounds a comparison runs: at least the least, and on until the middle half of
// every figure's ratios is narrower than a tenth of its bound, or the most are run.
struct RoundLimits
{
    int least = 5;
    int most = 15;
};

// Runs the cases interleaved (one of each per round, each in a fresh process) for as many
// rounds as the figures need to settle.
std::vector<Round> pairedRounds(const QList<QStringList> &cases, const QList<PairedFigure> &figures,
                                RoundLimits limits)
{
    std::vector<Round> rounds;
    const auto settled = [&] {
        return std::all_of(figures.begin(), figures.end(), [&](const PairedFigure &figure) {
            const Spread spread = figure.ratios(rounds);
            return spread.rounds > 0 && spread.high - spread.low < figure.bound / 10;
        });
    };
    while (int(rounds.size()) < limits.most && (int(rounds.size()) < limits.least || !settled())) {
        Round round;
        for (const QStringList &arguments : cases)
            round.push_back(runCaseOnce(arguments));
        rounds.push_back(std::move(round));
    }
    return rounds;
}

Spread figureSpread(const std::vector<Round> &rounds, const std::function<double(const Round &)> &figure)
{
    std::vector<double> all;
    for (const Round &round : rounds)
        all.push_back(figure(round));
    return spreadOf(all);
}

QString spreadText(const Spread &spread)
{
    if (spread.rounds == 0)
        return QStringLiteral("no figure");
    return QStringLiteral("%1-%2 (%3 rounds)")
        .arg(QString::number(spread.low, 'f', 2), QString::number(spread.high, 'f', 2))
        .arg(spread.rounds);
}

QString markOf(double ratio, double limit)
{
    if (!std::isfinite(ratio) || ratio <= 0)
        return QStringLiteral("no figure");
    return QStringLiteral("%1 (<= %2)")
        .arg(ratio <= limit ? QStringLiteral("ok") : QStringLiteral("MISSED"), QString::number(limit));
}

// A paired figure's row: the medians of its value and its baseline over the rounds, the median
// of the rounds' ratios and the middle half of those ratios.
void printPaired(const QString &title, const std::vector<Round> &rounds, const PairedFigure &figure,
                 const std::function<QString(double)> &valueText, const QString &baselineText)
{
    const Spread ratio = figure.ratios(rounds);
    // A middle half as wide as a tenth of the bound or wider says the machine was too busy for
    // the figure to settle.
    const bool targeted = figure.bound > 0;
    const bool settled = !targeted || ratio.high - ratio.low < figure.bound / 10;
    printRow(title, valueText(figureSpread(rounds, figure.value).median), baselineText, ratio.median,
             targeted ? markOf(ratio.median, figure.bound) : QStringLiteral("no target"),
             spreadText(ratio) + (settled ? QString() : QStringLiteral(", unsettled")));
}

QCoro::Task<void> signInOnce(const QString &baseUrl, QString signInPath, QString recordPath)
{
    auto secure = std::make_shared<test::FakeSecureStorage>();
    AppController controller(secure, std::make_shared<test::FakePreferences>(), baseUrl);
    const QString email = QStringLiteral("demo@torvana.at");
    const QString password = QStringLiteral("Demo-2025!");
    const QJsonObject answer = co_await signInWithEmail(controller, email, password);
    QFile signIn(signInPath);
    if (signIn.open(QIODevice::WriteOnly))
        signIn.write(QJsonDocument(answer).toJson());
    co_await controller.authenticate(answer);
    QFile record(recordPath);
    if (record.open(QIODevice::WriteOnly))
        record.write(secure->values.value(SessionStore::kSessionKey).toUtf8());
}

// Signs in at the demo once: the answer for the core-load cases, the stored record for the
// start with a session. Each demo process keeps its own tokens.
bool prepareSession(const QString &baseUrl, const QString &signInPath, const QString &recordPath)
{
    bool signedIn = false;
    auto signIn = [&]() -> QCoro::Task<void> {
        co_await signInOnce(baseUrl, signInPath, recordPath);
        signedIn = true;
    };
    QCoro::Task<void> signing = signIn();
    return waitUntil([&] { return signedIn; }, 120000);
}

int orchestrate(const QString &demoProgram, int runs, RoundLimits limits)
{
    QTemporaryDir files;
    const QString recordPath = files.filePath(QStringLiteral("session.json"));
    Demo quick = startDemo(demoProgram, 0);
    Demo slow = startDemo(demoProgram, 30);
    const QString quickSignIn = files.filePath(QStringLiteral("sign-in-quick.json"));
    const QString slowSignIn = files.filePath(QStringLiteral("sign-in-slow.json"));
    if (!prepareSession(quick.baseUrl, quickSignIn, recordPath) ||
        !prepareSession(slow.baseUrl, slowSignIn, files.filePath(QStringLiteral("unused.json"))))
        qFatal("the sign-in at the demo failed");

    const auto one = [&](std::map<QString, double> &figures, const QString &key) {
        const auto it = figures.find(key);
        return it == figures.end() ? 0.0 : it->second;
    };

    const QStringList bareCase{QStringLiteral("--case"), QStringLiteral("bare")};
    const auto bareFrameOf = [](const Round &round) {
        return resultOf(round.at(0), QStringLiteral("first-frame"));
    };
    const auto medianOf = [](const std::vector<Round> &rounds,
                             const std::function<double(const Round &)> &figure) {
        return figureSpread(rounds, figure).median;
    };

    // The start rows are held to the plain window with the sign-in's texts: the bare window's
    // cost differs threefold between machines while the cost of the fonts does not follow it. The
    // ratio to the bare window is shown beside each, held to nothing.
    const QStringList plainWindowCase{QStringLiteral("--case"), QStringLiteral("plain-sign-in-window")};
    const auto plainWindowOf = [](const Round &round) {
        return resultOf(round.at(2), QStringLiteral("first-frame"));
    };

    {
        const PairedFigure firstFrame{
            [](const Round &round) { return resultOf(round.at(1), QStringLiteral("first-frame")); },
            bareFrameOf, 1.5};
        const auto signInOf = [](const Round &round) {
            return resultOf(round.at(1), QStringLiteral("sign-in"));
        };
        const PairedFigure signInFrame{signInOf, plainWindowOf, 2};
        const PairedFigure signInOverBare{signInOf, bareFrameOf, 0};
        const PairedFigure textsOverBare{plainWindowOf, bareFrameOf, 0};
        const std::vector<Round> rounds = pairedRounds({bareCase,
                                                        {QStringLiteral("--case"), QStringLiteral("sign-in"),
                                                         QStringLiteral("--service"), quick.baseUrl},
                                                        plainWindowCase},
                                                       {firstFrame, signInFrame}, limits);
        const QString bareText = millis(medianOf(rounds, bareFrameOf)) + QStringLiteral(" bare window");
        const QString textsText =
            millis(medianOf(rounds, plainWindowOf)) + QStringLiteral(" plain window, same texts");
        printPaired(QStringLiteral("start to first frame"), rounds, firstFrame, millis, bareText);
        printPaired(QStringLiteral("start to painted sign-in"), rounds, signInFrame, millis, textsText);
        printPaired(QStringLiteral("start to painted sign-in, against the bare window"), rounds,
                    signInOverBare, millis, bareText);
        printPaired(QStringLiteral("plain window with the sign-in's texts (12 font sizes and weights)"), rounds,
                    textsOverBare, millis, bareText);
    }

    {
        const auto plainFetchOf = [](const Round &round) {
            return resultOf(round.at(3), QStringLiteral("wall"));
        };
        const auto overviewOf = [](const Round &round) {
            return resultOf(round.at(1), QStringLiteral("overview"));
        };
        const PairedFigure overview{
            overviewOf, [&](const Round &round) { return plainWindowOf(round) + plainFetchOf(round); }, 2.5};
        const PairedFigure overviewOverBare{
            overviewOf, [&](const Round &round) { return bareFrameOf(round) + plainFetchOf(round); }, 0};
        const std::vector<Round> rounds =
            pairedRounds({bareCase,
                          {QStringLiteral("--case"), QStringLiteral("sign-in-overview"),
                           QStringLiteral("--service"), quick.baseUrl},
                          plainWindowCase,
                          {QStringLiteral("--case"), QStringLiteral("plain-sign-in"),
                           QStringLiteral("--service"), quick.baseUrl}},
                         {overview}, limits);
        const QString fetchText =
            QStringLiteral(" + ") + millis(medianOf(rounds, plainFetchOf)) + QStringLiteral(" plain fetch");
        printPaired(QStringLiteral("start, sign-in to painted overview (scale 25)"), rounds, overview, millis,
                    millis(medianOf(rounds, plainWindowOf)) + QStringLiteral(" plain window") + fetchText);
        printPaired(QStringLiteral("start, sign-in to painted overview, against the bare window"), rounds,
                    overviewOverBare, millis,
                    millis(medianOf(rounds, bareFrameOf)) + QStringLiteral(" bare window") + fetchText);
    }

    {
        const auto shellOf = [](const Round &round) {
            return resultOf(round.at(1), QStringLiteral("shell"));
        };
        const PairedFigure shell{shellOf, plainWindowOf, 2.5};
        const PairedFigure shellOverBare{shellOf, bareFrameOf, 0};
        const std::vector<Round> rounds =
            pairedRounds({bareCase,
                          {QStringLiteral("--case"), QStringLiteral("shell"), QStringLiteral("--service"),
                           quick.baseUrl, QStringLiteral("--stored-session"), recordPath},
                          plainWindowCase},
                         {shell}, limits);
        printPaired(QStringLiteral("start with stored session to painted shell"), rounds, shell, millis,
                    millis(medianOf(rounds, plainWindowOf)) + QStringLiteral(" plain window, same texts"));
        printPaired(QStringLiteral("start with stored session to painted shell, against the bare window"),
                    rounds, shellOverBare, millis,
                    millis(medianOf(rounds, bareFrameOf)) + QStringLiteral(" bare window"));
    }

    for (const Demo *demo : {&quick, &slow}) {
        const QString label = demo == &quick ? QStringLiteral("no delay") : QStringLiteral("30 ms delay");
        const QString signInFile = demo == &quick ? quickSignIn : slowSignIn;
        const auto paired = [](const QString &key) {
            return PairedFigure{[key](const Round &round) { return resultOf(round.at(0), key); },
                                [key](const Round &round) { return resultOf(round.at(1), key); }, 1.2};
        };
        const PairedFigure wall = paired(QStringLiteral("wall"));
        const PairedFigure cpu = paired(QStringLiteral("cpu"));
        const PairedFigure peak = paired(QStringLiteral("peak"));
        const std::vector<Round> rounds = pairedRounds(
            {{QStringLiteral("--case"), QStringLiteral("core-load"), QStringLiteral("--service"),
              demo->baseUrl, QStringLiteral("--sign-in"), signInFile},
             {QStringLiteral("--case"), QStringLiteral("plain-fetch"), QStringLiteral("--service"),
              demo->baseUrl, QStringLiteral("--sign-in"), signInFile}},
            {wall, cpu, peak}, limits);
        const Round &last = rounds.back();
        const QString sizes = QStringLiteral(" (%1 invoices, %2 offers, %3 customers)")
                                  .arg(resultOf(last.at(0), QStringLiteral("invoices")))
                                  .arg(resultOf(last.at(0), QStringLiteral("offers")))
                                  .arg(resultOf(last.at(0), QStringLiteral("customers")));
        const auto plainText = [&](const PairedFigure &figure, const std::function<QString(double)> &text) {
            return text(medianOf(rounds, figure.baseline)) + QStringLiteral(" plain fetch");
        };
        printPaired(QStringLiteral("core load, ") + label + QStringLiteral(", time") + sizes, rounds, wall,
                    millis, plainText(wall, millis));
        printPaired(QStringLiteral("core load, ") + label + QStringLiteral(", CPU"), rounds, cpu, millis,
                    plainText(cpu, millis));
        printPaired(QStringLiteral("core load, ") + label + QStringLiteral(", peak heap"), rounds, peak,
                    mebibytes, plainText(peak, mebibytes));
    }

    std::map<QString, double> typing =
        runCase({QStringLiteral("--case"), QStringLiteral("typing"), QStringLiteral("--service"),
                 quick.baseUrl, QStringLiteral("--stored-session"), recordPath},
                runs);
    for (const auto &[key, title] :
         {std::pair{QStringLiteral("invoice-list"),
                    QStringLiteral("invoice list: typing a search, longest frame")},
          std::pair{QStringLiteral("customer-list"),
                    QStringLiteral("customer list: typing a search, longest frame")},
          std::pair{QStringLiteral("palette"), QStringLiteral("command palette: typing, longest frame")}}) {
        const double longest = one(typing, key);
        printRow(title, millis(longest), QStringLiteral("16 ms frame"), longest / 16.0,
                 markOf(longest / 16.0, 1.0));
    }

    // The pages over large lists, against a demo service of their own with 2,000 overdue invoices.
    Demo bench = startService(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--case"), QStringLiteral("bench-service")});
    const QString benchSignIn = files.filePath(QStringLiteral("sign-in-bench.json"));
    if (!prepareSession(bench.baseUrl, benchSignIn, files.filePath(QStringLiteral("unused-bench.json"))))
        qFatal("the sign-in at the bench service failed");
    const auto plainRatio = [](double value, double plain) {
        return value > 0 && plain > 0 ? value / plain : 0.0;
    };
    const auto untargeted = [](double ratio) {
        return std::isfinite(ratio) && ratio > 0 ? QStringLiteral("no target") : QStringLiteral("no figure");
    };
    const QStringList benchCase{QStringLiteral("--service"), bench.baseUrl, QStringLiteral("--sign-in"),
                                benchSignIn};

    {
        // The start against the plain fetch in rounds of their own (each process measures the
        // page, then the plain fetch); the typing in a few whole runs.
        const PairedFigure firstPage{
            [](const Round &round) { return resultOf(round.at(0), QStringLiteral("first-page")); },
            [](const Round &round) { return resultOf(round.at(0), QStringLiteral("plain-first-page")); },
            1.5};
        const std::vector<Round> rounds = pairedRounds(
            {QStringList{QStringLiteral("--case"), QStringLiteral("offers"), QStringLiteral("--start-only")} +
             benchCase},
            {firstPage}, limits);
        const Round &last = rounds.back();
        printPaired(QStringLiteral("offer list (%1 offers, %2 in the year shown): start to first page")
                        .arg(QString::number(resultOf(last.at(0), QStringLiteral("offers")), 'f', 0),
                             QString::number(resultOf(last.at(0), QStringLiteral("listed")), 'f', 0)),
                    rounds, firstPage, millis,
                    millis(medianOf(rounds, firstPage.baseline)) +
                        QStringLiteral(" plain fetch, same 4 requests, both fresh answers"));
    }
    std::map<QString, double> offers =
        runCase(QStringList{QStringLiteral("--case"), QStringLiteral("offers")} + benchCase, runs);
    const QString offerCount = QString::number(one(offers, QStringLiteral("offers")), 'f', 0);
    const double offerTyping = one(offers, QStringLiteral("typing"));
    printRow(QStringLiteral("offer list (%1 offers): typing a search, longest frame").arg(offerCount),
             millis(offerTyping), QStringLiteral("16 ms frame"), offerTyping / 16.0,
             markOf(offerTyping / 16.0, 1.0));

    std::map<QString, double> dunning =
        runCase(QStringList{QStringLiteral("--case"), QStringLiteral("dunning")} + benchCase, runs);
    const QString candidateCount = QString::number(one(dunning, QStringLiteral("candidates")), 'f', 0);
    const double dunningOpen = one(dunning, QStringLiteral("open"));
    const double plainDunning = one(dunning, QStringLiteral("plain-open"));
    printRow(QStringLiteral("dunning page (%1 candidates): start to first cards").arg(candidateCount),
             millis(dunningOpen), millis(plainDunning) + QStringLiteral(" plain fetch of the candidates"),
             plainRatio(dunningOpen, plainDunning), untargeted(plainRatio(dunningOpen, plainDunning)));
    for (const auto &[key, title] :
         {std::pair{QStringLiteral("load-frame"), QStringLiteral("loading, longest frame")},
          std::pair{QStringLiteral("scroll-frame"), QStringLiteral("scrolling to the end, longest frame")}}) {
        const double longest = one(dunning, key);
        printRow(QStringLiteral("dunning page (%1 candidates): ").arg(candidateCount) + title,
                 millis(longest), QStringLiteral("16 ms frame"), longest / 16.0, markOf(longest / 16.0, 1.0));
    }

    // Each run sends 50 drafts of its own; the counts do not depend on the machine.
    std::map<QString, double> batch =
        runCase(QStringList{QStringLiteral("--case"), QStringLiteral("batch-email")} + benchCase, 1);
    const double batchCoreLoads = one(batch, QStringLiteral("core-loads"));
    const double batchRequests = one(batch, QStringLiteral("requests"));
    const QString batchTitle = QStringLiteral("batch e-mail of %1 drafts, invoice list in front: ")
                                   .arg(one(batch, QStringLiteral("drafts")), 0, 'f', 0);
    printRow(batchTitle + QStringLiteral("core loads"), QString::number(batchCoreLoads, 'f', 0),
             QStringLiteral("2 core loads"), batchCoreLoads / 2.0, markOf(batchCoreLoads / 2.0, 1.0));
    printRow(batchTitle + QStringLiteral("requests"), QString::number(batchRequests, 'f', 0),
             QStringLiteral("100 changes + 2 core loads' and the list's"), std::nullopt,
             QStringLiteral("no target"));

    std::map<QString, double> zip =
        runCase(QStringList{QStringLiteral("--case"), QStringLiteral("year-zip")} + benchCase, runs);
    const double zipMs = one(zip, QStringLiteral("export"));
    const double plainZip = one(zip, QStringLiteral("plain-export"));
    printRow(QStringLiteral("year ZIP export on the export page (%1 invoices, %2)")
                 .arg(one(zip, QStringLiteral("invoices")))
                 .arg(mebibytes(one(zip, QStringLiteral("bytes")))),
             millis(zipMs), millis(plainZip) + QStringLiteral(" plain download into a file"),
             plainRatio(zipMs, plainZip), untargeted(plainRatio(zipMs, plainZip)));

    for (Demo *demo : {&quick, &slow, &bench}) {
        demo->process->terminate();
        demo->process->waitForFinished(5000);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    sinceStart().start();
    TracingApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    QCommandLineParser parser;
    const QCommandLineOption caseOption(QStringLiteral("case"), QStringLiteral("One case."),
                                        QStringLiteral("name"));
    const QCommandLineOption serviceOption(QStringLiteral("service"), QStringLiteral("Base URL."),
                                           QStringLiteral("url"));
    const QCommandLineOption sessionOption(QStringLiteral("stored-session"),
                                           QStringLiteral("Stored session."), QStringLiteral("file"));
    const QCommandLineOption signInOption(QStringLiteral("sign-in"), QStringLiteral("Sign-in answer."),
                                          QStringLiteral("file"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs per case."),
                                        QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption startOnlyOption(
        QStringLiteral("start-only"), QStringLiteral("Offer list: its start and the plain fetch only."));
    const QCommandLineOption leastRoundsOption(QStringLiteral("least-rounds"),
                                               QStringLiteral("Paired figures: rounds at least."),
                                               QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption mostRoundsOption(QStringLiteral("most-rounds"),
                                              QStringLiteral("Paired figures: rounds at most."),
                                              QStringLiteral("n"), QStringLiteral("15"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("Demo service program."),
                                        QStringLiteral("path"), QStringLiteral(TORVANA_DEMO_SERVICE_PROGRAM));
    parser.addOptions({caseOption, serviceOption, sessionOption, signInOption, runsOption, startOnlyOption,
                       leastRoundsOption, mostRoundsOption, demoOption});
    parser.process(app);

    const QString name = parser.value(caseOption);
    const QString service = parser.value(serviceOption);
    if (name.isEmpty()) {
        RoundLimits limits;
        limits.least = std::max(1, parser.value(leastRoundsOption).toInt());
        limits.most = std::max(limits.least, parser.value(mostRoundsOption).toInt());
        return orchestrate(parser.value(demoOption), std::max(1, parser.value(runsOption).toInt()), limits);
    }
    if (name == QLatin1String("bare"))
        return bareWindow();
    if (name == QLatin1String("plain-sign-in-window"))
        return plainSignInWindow();
    if (name == QLatin1String("sign-in"))
        return signInScreen(service);
    if (name == QLatin1String("sign-in-overview"))
        return signInOverview(service);
    if (name == QLatin1String("plain-sign-in"))
        return plainSignInFetch(service);
    if (name == QLatin1String("shell"))
        return storedSessionShell(service, parser.value(sessionOption));
    if (name == QLatin1String("store-session")) {
        // Writes the stored record the "shell" case starts with, and with --sign-in the sign-in
        // answer the page cases start with, for running them alone.
        QTemporaryDir files;
        const QString signInPath = parser.isSet(signInOption)
                                       ? parser.value(signInOption)
                                       : files.filePath(QStringLiteral("sign-in.json"));
        return prepareSession(service, signInPath, parser.value(sessionOption)) ? 0 : 1;
    }
    if (name == QLatin1String("core-load"))
        return clientCoreLoad(service, parser.value(signInOption));
    if (name == QLatin1String("plain-fetch"))
        return plainCoreFetch(service, parser.value(signInOption));
    if (name == QLatin1String("typing"))
        return typingFrames(service, parser.value(sessionOption));
    if (name == QLatin1String("bench-service"))
        return benchService();
    if (name == QLatin1String("offers"))
        return offerListFrames(service, parser.value(signInOption), parser.isSet(startOnlyOption));
    if (name == QLatin1String("dunning"))
        return dunningFrames(service, parser.value(signInOption));
    if (name == QLatin1String("year-zip"))
        return yearZipExport(service, parser.value(signInOption));
    if (name == QLatin1String("batch-email"))
        return batchEmailRequests(service, parser.value(signInOption));
    return 2;
}
