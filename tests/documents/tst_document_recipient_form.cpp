/*
 * Checks the form for a document's recipient: how its fields arrange themselves by width and text
 * scale, which fields it has, and when an edit counts as a change of identity. Every test makes
 * its options, hands them to a rig that shows the form in a window, and reads the fields through
 * the form's accessors. The text scale lives in one shared settings object, so it is reset after
 * each run. Positions and widths are mostly checked with retries, since layout may follow later.
 */
#include "documents/document_recipient_form.h"
#include "kit/app_text_field.h"
#include "kit/responsive_field_pair.h"
#include "kit/suggestion_fields.h"
#include "platform/display_settings.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace torvana;

namespace {

// The form alone in a window of the given width, as an editor's section holds it.
struct RecipientFormRig
{
    // The look is applied before any widget exists, so the form is built with it. The window owns
    // the form through the layout; the form pointer is valid only as long as the rig.
    explicit RecipientFormRig(DocumentRecipientFormOptions options, int width = 700)
    {
        applyTestLook();
        window = std::make_unique<QWidget>();
        window->resize(width, 1100);
        auto *column = new QVBoxLayout(window.get());
        column->setAlignment(Qt::AlignTop);
        form = new DocumentRecipientForm(std::move(options));
        column->addWidget(form);
        window->show();
    }

    std::unique_ptr<QWidget> window;
    DocumentRecipientForm *form = nullptr;
};

// The prefix becomes part of the form's object names: "probe" is what makes "probe-customer-place"
// findable below.
DocumentRecipientFormOptions recipientFormOptions(bool structured)
{
    DocumentRecipientFormOptions options;
    options.keyPrefix = QStringLiteral("probe");
    options.structured = structured;
    return options;
}

} // namespace

class DocumentRecipientFormTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and data row, also after a failed one, so a
    // changed scale cannot leak into the next.
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }

    // The two customer buttons share a row from 330 pixels of width on, else they stack.
    void customerButtonsStackBelow330_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("330") << 330 << false;
        QTest::newRow("329") << 329 << true;
    }
    void customerButtonsStackBelow330()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        RecipientFormRig rig(recipientFormOptions(true));
        // Large text changes nothing here: the rule counts pixels.
        DisplaySettings::instance().setTextScale(1.3);
        ResponsiveFieldPair *buttons = rig.form->customerButtons();
        // Fixes the width of the pair itself, apart from the window's 700 pixels, so the limit is
        // hit to the pixel.
        buttons->setFixedWidth(width);
        QTRY_COMPARE(buttons->width(), width);
        QTRY_COMPARE(buttons->isStacked(), stacked);
        QPushButton *pick = rig.form->pickCustomerButton();
        QPushButton *create = rig.form->createCustomerButton();
        // The gap is 8 pixels either way: below the first button, with the second one as wide as
        // the pair, or to its right.
        if (stacked) {
            QTRY_COMPARE(create->y(), pick->y() + pick->height() + 8);
            QCOMPARE(create->width(), width);
        } else {
            QTRY_COMPARE(create->y(), pick->y());
            QCOMPARE(create->x(), pick->x() + pick->width() + 8);
        }
    }

    // Title fields are 96 pixels wide, 128 with text 1.5 times the size; postal code and city
    // share a row from 620 pixels of width divided by the text scale.
    void titlesAndPlaceFollowWidthAndTextScale_data()
    {
        // The width is the window's, divided by the scale for the rule: 900 / 1.5 = 600 stays
        // under 620 and stacks, 1000 / 1.5 is about 667 and does not. At scale 1.0 the 610 of the
        // tablet row is just too narrow.
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("titleWidth");
        QTest::addColumn<bool>("placeStacked");
        QTest::newRow("desktop") << 900 << 1.0 << 96 << false;
        QTest::newRow("tablet form") << 610 << 1.0 << 96 << true;
        QTest::newRow("large text") << 900 << 1.5 << 128 << true;
        QTest::newRow("large text, wide") << 1000 << 1.5 << 128 << false;
    }
    void titlesAndPlaceFollowWidthAndTextScale()
    {
        QFETCH(int, width);
        QFETCH(double, scale);
        QFETCH(int, titleWidth);
        QFETCH(bool, placeStacked);
        // Set before the form is built, unlike in the button test, where the scale changes under
        // an existing form.
        DisplaySettings::instance().setTextScale(scale);
        RecipientFormRig rig(recipientFormOptions(true), width);
        QTRY_COMPARE(rig.form->titlePrefixField()->width(), titleWidth);
        QCOMPARE(rig.form->titleSuffixField()->width(), titleWidth);
        auto *place = rig.form->findChild<ResponsiveFieldPair *>(QStringLiteral("probe-customer-place"));
        QVERIFY(place);
        QTRY_COMPARE(place->isStacked(), placeStacked);
        // Confirms by position what the pair reports: the city lies lower only when stacked.
        QTRY_COMPARE(rig.form->cityField()->y() > rig.form->postalCodeField()->y(), placeStacked);
        saveScreenshot(rig.window.get(), QStringLiteral("recipient-form-%1-%2").arg(width).arg(scale));
    }

    // A form without address fields asks only for what its document stores.
    void formWithoutAddressAsksForNameAndEmail()
    {
        DocumentRecipientFormOptions options = recipientFormOptions(false);
        // Address fields that are switched off are not created, so their accessors return null and
        // callers have to check for it.
        options.addressFields = false;
        RecipientFormRig rig(options);
        DocumentRecipientForm *form = rig.form;
        QVERIFY(!form->addressField() && !form->postalCodeField() && !form->cityField() &&
                !form->countryField());
        form->customerNameField()->setText(QStringLiteral("Huber KG"));
        QVERIFY(AppTextField::validateAll(form));
        // The customer brings a street and a city, but with no fields for them they must not slip
        // into the draft, where they would be saved unseen. The e-mail address is still taken
        // over.
        form->fillFromCustomer(QJsonObject{{"businessName", "Huber KG"},
                                           {"email", "office@huber.at"},
                                           {"addressLine", "Gasse 2"},
                                           {"city", "Linz"}});
        QCOMPARE(form->emailField()->text(), QStringLiteral("office@huber.at"));
        QCOMPARE(form->manualAddress(), QString());
        QCOMPARE(form->draft().addressLine, QString());
        QVERIFY(!form->resolveCityFromPostalCode());
    }

    // The country unlinks only where the document counts it as part of who the recipient is.
    void countryIsIdentityWhereAsked_data()
    {
        QTest::addColumn<bool>("countryIsIdentity");
        QTest::newRow("offer") << true;
        QTest::newRow("invoice") << false;
    }
    // Key clicks go to the inner line edit as a user's typing would, while setText on the field
    // stands for a change by the program. The spy is emptied in between, because in the offer row
    // the typing has already filled it.
    void countryIsIdentityWhereAsked()
    {
        QFETCH(bool, countryIsIdentity);
        DocumentRecipientFormOptions options = recipientFormOptions(true);
        options.countryIsIdentity = countryIsIdentity;
        RecipientFormRig rig(options);
        QSignalSpy identity(rig.form, &DocumentRecipientForm::identityEdited);
        QLineEdit *country = rig.form->countryField()->lineEdit();
        country->setFocus();
        QTest::keyClicks(country, QStringLiteral("Deutschland"));
        QCOMPARE(!identity.isEmpty(), countryIsIdentity);
        // Written by the program it is never a typed change.
        identity.clear();
        rig.form->countryField()->setText(QStringLiteral("Österreich"));
        QVERIFY(identity.isEmpty());
    }
};

QTEST_MAIN(DocumentRecipientFormTest)
#include "tst_document_recipient_form.moc"
