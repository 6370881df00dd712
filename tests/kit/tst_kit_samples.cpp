// A sample form and a sample handset list built from the kit, at desktop and handset
// width; with TORVANA_SCREENSHOT_DIR set they are saved as pictures to look at.
#include "core/clock.h"
#include "kit/app_action_sheet.h"
#include "kit/app_bar_title.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_choice_card.h"
#include "kit/app_segmented.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/app_step_header.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/button_style.h"
#include "kit/calendar_picker_dialog.h"
#include "kit/date_offset_option.h"
#include "kit/date_offset_quick_select.h"
#include "kit/document_list_card.h"
#include "kit/filter_summary_button.h"
#include "kit/flow_layout.h"
#include "kit/list_filter_chip_bar.h"
#include "kit/list_group_header.h"
#include "kit/list_pagination_footer.h"
#include "kit/list_result_line.h"
#include "kit/mobile_editor_section.h"
#include "kit/mobile_list_pager.h"
#include "kit/page_scroll_area.h"
#include "kit/responsive_editor_action_bar.h"
#include "kit/responsive_field_pair.h"
#include "kit/sheet_choice_chip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace torvana;

namespace {

// The white bar at the top of a sample page.
QWidget *appBar(const QString &title, const QString &subtitle, QWidget *parent)
{
    // A plain child widget paints no background of its own, so the fill is switched on and the
    // palette's Window colour is set to white.
    auto *bar = new QWidget(parent);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colors::white);
    bar->setPalette(palette);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->addWidget(new AppBarTitle(title, subtitle, bar), 1);
    return bar;
}

// Used for the form's action bar and for the apply button in the filter sheet, so both get the
// same minimum height of 48.
QPushButton *button(const QString &label, ButtonVariant variant)
{
    auto *b = createButton(label, variant);
    b->setMinimumHeight(48);
    return b;
}

// Pointers into the built form that sampleForm needs later. The struct owns nothing: the widgets
// belong to the Qt parent tree and go away with the window.
struct SampleForm
{
    QWidget *page = nullptr;
    AppTextField *name = nullptr;
    AustrianDateField *invoiceDate = nullptr;
    AustrianDateField *dueDate = nullptr;
};

// Builds the page from top to bottom, and sampleForm relies on some of its contents: the company
// name stays empty so that validation fails, and the two dates lie 14 days apart so that a payment
// term counts as chosen.
SampleForm buildForm(QWidget *window)
{
    SampleForm form;
    auto *page = new QWidget(window);
    form.page = page;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(appBar(QStringLiteral("Neue Rechnung"), QStringLiteral("Muster GmbH"), page));

    auto *scroll = new PageScrollArea(page);
    QVBoxLayout *column = scroll->contentLayout();
    column->setSpacing(12);
    column->addWidget(new AppStepHeader(2, 4, QStringLiteral("Kunde und Daten"), scroll->content()));

    // Master data.
    auto *master = new QWidget;
    auto *masterColumn = new QVBoxLayout(master);
    masterColumn->setContentsMargins(0, 0, 0, 0);
    masterColumn->setSpacing(0);
    AppTextFieldOptions name;
    name.label = QStringLiteral("Firmenname");
    // Required and given no text anywhere in this function. Filling it in would break the
    // validation checks in sampleForm.
    name.required = true;
    name.hint = QStringLiteral("z. B. Muster GmbH");
    form.name = new AppTextField(name);
    // The field is created without a parent; adding it to the layout makes it a child of the
    // master widget, which then owns it.
    masterColumn->addWidget(form.name);
    AppTextFieldOptions mail;
    mail.label = QStringLiteral("E-Mail");
    mail.keyboardType = FieldKeyboardType::email;
    auto *mailField = new AppTextField(mail);
    mailField->setText(QStringLiteral("office@muster.at"));
    AppTextFieldOptions phone;
    phone.label = QStringLiteral("Telefon");
    phone.keyboardType = FieldKeyboardType::phone;
    phone.helperText = QStringLiteral("Mit Vorwahl, etwa +43 1 234567");
    masterColumn->addWidget(new ResponsiveFieldPair(mailField, new AppTextField(phone)));
    MobileEditorSection::State open;
    open.expanded = true;
    // The count is set by hand and does not come from validation, which sampleForm runs only after
    // the page is built.
    open.errorCount = 1;
    auto *masterSection = new MobileEditorSection(QStringLiteral("Stammdaten"), IconKind::business, master,
                                                  open, nullptr, scroll->content());
    column->addWidget(masterSection);

    // Address, folded on handsets.
    auto *address = new QWidget;
    auto *addressColumn = new QVBoxLayout(address);
    addressColumn->setContentsMargins(0, 0, 0, 0);
    AppTextFieldOptions plz;
    plz.label = QStringLiteral("PLZ");
    AppTextFieldOptions city;
    city.label = QStringLiteral("Ort");
    auto *plzField = new AppTextField(plz);
    plzField->setText(QStringLiteral("1010"));
    auto *cityField = new AppTextField(city);
    cityField->setText(QStringLiteral("Wien"));
    addressColumn->addWidget(new ResponsiveFieldPair(plzField, cityField));
    MobileEditorSection::State folded;
    folded.expanded = false;
    // The section starts folded, so its contents are given a second time as one line of text. It
    // is fixed and does not follow the fields above.
    folded.summary = QStringLiteral("Stephansplatz 1, 1010 Wien");
    folded.complete = true;
    column->addWidget(new MobileEditorSection(QStringLiteral("Adresse und Register"), IconKind::person,
                                              address, folded, nullptr, scroll->content()));

    // Dates and notes.
    auto *dates = new QWidget;
    auto *datesColumn = new QVBoxLayout(dates);
    datesColumn->setContentsMargins(0, 0, 0, 0);
    datesColumn->setSpacing(0);
    AustrianDateFieldOptions invoiceDate;
    invoiceDate.label = QStringLiteral("Rechnungsdatum");
    invoiceDate.quickSelect = true;
    form.invoiceDate = new AustrianDateField(invoiceDate);
    // The same day that initTestCase sets on the clock, so the form looks as if it were being
    // filled in today.
    form.invoiceDate->setText(QStringLiteral("12.03.2024"));
    AustrianDateFieldOptions dueDate;
    dueDate.label = QStringLiteral("Fälligkeitsdatum");
    dueDate.required = false;
    form.dueDate = new AustrianDateField(dueDate);
    // 26.03.2024 is 14 days after the invoice date of 12.03.2024, which matches the middle entry
    // of the offsets {0, 14, 30} below. Changing either date alone breaks the check of option 14
    // in sampleForm.
    form.dueDate->setText(QStringLiteral("26.03.2024"));
    // ResponsiveFieldPair is given two widgets here, so the due date and its quick selection are
    // stacked in one column that serves as the second half.
    auto *dueColumn = new QWidget;
    auto *dueLayout = new QVBoxLayout(dueColumn);
    dueLayout->setContentsMargins(0, 0, 0, 0);
    dueLayout->setSpacing(0);
    dueLayout->addWidget(form.dueDate);
    DateOffsetQuickSelectOptions term;
    // sampleForm finds the widget by this string as its object name, so both places must change
    // together.
    term.key = QStringLiteral("invoice-payment-term-quick-select");
    // Takes the line edits inside the two date fields, so both fields have to exist before this
    // point.
    dueLayout->addWidget(new DateOffsetQuickSelect(QStringLiteral("Zahlungsziel"),
                                                   form.invoiceDate->lineEdit(), form.dueDate->lineEdit(),
                                                   {0, 14, 30}, term));
    datesColumn->addWidget(new ResponsiveFieldPair(form.invoiceDate, dueColumn));
    AppTextFieldOptions notes;
    notes.label = QStringLiteral("Notizen");
    notes.maxLines = 3;
    notes.maxLength = 1000;
    notes.showCounter = true;
    auto *notesField = new AppTextField(notes);
    notesField->setText(QStringLiteral("Vielen Dank für Ihren Auftrag!"));
    datesColumn->addWidget(notesField);
    MobileEditorSection::State done;
    done.expanded = true;
    done.complete = true;
    column->addWidget(new MobileEditorSection(QStringLiteral("Rechnung"), IconKind::receipt, dates, done,
                                              nullptr, scroll->content()));
    // Takes up spare height at the end of the column, so that the sections stay together at the
    // top of a tall window.
    column->addStretch(1);
    outer->addWidget(scroll, 1);

    // Added to the outer layout and not to the scrolled column, so the bar keeps its place at the
    // bottom while the form scrolls. The scroll area above has the stretch and gets the remaining
    // height.
    outer->addWidget(
        new ResponsiveEditorActionBar(button(QStringLiteral("Speichern"), ButtonVariant::filled),
                                      button(QStringLiteral("Vorschau"), ButtonVariant::outlined),
                                      QStringLiteral("Gesamt brutto"), QStringLiteral("€ 1.488,00"), page));
    return form;
}

// Five invoices, newest first, spread over three months: two in March, two in February and one in
// January. sampleList expects exactly five cards, and buildList picks its selection by position,
// so adding or reordering entries affects both.
QList<QJsonObject> sampleInvoices()
{
    // The tone is stored as an int because a JSON value cannot hold the enum; buildList casts it
    // back.
    const auto item = [](const char *date, const char *customer, const char *amount, const char *number,
                         const char *due, const char *status, StatusTone tone) {
        return QJsonObject{{"invoiceDate", date},
                           {"customer", QString::fromUtf8(customer)},
                           {"amount", QString::fromUtf8(amount)},
                           {"number", number},
                           {"due", QString::fromUtf8(due)},
                           {"status", QString::fromUtf8(status)},
                           {"tone", int(tone)}};
    };
    return {item("2024-03-11", "Muster GmbH", "€ 1.488,00", "RE-2024-031", "fällig 25.03.2024", "Offen",
                 StatusTone::warning),
            item("2024-03-04", "Bäckerei Huber KG", "€ 312,40", "RE-2024-030", "", "Bezahlt",
                 StatusTone::success),
            item("2024-02-27", "Alpenblick Hotelbetriebs GmbH & Co KG", "€ 12.940,00", "RE-2024-029",
                 "seit 14 Tagen überfällig", "Überfällig", StatusTone::danger),
            item("2024-02-12", "Studio Lechner", "€ 86,00", "RE-2024-028", "Entwurf vom 12.02.2024",
                 "Entwurf", StatusTone::muted),
            item("2024-01-30", "Weingut Steiner", "€ 2.150,00", "RE-2024-027", "versendet 30.01.2024",
                 "Versendet", StatusTone::info)};
}

// Builds the list page. The desktop flag decides only which pager stands at the end; selecting
// changes the subtitle and the selection state of the cards.
QWidget *buildList(QWidget *window, bool desktop, bool selecting)
{
    auto *page = new QWidget(window);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The number in the subtitle is fixed text. It agrees with the two cards, at positions 0 and
    // 2, that are marked as selected further down.
    outer->addWidget(appBar(QStringLiteral("Rechnungen"),
                            selecting ? QStringLiteral("2 ausgewählt") : QStringLiteral("Muster GmbH"),
                            page));
    auto *scroll = new PageScrollArea(page);
    QVBoxLayout *column = scroll->contentLayout();
    column->setSpacing(0);
    column->addWidget(new FilterSummaryButton(
        QStringLiteral("Offen · Neueste zuerst"), [] {}, 2));
    column->addSpacing(10);
    // The last chip passes nullopt and so has no count, which puts both kinds of chip in the
    // picture. The current choice is given by its id, here the second entry.
    column->addWidget(new ListFilterChipBar(
        {{"all", "Alle", 48},
         {"open", "Offen", 12},
         {"overdue", QString::fromUtf8("Überfällig"), 3},
         {"paid", "Bezahlt", 33},
         {"draft", "Entwurf", std::nullopt}},
        QStringLiteral("open"), [](const QString &) {}, QStringLiteral("Status")));
    column->addWidget(new ListResultLine(12, [] {}));
    // Counts the cards built so far. The lambda captures it by reference, so the position carries
    // over from one call to the next.
    int index = 0;
    const QList<QWidget *> views =
        groupedByMonth(sampleInvoices(), QStringLiteral("invoiceDate"), true, [&](const QJsonObject &item) {
            DocumentListCardData data;
            data.title = item.value("customer").toString();
            data.amount = item.value("amount").toString();
            data.primaryMeta = item.value("number").toString();
            data.secondaryMeta = item.value("due").toString();
            data.statusLabel = item.value("status").toString();
            // Reverses the int cast made in sampleInvoices.
            data.statusTone = StatusTone(item.value("tone").toInt());
            // Compares the visible label, so the text has to stay identical to the one in
            // sampleInvoices. Only the invoice RE-2024-029 has it.
            if (data.statusLabel == QStringLiteral("Überfällig"))
                data.metaColor = QColor(0xD1, 0x1F, 0x35);
            data.onTap = [] {};
            // Outside selection mode these fields keep their defaults. In it, positions 0 and 2
            // are selected, position 1 cannot be selected and gives a reason, and positions 3 and
            // 4 are selectable but not chosen. The reason speaks of paid invoices, which fits the
            // second sample entry.
            if (selecting) {
                data.selected = index == 0 || index == 2;
                if (index == 1) {
                    data.selectable = false;
                    data.unselectableReason =
                        QStringLiteral("Bezahlte Rechnungen können nicht gemahnt werden.");
                }
            }
            // Raised only after the data is filled in, so the first card sees 0.
            ++index;
            auto *card = new DocumentListCard(data);
            // Gives each card its own name from the invoice number, for example
            // invoice-card-RE-2024-031.
            card->setObjectName(QStringLiteral("invoice-card-") + data.primaryMeta);
            return card;
        });
    for (QWidget *view : views)
        column->addWidget(view);
    column->addSpacing(4);
    // Both pagers receive the same values, so the desktop and handset pictures show the same
    // position in the list.
    if (desktop)
        column->addWidget(new ListPaginationFooter(48, 0, 25, QStringLiteral("Rechnungen"), [](int) {}));
    else
        column->addWidget(new MobileListPager(48, 0, 25, QStringLiteral("Rechnungen"), [](int) {}));
    column->addStretch(1);
    outer->addWidget(scroll, 1);
    return page;
}

// Passed to showAppSheet as the function that builds the content. It receives the sheet itself so
// that the apply button can close it, and returns the body without a parent for the caller to
// place.
QWidget *filterSheetBody(AppBottomSheet *sheet)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new AppSegmented(
        {{"newest", "Neueste zuerst"}, {"oldest", "Älteste zuerst"}, {"amount", "Betrag"}},
        QStringLiteral("newest"), [](const QVariant &) {}, QStringLiteral("Sortierung")));
    auto *chips = new QWidget;
    // The layout is installed on the chips widget by its constructor, so the chips added below
    // become children of that widget.
    auto *flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(new SheetChoiceChip(
        QStringLiteral("7 Tage"), false, [] {}, QString(), true));
    flow->addWidget(new SheetChoiceChip(
        QStringLiteral("30 Tage"), true, [] {}, QString(), true));
    flow->addWidget(new SheetChoiceChip(
        QStringLiteral("Dieses Jahr"), false, [] {}, QString(), true));
    column->addWidget(chips);
    column->addWidget(
        new AppChoiceCard(QStringLiteral("Alle Kunden"), QString(), IconKind::person, true, [] {}));
    column->addWidget(new AppChoiceCard(QStringLiteral("Nur Firmenkunden"),
                                        QStringLiteral("Mit Firmenbuchnummer"), IconKind::business, false,
                                        [] {}));
    auto *apply = button(QStringLiteral("Anwenden"), ButtonVariant::filled);
    // The sheet is the context object of the connection, so Qt drops the connection when the sheet
    // is destroyed and the captured pointer is not used after that. The true passed here matches
    // the bool result type in openFilterSheet.
    QObject::connect(apply, &QPushButton::clicked, sheet, [sheet] { sheet->close(true); });
    column->addWidget(apply);
    return body;
}

// A coroutine so that the sheet can be awaited. QCoro starts a task at once, so a plain call runs
// up to the co_await and then returns to the caller while the sheet is open. The result is
// dropped, since only the look matters here.
QCoro::Task<void> openFilterSheet(QWidget *context)
{
    co_await showAppSheet<bool>(context, filterSheetBody, QStringLiteral("Filter und Sortierung"),
                                QStringLiteral("Welche Rechnungen sollen erscheinen?"));
}

} // namespace

// Each data row builds a window of one size, checks a few facts about it and saves pictures. The
// row's name column ends up in the picture names, so it has to differ between the rows of a test
// or one picture would replace another.
class KitSamplesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        torvana::test::applyTestLook();
        // Fixes the time before any sample is built, so that widgets asking Clock for today give
        // the same picture on whatever day the test runs.
        Clock::setNowForTesting(QDateTime(QDate(2024, 3, 12), QTime(10, 0)));
    }

    // Withdraws the fixed time, so it does not outlast this test class.
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    void sampleForm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("desktop") << QSize(1280, 860) << QStringLiteral("desktop");
        QTest::newRow("handset") << QSize(390, 844) << QStringLiteral("handset");
    }

    void sampleForm()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        // Lives on the stack and owns the page through the parent tree, so leaving the test, even
        // through a failed check, deletes the whole form.
        QWidget window;
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        SampleForm form = buildForm(&window);
        layout->addWidget(form.page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Validation must fail because the company name is empty. The call comes before the next
        // check because it also makes the field show its error.
        QVERIFY(!AppTextField::validateAll(form.page));
        QCOMPARE(form.name->shownError(), QStringLiteral("Bitte ausfüllen."));
        auto *term = window.findChild<DateOffsetQuickSelect *>("invoice-payment-term-quick-select");
        // The dates 12.03.2024 and 26.03.2024 were set as text before the quick selection was
        // built, so this shows that it works out the 14 days from existing contents and needs no
        // click.
        QVERIFY(term->option(14)->isChosen());
        // Runs the event loop for a moment so that pending layout and painting are done before the
        // picture is taken.
        QTest::qWait(50);
        test::saveScreenshot(&window, QStringLiteral("form-") + name);

        QTest::mouseClick(form.invoiceDate->pickerButton(), Qt::LeftButton);
        // The dialog is looked for among the window's children and retried, since it need not
        // exist as soon as the click returns. Its visibility is awaited separately below.
        QTRY_VERIFY(window.findChild<CalendarPickerDialog *>());
        auto *picker = window.findChild<CalendarPickerDialog *>();
        QTRY_VERIFY(picker->isVisible());
        QTest::qWait(50);
        test::saveScreenshot(&window, QStringLiteral("picker-") + name);
        // Switches the dialog to typed input. The picture is taken in that state, and the Escape
        // key below goes to its input field.
        QTest::mouseClick(picker->modeButton(), Qt::LeftButton);
        QTest::qWait(50);
        test::saveScreenshot(&window, QStringLiteral("picker-typing-") + name);
        QTest::keyClick(picker->input(), Qt::Key_Escape);
        // Waits until the dialog is gone from the object tree, not merely hidden: findChild would
        // still find a hidden one.
        QTRY_VERIFY(!window.findChild<CalendarPickerDialog *>());
    }

    // Both sizes are run with and without selection. The rows without it go on to open the two
    // sheets.
    void sampleList_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("selecting");
        QTest::newRow("desktop") << QSize(1280, 860) << QStringLiteral("desktop") << false;
        QTest::newRow("handset") << QSize(390, 844) << QStringLiteral("handset") << false;
        QTest::newRow("handset selecting") << QSize(390, 844) << QStringLiteral("handset-selecting") << true;
        QTest::newRow("desktop selecting") << QSize(1280, 860) << QStringLiteral("desktop-selecting") << true;
    }

    void sampleList()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        QFETCH(bool, selecting);
        QWidget window;
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The width alone picks the variant: 1280 gives the desktop footer and 390 the handset
        // pager.
        layout->addWidget(buildList(&window, size.width() >= 900, selecting));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        // The cards stand one under the other without overlapping.
        const QList<DocumentListCard *> cards = window.findChildren<DocumentListCard *>();
        QCOMPARE(cards.size(), 5);
        // Both values are relative to the card's parent. QRect::bottom() is the last row inside
        // the card, so one at y 100 with height 80 ends at 179 and the next may start at 180.
        for (int i = 1; i < cards.size(); ++i)
            QVERIFY(cards[i]->y() >= cards[i - 1]->geometry().bottom());
        test::saveScreenshot(&window, QStringLiteral("list-") + name);
        // The selection rows are done once the list picture is saved.
        if (selecting)
            return;

        // The action sheet of a card, and the filter sheet.
        const auto action = [](IconKind icon, const QString &label, const QString &subtitle) {
            // Fills in what the entries have in common. The send and remove entries are not const
            // below because each gets one more property afterwards.
            AppSheetAction entry;
            entry.icon = icon;
            entry.label = label;
            entry.subtitle = subtitle;
            entry.onSelected = [] {};
            return entry;
        };
        const AppSheetAction open =
            action(IconKind::openInNew, QStringLiteral("Öffnen"), QStringLiteral("Details und Verlauf"));
        AppSheetAction send = action(IconKind::send, QStringLiteral("Per E-Mail senden"), QString());
        send.disabledReason = QStringLiteral("Der Kunde hat keine E-Mail-Adresse.");
        const AppSheetAction pdf = action(IconKind::download, QStringLiteral("PDF herunterladen"), QString());
        AppSheetAction remove =
            action(IconKind::deleteBin, QStringLiteral("Löschen"), QStringLiteral("Nur Entwürfe"));
        remove.destructive = true;
        // The actions come in two groups, with the destructive one alone in the second. The call
        // returns while the sheet is open, so the test can go on to photograph and close it.
        showAppActionSheet(cards.first(), QStringLiteral("RE-2024-031"),
                           QStringLiteral("Muster GmbH · € 1.488,00"), {{open, send, pdf}, {remove}});
        // The first half guards the second: until the sheet exists, findChild returns null and
        // isVisible must not be called on it.
        QTRY_VERIFY(window.findChild<AppBottomSheet *>() &&
                    window.findChild<AppBottomSheet *>()->isVisible());
        QTest::qWait(50);
        test::saveScreenshot(&window, QStringLiteral("action-sheet-") + name);
        // The key goes to whichever widget has the focus, so this also relies on the sheet having
        // taken it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The first sheet has to be gone before the next one opens. Both have the same type, so
        // the search below could otherwise find the old one.
        QTRY_VERIFY(!window.findChild<AppBottomSheet *>());

        // Not awaited: the coroutine is suspended while the sheet is open, and the test carries on
        // in the meantime. Closing with Escape lets it finish.
        openFilterSheet(cards.first());
        QTRY_VERIFY(window.findChild<AppBottomSheet *>() &&
                    window.findChild<AppBottomSheet *>()->isVisible());
        QTest::qWait(50);
        test::saveScreenshot(&window, QStringLiteral("filter-sheet-") + name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!window.findChild<AppBottomSheet *>());
    }
};

// Supplies main with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(KitSamplesTest)
#include "tst_kit_samples.moc"
