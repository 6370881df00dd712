/*
 * Checks how a section with a customer's contact details and notes is filled from a JSON document,
 * at a desktop and a handset width. Two data-driven tests ask the plain functions whether there is
 * anything to show and how an address is laid out. The widget tests build their options with
 * options(), place the section in a SectionHost and inspect the card and rows it made. Clicks on
 * contact links end in one RecordingOpener that is registered for the whole run, so the tests read
 * the built URLs instead of starting another program. Its log is emptied before each test, which
 * lets every click test count from zero.
 */
#include "documents/document_context_address.h"
#include "documents/document_context_row.h"
#include "documents/document_context_section.h"
#include "documents/document_recipient_header.h"
#include "documents/rich_notes_text.h"
#include "kit/document_info_card.h"
#include "kit/section_card.h"
#include "kit/text_label.h"
#include "platform/external_url.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;
using torvana::test::json;

namespace {

// Stands in for the platform's URL opener: it keeps each URL in call order and reports success, so
// a test can compare what a click would have opened.
class RecordingOpener : public ExternalUrlOpener
{
public:
    // A coroutine because the interface returns a task. The URL is recorded before the co_return,
    // so a test sees it as soon as the body has run.
    QCoro::Task<bool> open(QUrl url) override
    {
        opened.append(url);
        co_return true;
    }
    QList<QUrl> opened;
};

// The e-mail carries outer blanks and the country is empty on purpose. The tests below expect the
// mail link without the blanks, and "Österreich" as the last address line.
const QString kFullDocument = QStringLiteral(
    R"({"customerName":"Berger Bau GmbH","customerPersonName":"Eva Berger","customerGender":"FEMALE",
        "customerEmail":" office@berger-bau.at ","customerUidNumber":"ATU12345678",
        "customerCommercialRegisterNumber":"FN 123456a","customerAddressLine":"Hauptstraße 12",
        "customerPostalCode":"1010","customerCity":"Wien","customerCountry":""})");

// A page-like window of the width showing one section.
struct SectionHost
{
    // Shows the window at once and keeps the result of the wait in `exposed`. Tests check that
    // flag first, since a window that never appeared would make later size and click checks
    // meaningless.
    SectionHost(DocumentContextSection::Options options, int width)
    {
        // A plain widget paints its palette colour only with auto-fill on; the pale background
        // makes the card's edges visible in the screenshots.
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(QColor(0xF7, 0xF9, 0xFC)));
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(16, 16, 16, 16);
        section = new DocumentContextSection(std::move(options));
        column->addWidget(section);
        // The stretch takes the height left over in the 760 pixel window, so the section keeps its
        // own height instead of being pulled to the bottom.
        column->addStretch(1);
        window.resize(width, 760);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }

    // Lists the labels of both row types, info rows before context rows. The tests find context
    // rows at 1280 and info rows at 390, so one helper serves both. Were a card to mix them, the
    // result would be grouped by type and no longer follow the order on screen.
    QStringList rowLabels() const
    {
        QStringList labels;
        for (auto *row : section->findChildren<DocumentInfoRow *>())
            labels.append(row->label());
        for (auto *row : section->findChildren<DocumentContextRow *>())
            labels.append(row->label());
        return labels;
    }

    // Owns the section: adding it to the layout makes it a child of this window, so `section` is a
    // plain pointer that must not be deleted or used after the host is gone.
    QWidget window;
    DocumentContextSection *section = nullptr;
    bool exposed = false;
};

// Builds section options from JSON text. The defaults describe a section without recipient header,
// phone, notes or customer link, so a test names just what it needs.
DocumentContextSection::Options options(const QString &document, bool header = false,
                                        const QString &phone = {}, const QString &notes = {},
                                        bool customer = false)
{
    DocumentContextSection::Options o;
    o.document = json(document);
    o.showRecipientHeader = header;
    o.phone = phone;
    o.notes = notes;
    // The callback does nothing, since no test presses the link. Its presence is what the tests
    // vary: with it the open-customer button or card link is expected, without it the handset card
    // has no link.
    if (customer)
        o.onOpenCustomer = [] {};
    return o;
}

} // namespace

class DocumentContextSectionTest : public QObject
{
    Q_OBJECT

private slots:
    // The look is applied before any widget exists, so every section is built with it. The opener
    // is registered by address and stays in place until cleanupTestCase.
    void initTestCase()
    {
        test::applyTestLook();
        setExternalUrlOpener(&m_opener);
    }
    // The registered pointer refers to a member of this object, so it is taken back before the
    // object is destroyed.
    void cleanupTestCase() { setExternalUrlOpener(nullptr); }
    // Qt Test runs this before each test function and again before each data row, so a URL opened
    // by one row cannot count for the next.
    void init() { m_opener.opened.clear(); }

    void decidesContext_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("context");
        QTest::newRow("nothing") << "{}"
                                 << "" << false;
        // Blanks, a JSON null and notes made of a blank and a line break all count as missing, so
        // a document with nothing but these has no context.
        QTest::newRow("blank values") << R"({"customerEmail":"  ","customerUidNumber":null})"
                                      << " \n"
                                      << false;
        QTest::newRow("a country alone") << R"({"customerCountry":"Deutschland"})"
                                         << "" << false;
        // The name identifies the customer but gives the section nothing to list. Compare the next
        // row, where a contact person alone is enough.
        QTest::newRow("name alone is no context") << R"({"customerName":"Berger"})"
                                                  << "" << false;
        QTest::newRow("person") << R"({"customerPersonName":"Eva"})"
                                << "" << true;
        QTest::newRow("register number") << R"({"customerCommercialRegisterNumber":"FN 1a"})"
                                         << "" << true;
        QTest::newRow("city") << R"({"customerCity":"Graz"})"
                              << "" << true;
        QTest::newRow("stored address") << R"({"customerAddress":"Platz 1"})"
                                        << "" << true;
        // Notes decide on their own: the document is empty here, and the text is still worth a
        // card.
        QTest::newRow("notes") << "{}"
                               << "<b>Danke</b>" << true;
    }

    void decidesContext()
    {
        QFETCH(QString, document);
        QFETCH(QString, notes);
        QFETCH(bool, context);
        QCOMPARE(hasDocumentContext(json(document), notes), context);
    }

    void buildsAddressLines_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("address");
        // Each part is trimmed before joining: " 8010" and "Graz " become "8010 Graz" with a
        // single blank, and the country gets its own line.
        QTest::newRow("postal code, city and country")
            << R"({"customerPostalCode":" 8010","customerCity":"Graz ","customerCountry":"Österreich"})"
            << "8010 Graz\nÖsterreich";
        // A country is added to an address but never makes one, so the result is empty rather than
        // "Deutschland".
        QTest::newRow("a country alone is no address") << R"({"customerCountry":"Deutschland"})"
                                                       << "";
        // The blank country is filled in as Österreich because a street line exists. Without any
        // other part the previous row's rule applies and nothing is returned.
        QTest::newRow("empty country reads Austria")
            << R"({"customerAddressLine":"Gasse 2","customerCountry":" "})"
            << "Gasse 2\nÖsterreich";
        QTest::newRow("all three lines")
            << R"({"customerAddressLine":" Gasse 2 ","customerPostalCode":"80331","customerCity":"München",
                  "customerCountry":"Deutschland"})"
            << "Gasse 2\n80331 München\nDeutschland";
        // A stored address wins over the separate parts, so Linz does not appear. Trimming touches
        // the outer ends alone: the blank before 8010 follows a line break inside the text and
        // stays.
        QTest::newRow("stored address unchanged but trimmed")
            << R"({"customerAddress":"  Platz 1,\n 8010 Graz ","customerCity":"Linz"})"
            << "Platz 1,\n 8010 Graz";
    }

    void buildsAddressLines()
    {
        QFETCH(QString, document);
        QFETCH(QString, address);
        QCOMPARE(documentAddressMultilineFromDocument(json(document)), address);
    }

    // At 1280 the section uses a SectionCard with context rows, including the contact person and
    // the notes. The same document is laid out differently in handsetHeadsCardWithRecipient, so a
    // change to labels or order needs both lists looked at.
    void desktopShowsIconRows()
    {
        SectionHost host(
            options(kFullDocument, false, {}, QStringLiteral("Bitte <b>binnen 14 Tagen</b> zahlen."), true),
            1280);
        QVERIFY(host.exposed);
        // Polled rather than checked once, so the section may still settle into its layout after
        // the window is exposed.
        QTRY_VERIFY(host.section->showsDesktopLook());
        auto *card = qobject_cast<SectionCard *>(host.section->card());
        QVERIFY(card);
        QCOMPARE(card->titleLabel()->text(), QStringLiteral("Kunde & Hinweise"));
        QCOMPARE(host.rowLabels(),
                 (QStringList{"Ansprechpartner", "E-Mail", "UID", "Firmenbuch", "Adresse", "Notizen"}));
        // The notes are the last label in the list just compared, so the last context row is
        // theirs. Adding a row after them would break this lookup as well as the list.
        auto *notes = qobject_cast<RichNotesText *>(
            host.section->findChildren<DocumentContextRow *>().last()->valueWidget());
        QVERIFY(notes);
        QCOMPARE(notes->shownText(), QStringLiteral("Bitte binnen 14 Tagen zahlen."));
        auto *open = host.section->findChild<QPushButton *>(QStringLiteral("document-context-open-customer"));
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Kundendetails öffnen"));
        QVERIFY(open->height() >= 44);

        // The whole row is the click target. It is found by its object name, and assistive
        // technology gets it as a link whose name includes the trimmed address.
        auto *email = host.section->findChild<DocumentContextRow *>(QStringLiteral("document-context-email"));
        QVERIFY(email);
        QVERIFY(email->height() >= 44);
        QCOMPARE(QAccessible::queryAccessibleInterface(email)->role(), QAccessible::Link);
        QCOMPARE(QAccessible::queryAccessibleInterface(email)->text(QAccessible::Name),
                 QStringLiteral("E-Mail an office@berger-bau.at schreiben"));
        QTest::mouseClick(email, Qt::LeftButton, {}, email->rect().center());
        // The click may reach the opener after mouseClick returns, so the count is polled. Reading
        // first() before that would fail on an empty list.
        QTRY_COMPARE(m_opener.opened.size(), 1);
        QCOMPARE(m_opener.opened.first().toString(), QStringLiteral("mailto:office@berger-bau.at"));
    }

    void handsetHeadsCardWithRecipient()
    {
        SectionHost host(options(kFullDocument, true, QStringLiteral("+43 1 234 56"), {}, true), 390);
        QVERIFY(host.exposed);
        auto *card = qobject_cast<DocumentInfoCard *>(host.section->card());
        QVERIFY(card);
        QCOMPARE(card->title(), QStringLiteral("Empfänger"));
        auto *header = host.section->findChild<DocumentRecipientHeader *>();
        QVERIFY(header);
        QCOMPARE(header->nameLabel()->text(), QStringLiteral("Berger Bau GmbH"));
        // The contact person stands in the subtitle, not as a row.
        QCOMPARE(header->subtitleLabel()->text(), QStringLiteral("Frau Eva Berger"));
        // The order differs from the desktop: the address comes before UID and Firmenbuch here,
        // and Ansprechpartner is absent because the header already names the person.
        QCOMPARE(host.rowLabels(), (QStringList{"E-Mail", "Adresse", "UID", "Firmenbuch"}));
        // Index 1 is the address according to the list just compared. The empty country of the
        // fixture has become the third line.
        auto *address = host.section->findChildren<DocumentInfoRow *>().at(1);
        QCOMPARE(address->value(), QStringLiteral("Hauptstraße 12\n1010 Wien\nÖsterreich"));
        QVERIFY(card->link());
        QCOMPARE(card->link()->label(), QStringLiteral("Kunde öffnen"));
        QCOMPARE(card->link()->objectName(), QStringLiteral("document-context-open-customer"));
        // This card ends in a link and has a bottom padding of 6; the card without a link in
        // handsetVariants expects 16.
        QCOMPARE(card->bottomPadding(), 6);
    }

    // Each row gives the raw phone and e-mail text and the fully encoded link expected from it. In
    // the first row the blanks of "+43 1 234" turn into %20 while the plus sign stays.
    void contactButtonsBuildLinksFromParts_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("callUrl");
        QTest::addColumn<QString>("mailUrl");
        QTest::newRow("plain") << "+43 1 234"
                               << "eva@berger.at"
                               << "tel:+43%201%20234"
                               << "mailto:eva@berger.at";
        // Text from the record stays the address: it cannot add a query, recipients or headers.
        QTest::newRow("query characters stay in the path") << "0664?x=1"
                                                           << "eva@berger.at?cc=boss@x.at&body=hi"
                                                           << "tel:0664%3Fx=1"
                                                           << "mailto:eva@berger.at%3Fcc=boss@x.at&body=hi";
    }

    // Follows a record's text through the button into the URL. For "0664?x=1" the question mark
    // must arrive as %3F: left bare, "x=1" would become a query and the path would shrink to
    // "0664".
    void contactButtonsBuildLinksFromParts()
    {
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, callUrl);
        QFETCH(QString, mailUrl);
        QJsonObject document = json(kFullDocument);
        document.insert(QStringLiteral("customerEmail"), email);
        // Filled by hand because options() takes JSON text, while this document is an object whose
        // e-mail was just replaced by the row's value.
        DocumentContextSection::Options o;
        o.document = document;
        o.showRecipientHeader = true;
        o.phone = phone;
        SectionHost host(std::move(o), 390);
        QVERIFY(host.exposed);
        auto *header = host.section->findChild<DocumentRecipientHeader *>();
        QVERIFY(header && header->callButton() && header->mailButton());
        QCOMPARE(header->callButton()->size(), QSize(48, 48));
        QCOMPARE(header->callButton()->toolTip(), QStringLiteral("Anrufen: ") + phone);
        QTest::mouseClick(header->callButton(), Qt::LeftButton);
        QTest::mouseClick(header->mailButton(), Qt::LeftButton);
        // The call button is pressed first, so entry 0 is the tel link and entry 1 the mailto
        // link.
        QTRY_COMPARE(m_opener.opened.size(), 2);
        QCOMPARE(m_opener.opened.at(0).toString(QUrl::FullyEncoded), callUrl);
        // path() decodes by default, so it must give back exactly the text from the record.
        // Together with the encoded form this shows that nothing was lost or split off.
        QCOMPARE(m_opener.opened.at(0).path(), phone);
        QVERIFY(!m_opener.opened.at(1).hasQuery());
        QCOMPARE(m_opener.opened.at(1).path(), email);
        QCOMPARE(m_opener.opened.at(1).toString(QUrl::FullyEncoded), mailUrl);
    }

    // Three small documents, each in its own block so that one window is gone before the next one
    // opens.
    void handsetVariants()
    {
        // Header asked for but no name: still "Empfänger", the person as a row.
        {
            // Asking for the header is not enough: it needs a customer name. Without one the title
            // remains and the person moves back into a row.
            SectionHost host(options(R"({"customerPersonName":"Eva","customerGender":"male"})", true), 390);
            QVERIFY(host.exposed);
            auto *card = qobject_cast<DocumentInfoCard *>(host.section->card());
            QVERIFY(card);
            QCOMPARE(card->title(), QStringLiteral("Empfänger"));
            QVERIFY(!host.section->findChild<DocumentRecipientHeader *>());
            QCOMPARE(host.rowLabels(), QStringList{"Ansprechpartner"});
        }
        // An unknown salutation adds nothing; no phone, no call button.
        {
            // The name is present, so the header appears, but "DIVERSE" yields no salutation and
            // there is no separate contact person, which leaves the subtitle out. The missing
            // e-mail likewise leaves out the mail button.
            SectionHost host(options(R"({"customerName":"Eva Berger","customerGender":"DIVERSE"})", true),
                             390);
            auto *header = host.section->findChild<DocumentRecipientHeader *>();
            QVERIFY(header);
            QVERIFY(!header->subtitleLabel());
            QVERIFY(!header->callButton() && !header->mailButton());
            auto *card = qobject_cast<DocumentInfoCard *>(host.section->card());
            QCOMPARE(card->bottomPadding(), 16);
        }
        // Without header the card keeps the section's title.
        {
            SectionHost host(options(R"({"customerName":"Eva","customerUidNumber":"ATU1"})"), 390);
            auto *card = qobject_cast<DocumentInfoCard *>(host.section->card());
            QCOMPARE(card->title(), QStringLiteral("Kunde & Hinweise"));
            QVERIFY(!card->link());
        }
    }

    void nothingToShow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1280;
        QTest::newRow("handset") << 390;
    }

    // A name and a country are no context, so no card is built and the size hint is 0 high. A page
    // can therefore keep the section in its layout without showing a gap for it.
    void nothingToShow()
    {
        QFETCH(int, width);
        SectionHost host(options(R"({"customerName":"Berger","customerCountry":"Österreich"})"), width);
        QVERIFY(host.exposed);
        QVERIFY(!host.section->card());
        QCOMPARE(host.section->sizeHint().height(), 0);
    }

    void screenshots()
    {
        test::applyTestLook(test::TestMotion::unchanged);
        const QString notes =
            QStringLiteral("Zahlbar <b>binnen 14 Tagen</b> ohne Abzug.\n- Lieferung frei Baustelle");
        // The 900 merely tells the two widths of this loop apart. The handset picture gets the
        // header and phone, the desktop picture the notes, so between them both layouts show their
        // optional parts.
        for (const auto &[width, name] : {std::pair{1280, "desktop"}, std::pair{390, "handset"}}) {
            const bool handset = width < 900;
            SectionHost host(options(kFullDocument, handset,
                                     handset ? QStringLiteral("+43 1 234 56") : QString(),
                                     handset ? QString() : notes, true),
                             width);
            QVERIFY(host.exposed);
            // Gives the event loop a moment to finish layout and painting before the window is
            // captured.
            QTest::qWait(50);
            test::saveScreenshot(&host.window,
                                 QStringLiteral("document-context-%1").arg(QLatin1String(name)));
        }
    }

private:
    // Lives as long as the test object, which outlasts every section that can call it through the
    // registered pointer.
    RecordingOpener m_opener;
};

// Provides main() with an application object for the widgets. The moc file is included below
// because a Q_OBJECT class defined in a source file needs its generated code in the same
// translation unit.
QTEST_MAIN(DocumentContextSectionTest)
#include "tst_document_context_section.moc"
