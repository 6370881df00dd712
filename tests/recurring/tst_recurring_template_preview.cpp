/*
 * Opens the invoice editor on a recurring series and checks the preview it shows for line
 * descriptions with placeholders. The template's own invoice date, not the clock, decides what the
 * placeholders become, and typing another date into the field has to change the preview. The rig
 * serves a company and signs in before the page is built, since the page works on that rig's
 * controller.
 */
#include "core/clock.h"
#include "invoices/invoice_editor_page.h"
#include "kit/austrian_date_field.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

QString previewText(InvoiceEditorPage *page)
{
    QStringList texts;
    for (TextLabel *label : page->placeholderPanel()->findChildren<TextLabel *>())
        if (label->text().startsWith(QStringLiteral("Zeile ")))
            texts << label->text();
    return texts.join(QLatin1Char('|'));
}

} // namespace

// The template editor of a series shows its descriptions as the invoice of its date reads them.
class RecurringTemplatePreviewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTestLook();
        // 2 January 2026 lies in week 1, so a preview that read today instead of the invoice date
        // would show KW 1 and fail.
        Clock::setNowForTesting(QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
    }

    void placeholdersFollowTheInvoiceDate()
    {
        ShellWindowRig s;
        s.rig.serveCompanies({company(1, QStringLiteral("Tischlerei Holz"))});
        s.rig.signIn();
        s.showPage(new QWidget, QSize(1280, 860));
        InvoiceEditorStart start;
        start.recurringInvoice = QJsonObject{
            {"id", 3},
            {"companyId", 1},
            {"name", "Wartung"},
            {"template",
             QJsonObject{
                 {"customerName", "Anna Berger"},
                 {"invoiceDate", "2026-01-05"},
                 {"currency", "EUR"},
                 {"lines", QJsonArray{QJsonObject{{"position", 1},
                                                  {"description", "Wartung {monat} {jahr}, KW {{woche}}"},
                                                  {"quantity", 1},
                                                  {"unitType", "FLAT"},
                                                  {"unitPrice", 120},
                                                  {"taxRatePercent", 20}},
                                      QJsonObject{{"position", 2},
                                                  {"description", "Ohne Platzhalter"},
                                                  {"quantity", 1},
                                                  {"unitType", "FLAT"},
                                                  {"unitPrice", 10},
                                                  {"taxRatePercent", 20}}}}}}};
        auto *page = new InvoiceEditorPage(*s.rig.controller, start);
        s.navigator->push(page);
        QTRY_VERIFY(!page->isLoadingSource());
        // 5 January 2026 is a Monday and opens ISO week 2. Both spellings, {monat} and {{woche}},
        // are replaced.
        QTRY_COMPARE(previewText(page), QStringLiteral("Zeile 1: Wartung Jänner 2026, KW 2"));

        QLineEdit *date = page->invoiceDateField()->lineEdit();
        date->setFocus();
        // With the old date selected, the typed characters replace it instead of being added to
        // it.
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("01.03.2026"));
        // 1 March 2026 is a Sunday, the last day of the week that began on 23 February, hence
        // still week 9.
        QTRY_COMPARE(previewText(page), QStringLiteral("Zeile 1: Wartung März 2026, KW 9"));
    }
};

QTEST_MAIN(RecurringTemplatePreviewTest)
#include "tst_recurring_template_preview.moc"
