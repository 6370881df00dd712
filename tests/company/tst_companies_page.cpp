#include "company/companies_page.h"
#include "company/company_team_page.h"
#include "kit/app_bar_title.h"
#include "kit/empty_state.h"
#include "kit/page_top_bar.h"
#include "kit/snack_messenger.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QPushButton>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QSize kCompaniesDesktop(1280, 860);

// The bank name is left empty on purpose and no logo is set, so that the bank state and the logo
// row have something missing to report.
QJsonObject fullCompany()
{
    QJsonObject firm = company(5, "Tischlerei Holz e.U.");
    firm.insert("addressLine", "Hauptstraße 4");
    firm.insert("postalCode", "4020");
    firm.insert("city", "Linz");
    firm.insert("email", "office@holz.at");
    firm.insert("uidNumber", "ATU12345675");
    firm.insert("iban", "AT611904300234573201");
    firm.insert("bic", "BKAUATWW");
    firm.insert("bankName", "");
    firm.insert("invoiceTemplateName", "Modern");
    return firm;
}

struct CompaniesPageRig : ShellWindowRig
{
    explicit CompaniesPageRig(const QJsonArray &companies)
    {
        // The companies have to be served before signing in: a company is already selected
        // afterwards, even before open() is called.
        rig.serveCompanies(companies);
        rig.signIn();
    }

    void open()
    {
        showPage(new QWidget, kCompaniesDesktop);
        // Assigned before the connect below, which uses the page both to find the messenger and as
        // context object, so the connection ends when the page is destroyed.
        page = new CompaniesPage(*rig.controller);
        navigator->push(page);
        QObject::connect(SnackMessenger::of(page), &SnackMessenger::noticeShown, page,
                         [this](const AppNotice &notice) { snacks << notice.message; });
        QCoreApplication::processEvents();
    }

    // Looks for a visible widget, as cards share object names and hidden ones may exist too. It
    // returns null if none is visible, so wait for a widget before using the result directly.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *widget : window->findChildren<T *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    QString subtitle() const
    {
        return page->findChild<PageTopBar *>()->titleWidget()->subtitleLabel()->text();
    }

    // The value text of a fact row of the card, by its label.
    QString fact(const QString &card, const QString &label) const
    {
        // The card must already be visible. Label and value are two neighbouring text labels, so
        // the value is the one that follows the label in child order.
        QWidget *host = shown(card);
        const QList<TextLabel *> texts = host->findChildren<TextLabel *>();
        for (int i = 0; i + 1 < texts.size(); ++i) {
            if (texts.at(i)->text() == label)
                return texts.at(i + 1)->text();
        }
        // Differs from an empty text, so a row that is absent cannot pass for a row with an empty
        // value.
        return QStringLiteral("<none>");
    }

    // Null until open() has run, so subtitle() and the snack list are of use only after it.
    CompaniesPage *page = nullptr;
    QStringList snacks;
};

} // namespace

class TestCompaniesPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, so the look is in place when the first window is built.
    void initTestCase() { applyTestLook(); }

    void withoutCompanyTheEmptyStateAndCreate()
    {
        CompaniesPageRig s({});
        s.open();
        // Once this wait is over the page has its final content, and the checks below can do
        // without waiting.
        QTRY_VERIFY(s.shown<EmptyState>("companies-empty"));
        QVERIFY(s.window->findChild<QWidget *>("companies-app-bar"));
        QVERIFY(!s.shown("companies-limit"));
        QVERIFY(s.shown<QPushButton>("companies-create")->isEnabled());
        // Searches all children and not just visible ones: no card may have been built, not even a
        // hidden one.
        QVERIFY(s.page->findChildren<QWidget *>(QRegularExpression("^company-card-\\d+$")).isEmpty());
        QCOMPARE(s.subtitle(), QStringLiteral("0 Unternehmen"));
        saveScreenshot(s.window.get(), QStringLiteral("companies-none"));
    }

    void oneCompanyIsActiveWithItsFacts()
    {
        QJsonObject firm = fullCompany();
        CompaniesPageRig s({firm});
        s.open();
        QTRY_VERIFY(s.shown("company-card-5"));
        QVERIFY(s.shown("company-active-marker"));
        QCOMPARE(s.subtitle(), QStringLiteral("1 Unternehmen"));
        // The company in use offers no switch button, as there is nothing to switch to.
        QVERIFY(!s.shown("company-switch-5"));
        QVERIFY(s.shown("companies-limit"));
        // The opposite of the page without companies: with one company the limit note appears and
        // creating is locked.
        QVERIFY(!s.shown<QPushButton>("companies-create")->isEnabled());
        QVERIFY(!s.shown("companies-empty"));
        QCOMPARE(s.fact("company-card-5", "E-Mail"), QStringLiteral("office@holz.at"));
        QCOMPARE(s.fact("company-card-5", "Logo"), QStringLiteral("Nicht hinterlegt (optional)"));
        QCOMPARE(s.fact("company-card-5", "Rechnungsvorlage"), QStringLiteral("Modern"));
        // IBAN and BIC without a bank name are not complete.
        QCOMPARE(s.shown<StatusPill>("company-bank-state")->label(), QStringLiteral("Unvollständig"));
        saveScreenshot(s.window.get(), QStringLiteral("companies-one"));
    }

    void missingAndEmptyTextsDiffer()
    {
        QJsonObject firm = company(5);
        // An empty name is the exception among these three: the card shows "Unternehmen" for it,
        // while the empty e-mail and template name are shown as they are.
        firm.insert("name", "");
        firm.insert("email", "");
        firm.insert("invoiceTemplateName", "");
        // This one has a name; what it lacks is the template name, which brings up the default
        // label on its card.
        QJsonObject unnamed = company(6, "Zweite GmbH");
        CompaniesPageRig s({firm, unnamed});
        s.open();
        QTRY_VERIFY(s.shown("company-card-5"));
        QCOMPARE(s.fact("company-card-5", "E-Mail"), QString());
        // A stored empty template name stays empty; only a missing one falls back to the label.
        QCOMPARE(s.fact("company-card-5", "Rechnungsvorlage"), QString());
        QCOMPARE(s.fact("company-card-6", "Rechnungsvorlage"), QStringLiteral("Minimal Modern"));
        QCOMPARE(s.fact("company-card-5", "UID"), QStringLiteral("–"));
        QCOMPARE(s.shown<TextLabel>("company-card-name")->text(), QStringLiteral("Unternehmen"));
    }

    void switchingShowsLoadingAndLocksSwitchAndEdit()
    {
        CompaniesPageRig s({company(5, "Alpha GmbH"), company(6, "Beta OG")});
        QCOMPARE(s.rig.controller->selectedCompanyId(), 5);
        s.open();
        QTRY_VERIFY(s.shown("company-switch-6"));
        // Set only after the page has loaded, so that it is the reload caused by the switch that
        // gets held. This freezes the loading state long enough to check it.
        s.rig.service.on(
            "GET", "/api/companies",
            StandInService::json(page({company(5, "Alpha GmbH"), company(6, "Beta OG")})).held());
        QTest::mouseClick(s.shown<QPushButton>("company-switch-6"), Qt::LeftButton);
        QTRY_COMPARE(s.shown<QPushButton>("company-switch-6")->text(), QStringLiteral("Wird geladen"));
        QVERIFY(!s.shown<QPushButton>("company-switch-6")->isEnabled());
        QVERIFY(!s.shown<QPushButton>("company-edit-5")->isEnabled());
        QVERIFY(!s.shown<QPushButton>("company-edit-6")->isEnabled());
        // Switching locks switch and edit, but the team stays reachable.
        QVERIFY(s.shown<QPushButton>("company-team-6")->isEnabled());
        // The marker sits on the card of the new company already while loading, with the loading
        // text in place of its usual one.
        QCOMPARE(s.shown("company-card-6")
                     ->findChild<QWidget *>("company-active-marker")
                     ->findChild<TextLabel *>()
                     ->text(),
                 QStringLiteral("Wird geladen"));
        saveScreenshot(s.window.get(), QStringLiteral("companies-switching"));
        // The request must have arrived before release() is called, otherwise there may be nothing
        // to let go.
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        s.rig.service.release();
        QTRY_COMPARE(s.rig.controller->selectedCompanyId(), 6);
        // The buttons have changed sides: company 5 can now be switched to, company 6 no longer.
        QTRY_VERIFY(s.shown("company-switch-5"));
        QVERIFY(!s.shown("company-switch-6"));
        QVERIFY(s.shown<QPushButton>("company-edit-5")->isEnabled());
        QVERIFY(s.snacks.isEmpty());

        // The team button opens the team page of that card's company.
        s.rig.service.on("GET", "/api/companies/5/access", StandInService::json(QJsonArray{}));
        QTest::mouseClick(s.shown<QPushButton>("company-team-5"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<CompanyTeamPage *>(s.navigator->currentPage()));
        QTRY_COMPARE(s.rig.count("GET", "/api/companies/5/access"), 1);
    }
};

// Widgets need a full application object, which this macro sets up before running the tests.
QTEST_MAIN(TestCompaniesPage)
#include "tst_companies_page.moc"
