#include "customers/customer_editor_page.h"
#include "customers/vat_id_check_field.h"
#include "demo/demo_data.h"
#include "e2e/journey_rig.h"
#include "kit/app_text_field.h"
#include "platform/display_settings.h"

#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

// A customer created in the editor against the demo service outlives the client: after
// a restart the palette finds it.
class TestCustomerJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }
    void cleanup()
    {
        const QStringList unserved = std::exchange(JourneyRig::unservedRequests(), {});
        QVERIFY2(unserved.isEmpty(), qPrintable(QStringLiteral("the demo could not serve: ") +
                                                unserved.join(QStringLiteral(", "))));
    }

    void createACustomerAndFindItAfterARestart()
    {
        JourneyRig rig;
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);

        // "Neuer Kunde" from the palette.
        QTest::keyClick(rig.app.get(), Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(rig.shown(QStringLiteral("command-palette-field")));
        rig.type(QStringLiteral("command-palette-field"), QStringLiteral("Neuer Kunde"));
        QWidget *action = nullptr;
        QTRY_VERIFY((action = [&rig]() -> QWidget * {
            const QRegularExpression key(QStringLiteral("^command-palette-row-action-.*Neuer Kunde$"));
            for (QWidget *row : rig.app->findChildren<QWidget *>(key)) {
                if (row->isVisible())
                    return row;
            }
            return nullptr;
        }()));
        QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
        QTRY_VERIFY(rig.shown<CustomerEditorPage>(QStringLiteral("customer-editor-page")));
        const int depth = rig.app->navigator()->depth();

        rig.type(QStringLiteral("customer-edit-firstName"), QStringLiteral("Wilma"));
        rig.type(QStringLiteral("customer-edit-lastName"), QStringLiteral("Quendler"));
        rig.type(QStringLiteral("customer-edit-addressLine"), QStringLiteral("Seeweg 4"));
        rig.type(QStringLiteral("customer-edit-postalCode"), QStringLiteral("5020"));
        QCOMPARE(rig.shown<AppTextField>(QStringLiteral("customer-edit-city"))->text(),
                 QStringLiteral("Salzburg"));
        // The register check of a sample number fills nothing over what was typed.
        rig.type(QStringLiteral("customer-edit-uidNumber"), QStringLiteral("ATU12345678"));
        rig.click(QStringLiteral("vat-id-check"));
        QTRY_VERIFY(rig.shown(QStringLiteral("vat-id-result")));
        QCOMPARE(rig.shown<AppTextField>(QStringLiteral("customer-edit-addressLine"))->text(),
                 QStringLiteral("Seeweg 4"));
        rig.shot(QStringLiteral("e2e-customer-editor"));
        rig.click(QStringLiteral("customer-edit-save"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.app->navigator()->depth(), depth - 1, 10000);

        qint64 id = 0;
        for (const QJsonObject &customer :
             rig.service->store().customers.ofCompany(rig.controller().selectedCompanyId().value_or(0))) {
            if (customer.value(QStringLiteral("lastName")).toString() == QLatin1String("Quendler"))
                id = customer.value(QStringLiteral("id")).toInteger();
        }
        QVERIFY(id > 0);

        // Close the client and start it again on the same session and service.
        rig.app.reset();
        QCoreApplication::processEvents();
        const QString baseUrl = rig.service->baseUrl();
        auto secureStorage = rig.secure;
        auto preferenceStore = rig.preferences;
        rig.app = std::make_unique<TorvanaApp>([secureStorage, preferenceStore, baseUrl] {
            return std::make_unique<AppController>(secureStorage, preferenceStore, baseUrl);
        });
        rig.app->resize(1280, 860);
        rig.app->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.app.get()));
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode(), QStringLiteral("home"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.controller().loading(), 10000);

        QTest::keyClick(rig.app.get(), Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(rig.shown(QStringLiteral("command-palette-field")));
        rig.type(QStringLiteral("command-palette-field"), QStringLiteral("Quendler"));
        const QString hitKey = QStringLiteral("command-palette-row-customer-") + QString::number(id);
        QTRY_VERIFY_WITH_TIMEOUT(rig.shown(hitKey), 10000);
        rig.shot(QStringLiteral("e2e-customer-found-after-restart"));
    }
};

QTEST_MAIN(TestCustomerJourneys)
#include "tst_customer_journeys.moc"
