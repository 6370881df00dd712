/*
 * Lets the user set up or change a recurring invoice series and hands the saved series to the
 * caller that awaits the dialog. The constructor builds the form once, and edits then lead to
 * refresh(), which derives the chips, messages and date preview again from the fields.
 * rebuildFrame() swaps the header and buttons around that form when the layout or the saving state
 * changes. Saving runs as a coroutine: validate, confirm automatic sending, create or update, then
 * finish() stores the result in a shared holder before the dialog closes. m_saving, m_asking and
 * m_closed keep these steps from overlapping.
 */
#include "recurring/recurring_invoice_dialog.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_editor_icons.h"
#include "kit/app_choice_card.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/billing_bottom_bar.h"
#include "kit/billing_field_pair.h"
#include "kit/billing_flow_header.h"
#include "kit/billing_hint_text.h"
#include "kit/billing_section_card.h"
#include "kit/billing_tinted_panel.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/confirm_dialog.h"
#include "kit/dialog_body_scroll.h"
#include "kit/dialog_desktop_header.h"
#include "kit/dialog_surface.h"
#include "kit/document_email_alert.h"
#include "kit/error_messages.h"
#include "kit/flow_layout.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/labeled_choice_field.h"
#include "kit/sheet_choice_chip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/dialog_result.h"
#include "platform/modal_layer.h"
#include "recurring/recurring_api.h"
#include "recurring/recurring_rules.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QUuid>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Shared by the validator, the field's maximum length and the prefilled name. The validator's
// message spells out 120 as text, so the two must change together.
constexpr int kRecurringNameLimit = 120;
const QString kRecurringSaveFallback =
    QStringLiteral("Die wiederkehrende Rechnung konnte nicht gespeichert werden.");

// Reads a whole number with an optional sign, ignoring blanks around it: " +12 " gives 12, while
// "1.5" and an empty text give nothing.
std::optional<int> recurringWholeNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    // A run of digits can still be too long for 64 bits, which the pattern does not notice.
    if (!ok)
        return std::nullopt;
    // Clamping before the cast keeps the value inside int. 5000000 becomes 1000000, which is still
    // far over the count limit, so the validator rejects it as too large.
    return int(std::clamp<qlonglong>(value, -1000000, 1000000));
}

// Lets a phrase that starts with a capital follow other words in a sentence, as previewHints()
// needs. The parameter is a copy, so the caller's text stays as it was.
QString recurringLowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

// Stacks the widgets without outer margins. The layout makes the new box their parent; the box
// itself has no parent yet, so the caller must place it in a layout or card.
QWidget *recurringColumn(const QList<QWidget *> &children, int spacing)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    return box;
}

} // namespace

// Returns the message to show, or nothing when the name is acceptable. Blanks alone count as
// empty, but the length is measured before trimming, so blanks at the ends use up part of the
// limit.
std::optional<QString> recurringNameError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Bitte gib eine Bezeichnung ein.");
    if (text.size() > kRecurringNameLimit)
        return QStringLiteral("Maximal 120 Zeichen.");
    return std::nullopt;
}

// Accepts 1 to 120, both included: "0", "-3" and "abc" get the lower message, "121" the upper one.
// An unreadable text is handled with the too small values, so the dereference after the first
// check has a value.
std::optional<QString> recurringCountError(const QString &text)
{
    const std::optional<int> count = recurringWholeNumber(text);
    if (!count || *count < 1)
        return QStringLiteral("Mindestens 1.");
    if (*count > 120)
        return QStringLiteral("Maximal 120.");
    return std::nullopt;
}

// An empty end date is valid and means the series has no end. An end on the start date itself
// passes; only an earlier one is refused.
std::optional<QString> recurringEndDateError(const QString &endText, const QString &startText)
{
    if (endText.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QDate> end = parseFlexibleDate(endText);
    if (!end)
        return QStringLiteral("Bitte gib ein gültiges Datum ein.");
    const std::optional<QDate> start = parseFlexibleDate(startText);
    // The order is checked only when the start can be read. An unreadable start is left to the
    // start field's own validation, so the user does not get a second message about it here.
    if (start && *end < *start)
        return QStringLiteral("Das Enddatum muss am oder nach dem Startdatum liegen.");
    return std::nullopt;
}

// Builds the body for both create and update. It expects values that have already passed
// validation, since it trims the name but checks nothing.
QJsonObject recurringSeriesRequest(const RecurringSeriesForm &form, bool active,
                                   const std::optional<QJsonObject> &existing,
                                   const QJsonObject &invoiceTemplate,
                                   std::optional<qint64> selectedCompanyId)
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), form.name.trimmed());
    body.insert(QStringLiteral("interval"), form.interval);
    body.insert(QStringLiteral("intervalCount"), form.intervalCount);
    body.insert(QStringLiteral("startDate"), form.startIso);
    // The key is sent even without an end date, as an explicit null, so an update that removes the
    // end date states so in the body.
    body.insert(QStringLiteral("endDate"),
                form.endIso.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(form.endIso));
    body.insert(QStringLiteral("mode"), form.mode);
    body.insert(QStringLiteral("active"), active);
    // Only a change carries a version, taken from the series as it was last read. For a create
    // that turns into an update, runSave() adds the version itself.
    if (existing)
        body.insert(QStringLiteral("version"), existing->value(QStringLiteral("version")));
    // The invoice's own company wins over the one selected in the app, so a series copied from
    // another company's invoice stays with that company. With neither known, null is sent.
    const QJsonValue companyId = invoiceTemplate.value(QStringLiteral("companyId"));
    if (!companyId.isUndefined() && !companyId.isNull())
        body.insert(QStringLiteral("companyId"), companyId);
    else if (selectedCompanyId)
        body.insert(QStringLiteral("companyId"), *selectedCompanyId);
    else
        body.insert(QStringLiteral("companyId"), QJsonValue(QJsonValue::Null));
    // The template must not carry over the state of the invoice it came from: a copied invoice
    // numbered and paid goes out without a number, as an open draft. Working on a copy leaves the
    // caller's object untouched.
    QJsonObject copy = invoiceTemplate;
    copy.insert(QStringLiteral("invoiceNumber"), QJsonValue(QJsonValue::Null));
    copy.insert(QStringLiteral("status"), QStringLiteral("DRAFT"));
    copy.insert(QStringLiteral("paymentStatus"), QStringLiteral("OPEN"));
    body.insert(QStringLiteral("template"), copy);
    return body;
}

// The order matters: the rhythm and mode are read from the stored series before buildForm(),
// because the chips and cards take their first selection from them. The field texts can only be
// set afterwards, once the fields exist.
RecurringInvoiceDialog::RecurringInvoiceDialog(AppController &controller, std::optional<QJsonObject> existing,
                                               QJsonObject invoiceTemplate,
                                               std::optional<KeptName> createName, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_existing(std::move(existing)),
      m_template(std::move(invoiceTemplate))
{
    setObjectName(QStringLiteral("recurring-dialog"));
    setWindowTitle(title());
    // A new series is named by the invoice it copies, not by its content: the same invoice
    // opened again, edited or not, repeats a create whose answer was lost, and a series of
    // another invoice is a create of its own.
    if (!m_existing) {
        // Q_ASSERT is compiled out of release builds, so the fallback below still gives the
        // request a name. A fresh UUID is new each time, so a dialog opened later would not arrive
        // at the same name.
        Q_ASSERT(createName);
        m_createRequest = keptRequest(
            controller, createName ? *createName
                                   : keptSeriesCreationName(
                                         std::nullopt, QUuid::createUuid().toString(QUuid::WithoutBraces)));
    }
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    // Defaults for a new series, and for stored values that are absent or null: once a month.
    QString interval = QStringLiteral("MONTHLY");
    qint64 count = 1;
    if (m_existing) {
        const QJsonValue storedInterval = m_existing->value(QStringLiteral("interval"));
        if (!storedInterval.isUndefined() && !storedInterval.isNull())
            interval = asString(storedInterval);
        const QJsonValue storedCount = m_existing->value(QStringLiteral("intervalCount"));
        if (!storedCount.isUndefined() && !storedCount.isNull())
            count = asInt(storedCount);
    }
    // An interval and count that match no preset select the custom rhythm. The custom unit is
    // filled in either case, so switching from a preset to the custom rhythm starts from the
    // stored values and not from an empty panel.
    const std::optional<RecurringRhythmPreset> preset = recurringRhythmPreset(interval, count);
    m_rhythm = preset ? preset->id : QString(customRecurringRhythmId);
    m_customInterval = interval;
    const QJsonValue storedMode = m_existing ? m_existing->value(QStringLiteral("mode")) : QJsonValue();
    m_mode = storedMode.isUndefined() || storedMode.isNull() ? QStringLiteral("DRAFT") : asString(storedMode);

    m_form = buildForm();

    QString name;
    if (m_existing) {
        name = asString(m_existing->value(QStringLiteral("name")));
    } else {
        // Only a new series gets a suggested name. The prefix takes 13 characters, so up to 107
        // characters of the customer name fit before the text is cut to the limit.
        const QString customer = asString(m_template.value(QStringLiteral("customerName"))).trimmed();
        if (!customer.isEmpty())
            name = (QStringLiteral("Rechnung für ") + customer).left(kRecurringNameLimit);
    }
    // Setting these texts can already trigger refresh() through textChanged, while the later
    // fields are still empty. That does no harm, because errors are not shown before the first
    // save and the explicit refresh() below runs with all fields filled.
    m_name->setText(name);
    m_count->setText(QString::number(count));
    const QString start = m_existing ? asString(m_existing->value(QStringLiteral("startDate"))) : QString();
    // A new series starts today unless the user changes it.
    m_start->setText(formatDate(start.isEmpty() ? todayIso() : start));
    const QString end = m_existing ? asString(m_existing->value(QStringLiteral("endDate"))) : QString();
    m_end->setText(end.isEmpty() ? QString() : formatDate(end));

    // Rebuilds only when the window crosses between handset and desktop layout. Other size changes
    // are left to the layouts, which spares the frame from being replaced during resizing.
    m_viewport = new ViewportTracker(this, [this] {
        if (isHandsetLayout(this) != m_fullScreen)
            rebuildFrame();
    });
    refresh();
    rebuildFrame();
}

// Follows m_existing, which runSave() also sets once a create went through and a later change
// failed. The title then switches to editing, so it has to be set again after such a save.
QString RecurringInvoiceDialog::title() const
{
    return m_existing ? QStringLiteral("Serie bearbeiten") : QStringLiteral("Serie einrichten");
}

// Names the template by customer and amount, leaving out whichever is empty. With neither, the
// whole line is empty and the prefix is dropped too.
QString RecurringInvoiceDialog::subtitle() const
{
    QStringList parts;
    const QString customer = asString(m_template.value(QStringLiteral("customerName"))).trimmed();
    if (!customer.isEmpty())
        parts << customer;
    const QString amount = recurringTemplateAmount(m_template);
    if (!amount.isEmpty())
        parts << amount;
    return parts.isEmpty() ? QString() : QStringLiteral("Vorlage: ") + parts.join(QStringLiteral(" · "));
}

QString RecurringInvoiceDialog::templateEmail() const
{
    return asString(m_template.value(QStringLiteral("customerEmail"))).trimmed();
}

QString RecurringInvoiceDialog::sendSubtitle() const
{
    const QString email = templateEmail();
    return QStringLiteral("Wird am Termin finalisiert und per E-Mail an ") +
           (email.isEmpty() ? QStringLiteral("den Kunden") : email) +
           QStringLiteral(" gesendet. Versendete Rechnungen kannst du nicht zurückholen.");
}

// Applies to a paused series as well, because runSave() checks it before it looks at active(). A
// recipient made only of blanks counts as missing, since templateEmail() trims.
std::optional<QString> RecurringInvoiceDialog::modeError() const
{
    if (m_mode == QLatin1String("SEND") && templateEmail().isEmpty())
        return QStringLiteral("Für den automatischen Versand ist eine Kunden-E-Mail erforderlich.");
    return std::nullopt;
}

// The preset's interval, or the unit chosen in the custom panel. An id that matches no preset also
// falls back to the custom unit.
QString RecurringInvoiceDialog::interval() const
{
    if (m_rhythm == customRecurringRhythmId)
        return m_customInterval;
    for (const RecurringRhythmPreset &preset : recurringRhythmPresets())
        if (preset.id == m_rhythm)
            return preset.interval;
    return m_customInterval;
}

// Gives 0 when the custom count cannot be read. scheduleDates() takes anything below 1 as no
// schedule, so half typed input empties the preview without a special case.
int RecurringInvoiceDialog::intervalCount() const
{
    if (m_rhythm == customRecurringRhythmId)
        return recurringWholeNumber(m_count->text()).value_or(0);
    for (const RecurringRhythmPreset &preset : recurringRhythmPresets())
        if (preset.id == m_rhythm)
            return preset.count;
    return 0;
}

// The dialog does not pause or resume: a new series starts active, and an existing one keeps its
// stored state. A missing or non-boolean flag reads as paused.
bool RecurringInvoiceDialog::active() const
{
    return !m_existing || m_existing->value(QStringLiteral("active")).toBool(false);
}

// A snapshot of the current input, with dates as ISO text. The name is still untrimmed here;
// recurringSeriesRequest() trims it.
RecurringSeriesForm RecurringInvoiceDialog::form() const
{
    RecurringSeriesForm values;
    values.name = m_name->text();
    values.interval = interval();
    values.intervalCount = intervalCount();
    values.startIso = dateInputToIso(m_start->text());
    values.endIso = dateInputToIso(m_end->text());
    values.mode = m_mode;
    return values;
}

// The coming dates for the current input, or an empty list while the start or the count is not
// usable. The stored series also goes into the choice of the first preview date, so editing can
// show other dates than a new series with the same input.
QStringList RecurringInvoiceDialog::scheduleDates() const
{
    const QString start = dateInputToIso(m_start->text());
    const int count = intervalCount();
    if (start.isEmpty() || count < 1)
        return {};
    const QString end = dateInputToIso(m_end->text());
    const std::optional<QString> endDate = end.isEmpty() ? std::nullopt : std::optional<QString>(end);
    const QString from = recurringPreviewFrom(m_existing, interval(), count, start);
    return recurringScheduleDates(endDate, from, interval(), count, start);
}

// Explains what the list of dates leaves open: why it is empty, that it goes on, or how short
// months are treated. More than one hint can apply at once.
QStringList RecurringInvoiceDialog::previewHints() const
{
    QStringList hints;
    const QStringList dates = scheduleDates();
    const std::optional<QDate> start = parseFlexibleDate(m_start->text());
    const std::optional<QDate> end = parseFlexibleDate(m_end->text());
    if (dates.isEmpty()) {
        if (!start || !end || *end < *start)
            hints << QStringLiteral("Termine erscheinen nach Eingabe von Startdatum und Wiederholung.");
        else
            hints << QStringLiteral("Bis zum Enddatum ist keine Rechnung mehr fällig.");
    }
    // A list filled up to the limit without an end date was cut off by the preview, not by the
    // series, so the text says that it continues.
    if (dates.size() == recurringPreviewLimit && !end)
        hints << QStringLiteral("Danach weiter ") +
                     recurringLowerFirst(recurringIntervalText(interval(), intervalCount())) +
                     QLatin1Char('.');
    // A start on the 31st has no counterpart in April, and the 29th none in February of a common
    // year. Days up to 28 exist in each month, and weekly series do not depend on the day of the
    // month.
    if (interval() != QLatin1String("WEEKLY") && start && start->day() > 28)
        hints << QStringLiteral("In Monaten ohne den %1. gilt der letzte Tag des Monats.").arg(start->day());
    return hints;
}

// --- Form ---

QWidget *RecurringInvoiceDialog::buildForm()
{
    // Creates the widgets and connects them, but fills in no stored texts. Signals sent while it
    // runs are ignored, because refresh() returns until m_form is assigned from the result.
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Holds the save messages above the first card. It starts hidden, so the column leaves no gap
    // for it until refreshErrorNotice() has something to show.
    auto *notice = new QWidget(form);
    m_noticeHost = new QVBoxLayout(notice);
    m_noticeHost->setContentsMargins(0, 0, 0, 0);
    notice->hide();
    column->addWidget(notice);

    AppTextFieldOptions nameOptions;
    nameOptions.label = QStringLiteral("Bezeichnung");
    nameOptions.helperText = QStringLiteral("Frei wählbarer Name für diese Serie.");
    nameOptions.hint = QStringLiteral("z. B. Wartung Musterhaus Wels");
    nameOptions.maxLength = kRecurringNameLimit;
    nameOptions.showCounter = true;
    nameOptions.validator = recurringNameError;
    nameOptions.key = QStringLiteral("recurring-name");
    m_name = new AppTextField(nameOptions);
    if (TextLabel *helper = m_name->helperLabel())
        helper->setMaxLines(2);
    connect(m_name, &AppTextField::textChanged, this, [this] { fieldEdited(); });
    column->addWidget(new BillingSectionCard(QString(), {m_name}, 16, QMargins(16, 16, 16, 16), form));

    // Rhythm chips.
    auto *chips = new QWidget;
    chips->setAccessibleName(QStringLiteral("Wiederholung"));
    auto *flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    QList<std::pair<QString, QString>> choices;
    for (const RecurringRhythmPreset &preset : recurringRhythmPresets())
        choices.append({preset.id, preset.label});
    choices.append({QString(customRecurringRhythmId), QStringLiteral("Eigener Abstand …")});
    for (const auto &[id, label] : choices) {
        // The handler runs long after the local list of choices is gone, so it keeps its own copy
        // of the id.
        const QString chosenId = id;
        auto *chip = new SheetChoiceChip(
            label, m_rhythm == id, [this, chosenId] { chooseRhythm(chosenId); }, label, true, chips);
        chip->setObjectName(QStringLiteral("recurring-rhythm-") + id);
        // refresh() reads this property back to decide which chip is the chosen one, so it must
        // hold the same id that chooseRhythm() receives.
        chip->setProperty("rhythmId", id);
        flow->addWidget(chip);
        m_chips.append(chip);
    }

    AppTextFieldOptions countOptions;
    countOptions.label = QStringLiteral("Alle");
    countOptions.keyboardType = FieldKeyboardType::number;
    countOptions.validator = recurringCountError;
    countOptions.key = QStringLiteral("recurring-count");
    m_count = new AppTextField(countOptions);
    connect(m_count, &AppTextField::textChanged, this, [this] { fieldEdited(); });
    m_unit = new LabeledChoiceField(QStringLiteral("Zeitraum"), QStringLiteral("recurring-unit"));
    // The chosen unit is stored before the refresh, because interval(), the unit entries and the
    // preview are all derived from it.
    connect(m_unit, &LabeledChoiceField::chosen, this, [this](const QString &value) {
        m_customInterval = value;
        fieldEdited();
    });
    QWidget *unitBox = m_unit;
    m_customPanel = new BillingTintedPanel(new BillingFieldPair(m_count, unitBox, 12, 240));

    AustrianDateFieldOptions startOptions;
    startOptions.label = QStringLiteral("Startdatum");
    startOptions.required = true;
    startOptions.key = QStringLiteral("recurring-start");
    m_start = new AustrianDateField(startOptions);
    AustrianDateFieldOptions endOptions;
    endOptions.label = QStringLiteral("Enddatum (optional)");
    endOptions.required = false;
    endOptions.key = QStringLiteral("recurring-end");
    // Reads the start field when the check runs, not when the form is built, so the end date is
    // compared with the start as it is then.
    endOptions.validator = [this](const QString &text) {
        return recurringEndDateError(text, m_start->text());
    };
    m_end = new AustrianDateField(endOptions);
    connect(m_start->field(), &AppTextField::textChanged, this, [this] { fieldEdited(); });
    connect(m_end->field(), &AppTextField::textChanged, this, [this] { fieldEdited(); });
    QWidget *dates = recurringColumn(
        {new BillingFieldPair(m_start, m_end, 12, 400),
         new BillingHintText(QStringLiteral("Ohne Enddatum läuft die Serie unbefristet."), colors::muted)},
        4);

    auto *preview = new QWidget;
    m_previewHost = new QVBoxLayout(preview);
    m_previewHost->setContentsMargins(0, 0, 0, 0);

    column->addWidget(new BillingSectionCard(QStringLiteral("Wiederholung"),
                                             {chips, m_customPanel, dates, preview}, 16,
                                             QMargins(16, 16, 16, 16), form));

    // What happens on each due date.
    m_draftCard = new AppChoiceCard(
        QStringLiteral("Entwurf erstellen"), QStringLiteral("Du prüfst die Rechnung und sendest sie selbst."),
        IconKind::document, m_mode == QLatin1String("DRAFT"), [this] { chooseMode(QStringLiteral("DRAFT")); },
        QStringLiteral("recurring-mode-DRAFT"));
    m_sendCard = new AppChoiceCard(
        QStringLiteral("Sofort versenden"), sendSubtitle(), IconKind::send, m_mode == QLatin1String("SEND"),
        [this] { chooseMode(QStringLiteral("SEND")); }, QStringLiteral("recurring-mode-SEND"));
    m_modeError = new TextLabel;
    m_modeError->setObjectName(QStringLiteral("recurring-mode-error"));
    m_modeError->setTextFont(13, 600);
    m_modeError->setTextColor(colors::red);
    m_modeError->hide();
    column->addWidget(new BillingSectionCard(QStringLiteral("Bei Fälligkeit"),
                                             {recurringColumn({m_draftCard, m_sendCard}, 10), m_modeError},
                                             16, QMargins(16, 16, 16, 16), form));

    // The placeholders the template's texts may carry.
    auto *intro = new TextLabel(QStringLiteral("Platzhalter in Positionen und Rechnungshinweisen:"));
    intro->setTextColor(colors::ink);
    auto *tokens = new TextLabel(QStringLiteral("{monat} · {woche} · {jahr} · {datum}"));
    tokens->setTextFont(14, 700);
    tokens->setTextColor(colors::ink);
    auto *explain = new TextLabel(
        QStringLiteral("Monat und Kalenderwoche beziehen sich auf das Rechnungsdatum. Zahlungsziel "
                       "und Leistungsdaten werden relativ zum Rechnungsdatum übernommen."));
    explain->setTextColor(colors::muted);
    column->addWidget(new BillingTintedPanel(recurringColumn({intro, tokens, explain}, 6)));
    column->addStretch(1);
    return form;
}

// Ignored while a save is running, so the form keeps matching the request already sent. Custom
// values survive a switch to a preset and back, since only the id changes here.
void RecurringInvoiceDialog::chooseRhythm(const QString &id)
{
    if (m_saving)
        return;
    m_rhythm = id;
    refresh();
}

void RecurringInvoiceDialog::chooseMode(const QString &mode)
{
    if (m_saving)
        return;
    m_mode = mode;
    refresh();
}

void RecurringInvoiceDialog::fieldEdited()
{
    refresh();
}

// Brings everything derived from the input up to date. It can be called as often as needed: it
// reads the fields and the chosen ids and does not write to them.
void RecurringInvoiceDialog::refresh()
{
    // Text signals can arrive while the constructor is still building the form, before the widgets
    // used below exist.
    if (!m_form || !m_name)
        return;
    for (SheetChoiceChip *chip : std::as_const(m_chips))
        chip->setChosen(chip->property("rhythmId").toString() == m_rhythm);
    const bool custom = m_rhythm == customRecurringRhythmId;
    m_customPanel->setVisible(custom);
    // The unit labels follow the count, so they change between singular and plural as the user
    // types. The entries are set again each time, with the current unit kept as the selection.
    const bool singular = intervalCount() == 1;
    QList<LabeledChoiceField::Entry> units;
    for (const RecurringIntervalUnit &unit : recurringIntervalUnits())
        units.append({singular ? unit.singular : unit.plural, unit.interval});
    m_unit->setEntries(units, m_customInterval);

    m_draftCard->setChosen(m_mode == QLatin1String("DRAFT"));
    m_sendCard->setChosen(m_mode == QLatin1String("SEND"));
    if (TextLabel *subtitle = m_sendCard->subtitleLabel())
        subtitle->setText(sendSubtitle());
    // The subtitle carries the recipient and can wrap to another height, so the layout is asked to
    // measure the card again.
    m_sendCard->updateGeometry();
    // Errors stay hidden until the first attempt to save. After that each edit checks again, so a
    // message disappears as soon as its cause is gone, and a changed start date also updates the
    // end date's message.
    const std::optional<QString> modeMessage = m_showErrors ? modeError() : std::nullopt;
    m_modeError->setText(modeMessage.value_or(QString()));
    m_modeError->setVisible(modeMessage.has_value());

    if (m_showErrors)
        validateFields();
    refreshPreview();
}

// validate() returns a message when a field is wrong. The checks do not stop at the first one, so
// all faulty fields are marked together.
bool RecurringInvoiceDialog::validateFields()
{
    bool valid = true;
    if (m_name->validate())
        valid = false;
    // The count field is hidden for a preset, and an error in it would block saving without the
    // user seeing why.
    if (m_rhythm == customRecurringRhythmId && m_count->validate())
        valid = false;
    if (m_start->validate())
        valid = false;
    if (m_end->validate())
        valid = false;
    return valid;
}

// Replaces the whole preview on each refresh instead of adjusting rows, because the number of
// dates and hints changes with the input.
void RecurringInvoiceDialog::refreshPreview()
{
    // takeAt() hands over the layout item but not its widget, so both have to be released here.
    // Hiding the widget at once keeps the old preview from showing until the event loop deletes
    // it.
    while (QLayoutItem *item = m_previewHost->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deleted later: a tap inside it may be running.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QStringList dates = scheduleDates();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new QWidget(content);
    auto *headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(8);
    auto *icon = new IconView(Icon(IconKind::calendar), 18, colors::primary, heading);
    headingRow->addWidget(icon);
    // Singular only for exactly one date; an empty list keeps the plural above its hint.
    auto *title = new TextLabel(dates.size() == 1 ? QStringLiteral("Nächste Rechnung")
                                                  : QStringLiteral("Nächste Rechnungen"),
                                heading);
    title->setTextFont(14, 700);
    title->setTextColor(colors::ink);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    headingRow->addWidget(title, 1);
    column->addWidget(heading);
    for (int i = 0; i < dates.size(); ++i) {
        if (i > 0)
            column->addWidget(new HorizontalDivider(1, content));
        auto *row = new QWidget(content);
        row->setObjectName(QStringLiteral("recurring-preview-date"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto *date = new TextLabel(formatDate(dates.at(i)), row);
        date->setTextFont(14, 600);
        date->setTextColor(colors::ink);
        auto *weekday = new TextLabel(recurringWeekdayLabel(dates.at(i)), row);
        weekday->setTextColor(colors::muted);
        weekday->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(date, 1);
        line->addWidget(weekday);
        column->addWidget(row);
    }
    for (const QString &hint : previewHints()) {
        auto *text = new BillingHintText(hint, colors::muted, content);
        text->setObjectName(QStringLiteral("recurring-preview-hint"));
        column->addWidget(text);
    }
    auto *panel = new BillingTintedPanel(content);
    panel->setObjectName(QStringLiteral("recurring-schedule-preview"));
    m_previewHost->addWidget(panel);
}

// Rebuilds the notices from m_error and m_outcomeUnknown, so it has to be called after either of
// them changes.
void RecurringInvoiceDialog::refreshErrorNotice()
{
    while (QLayoutItem *item = m_noticeHost->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deleted later: a tap inside it may be running.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget *host = m_noticeHost->parentWidget();
    if (m_error) {
        auto *alert = new DocumentEmailAlert(FeedbackSeverity::error, *m_error);
        alert->setObjectName(QStringLiteral("recurring-error"));
        m_noticeHost->addWidget(alert);
    }
    if (m_outcomeUnknown) {
        auto *note = new DocumentEmailAlert(FeedbackSeverity::warning, m_outcomeNote);
        note->setObjectName(QStringLiteral("recurring-unknown-outcome"));
        m_noticeHost->addWidget(note);
    }
    // Hiding the empty host also removes the column spacing around it.
    host->setVisible(m_error.has_value() || m_outcomeUnknown);
}

// --- Frame ---

void RecurringInvoiceDialog::rebuildFrame()
{
    if (m_scroll) {
        // The form outlives the frame; the holder the scroll area put around it does not.
        QWidget *holder = m_scroll->takeWidget();
        // Must come before the holder is deleted: as its child, the form would be destroyed with
        // it.
        m_form->setParent(this);
        if (holder)
            holder->deleteLater();
    }
    if (m_frame) {
        // Deleted later: the button that asked may be inside it.
        m_outer->removeWidget(m_frame);
        m_frame->hide();
        m_frame->deleteLater();
    }
    m_fullScreen = isHandsetLayout(this);
    m_frame = new QWidget(this);
    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_outer->addWidget(m_frame);

    auto *save = createButton(QStringLiteral("Serie speichern"), ButtonVariant::filled);
    save->setObjectName(QStringLiteral("recurring-save"));
    save->setMinimumHeight(48);
    const QIcon saveIcon = kitIcon(Icon(DocumentEditorIcon::save), colors::white);
    save->setIcon(saveIcon);
    auto *busy = new ButtonBusyState(save);
    busy->setIdleIcon(saveIcon);
    busy->setBusy(m_saving);
    connect(save, &QPushButton::clicked, this, &RecurringInvoiceDialog::save);

    // Locks all input at once while a request is running. The next rebuild after m_saving is
    // cleared unlocks it.
    m_form->setEnabled(!m_saving);
    if (m_fullScreen) {
        BillingFlowHeader::Options head;
        head.title = title();
        head.subtitle = subtitle();
        // Without a handler the header offers no way to close during a save. reject() refuses in
        // that state too, which also covers Escape.
        if (!m_saving)
            head.onClose = [this] { reject(); };
        column->addWidget(new BillingFlowHeader(head, m_frame));
        const int side = isCompactLayout(this) ? 12 : 16;
        m_scroll = createDialogBodyScroll(m_form, QMargins(side, 16, side, 24),
                                          QStringLiteral("recurring-dialog-scroll"), m_frame);
        column->addWidget(m_scroll, 1);
        column->addWidget(new BillingBottomBar(save, m_frame));
    } else {
        DialogDesktopHeaderContent head;
        head.icon = IconKind::calendar;
        head.title = title();
        head.subtitle = subtitle();
        head.titleKey = QStringLiteral("recurring-dialog-title");
        head.subtitleKey = QStringLiteral("recurring-dialog-subtitle");
        head.closeKey = QStringLiteral("recurring-dialog-close");
        head.closeLabel = QStringLiteral("Schließen");
        head.closeEnabled = !m_saving;
        column->addWidget(createDialogDesktopHeader(
            head, [this] { reject(); }, m_frame));
        column->addWidget(new HorizontalDivider(1, m_frame));
        m_scroll = createDialogBodyScroll(m_form, QMargins(24, 20, 24, 20),
                                          QStringLiteral("recurring-dialog-scroll"), m_frame);
        column->addWidget(m_scroll, 1);
        column->addWidget(new HorizontalDivider(1, m_frame));
        auto *actions = new QWidget(m_frame);
        auto *row = new QHBoxLayout(actions);
        row->setContentsMargins(24, 14, 24, 16);
        row->setSpacing(12);
        row->addStretch();
        auto *cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::text, std::nullopt, actions);
        cancel->setObjectName(QStringLiteral("recurring-cancel"));
        cancel->setMinimumHeight(48);
        cancel->setEnabled(!m_saving);
        connect(cancel, &QPushButton::clicked, this, &RecurringInvoiceDialog::reject);
        row->addWidget(cancel);
        row->addWidget(save);
        column->addWidget(actions);
    }
    // Buttons in a QDialog are auto-default, so Enter in a text field would press one of them. The
    // form already sits inside the frame here, so its own buttons are covered as well.
    for (QPushButton *button : m_frame->findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    m_frame->show();
    // The background depends on m_fullScreen, which may just have changed.
    update();
}

// On handsets the dialog fills the screen and gets a plain page background; otherwise it draws the
// kit's dialog surface.
void RecurringInvoiceDialog::paintEvent(QPaintEvent *)
{
    if (!m_fullScreen) {
        paintDialogSurface(this);
        return;
    }
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::pageBackground);
    painter.drawRect(rect());
}

// --- Saving ---

void RecurringInvoiceDialog::save()
{
    runSave();
}

// The cancel button, the header's close control and Escape end here. Closing is refused while a
// request runs or the sending question is open, since both still have to report back to this
// dialog.
void RecurringInvoiceDialog::reject()
{
    if (m_saving || m_asking)
        return;
    // A series created before a later change failed exists: the caller learns of it.
    finish(m_created);
}

void RecurringInvoiceDialog::finish(std::optional<QJsonObject> series)
{
    // Only the first call counts, so a late answer cannot overwrite the outcome or close the
    // dialog twice.
    if (m_closed)
        return;
    m_closed = true;
    *m_outcome = std::move(series);
    // The outcome is stored before this call, because closing wakes the caller that reads it.
    done(*m_outcome ? QDialog::Accepted : QDialog::Rejected);
}

// Asks before a series starts to send invoices by itself. Gives true only for a clear yes while
// the dialog is still there and open.
QCoro::Task<bool> RecurringInvoiceDialog::confirmSending()
{
    QPointer self(this);
    const QDate today = Clock::today();
    const QDate start = parseFlexibleDate(m_start->text()).value_or(today);
    QString message =
        QStringLiteral("Rechnungen werden zu den festgelegten Terminen automatisch finalisiert und an ") +
        templateEmail() + QStringLiteral(" versendet.");
    // With a start on 1 March and today being 5 March, a date has already passed, so the user is
    // told that it will be caught up and sent. A start today adds nothing.
    if (start < today)
        message += QStringLiteral(" Bereits fällige Termine werden nachgeholt und ebenfalls versendet.");
    message += QStringLiteral(" Bereits versendete Rechnungen können nicht zurückgeholt werden.");
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    options.icon = IconKind::send;
    const QString confirm = QStringLiteral("Speichern und aktivieren");
    const QString heading = QStringLiteral("Automatischen Versand aktivieren?");
    // Blocks closing and a second save while the question is open; it is cleared only after the
    // check that the dialog still exists.
    m_asking = true;
    const std::optional<bool> confirmed = co_await confirmDialog(this, confirm, message, heading, options);
    if (!self)
        co_return false;
    m_asking = false;
    // Dismissing the question gives an empty optional, which does not equal true and so counts as
    // a no.
    co_return confirmed == true && !m_closed;
}

// After each wait the dialog may be gone, so self is checked before members are used again. A
// failure is kept and judged once at the end, after that same check.
QCoro::Task<void> RecurringInvoiceDialog::runSave()
{
    QPointer self(this);
    // A second click during a save or an open question does nothing, so one dialog sends one
    // request at a time.
    if (m_saving || m_closed || m_asking)
        co_return;
    // Set before refresh(), which shows messages only with this flag on. A warning about an
    // unknown outcome stays visible through the new attempt; only the error is cleared.
    m_showErrors = true;
    if (m_error) {
        m_error.reset();
        refreshErrorNotice();
    }
    refresh();
    if (!validateFields() || modeError())
        co_return;
    const bool runs = active();
    // A paused series is saved without asking, since this save does not activate it.
    if (m_mode == QLatin1String("SEND") && runs) {
        const bool confirmed = co_await confirmSending();
        if (!self || !confirmed)
            co_return;
    }
    m_saving = true;
    rebuildFrame();

    AppController &controller = m_controller;
    const QJsonObject body =
        recurringSeriesRequest(form(), runs, m_existing, m_template, controller.selectedCompanyId());
    std::exception_ptr failure;
    QJsonObject saved;
    // Only the kept create promises a repeat; the plain update after it does not.
    bool creating = false;
    try {
        if (m_existing) {
            const qint64 id = asInt(m_existing->value(QStringLiteral("id")));
            const QJsonValue answer = co_await updateRecurringInvoice(controller, id, body);
            saved = asMap(answer);
        } else {
            // A repeat after a lost answer sends what the first attempt sent.
            const KeyedRequestPtr request = m_createRequest;
            // Suppose the first attempt sent the name "A", its answer was lost and the user typed
            // "B". The repeat sends "A" again, so it matches the first attempt, and the difference
            // to the current body is dealt with after the answer.
            const QJsonObject sent = request->isHeld() ? request->body().toObject() : body;
            creating = true;
            const QJsonValue answer = co_await createRecurringInvoice(controller, request, sent);
            // Cleared as soon as the create has answered, so a failure in the following update is
            // reported as an ordinary error and not as an unknown create.
            creating = false;
            if (!self)
                co_return;
            saved = asMap(answer);
            // Recorded before the update is sent. If the update fails, the next save takes the
            // update path instead of creating a second series, and closing the dialog still
            // returns the created one.
            if (sent != body) {
                // Edited after the answer was lost: the created series takes the edits.
                m_existing = saved;
                m_created = saved;
                QJsonObject update = body;
                // The body was built for a create and has no version, so it takes the one from the
                // answer just received.
                update.insert(QStringLiteral("version"), saved.value(QStringLiteral("version")));
                const qint64 id = asInt(saved.value(QStringLiteral("id")));
                const QJsonValue changed = co_await updateRecurringInvoice(controller, id, update);
                saved = asMap(changed);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Covers success and failure alike: with the dialog gone or closed there is nobody left to
    // show a result to.
    if (!self || m_closed)
        co_return;
    if (!failure) {
        finish(saved);
        co_return;
    }
    m_saving = false;
    // A create whose answer was lost is no failure: the series may exist, and the next save
    // repeats the create.
    const KeyedOutcome outcome = keyedOutcomeOf(failure);
    if (outcome == KeyedOutcome::dropped)
        co_return;
    // Only a create is announced as possibly done. An update with an unknown outcome falls through
    // to the error message below.
    m_outcomeUnknown = outcome == KeyedOutcome::unknown && creating;
    m_outcomeNote = unknownOutcomeNote(failure);
    // At most one notice results: the unknown outcome replaces an older error, a busy request gets
    // its own note, and other failures show their message or the fallback.
    if (m_outcomeUnknown)
        m_error.reset();
    else if (outcome == KeyedOutcome::busy)
        m_error = keyedBusyNote();
    else
        m_error = userFacingErrorMessage(failure, kRecurringSaveFallback);
    // m_existing may have been set during this save, which changes the title. The rebuild then
    // applies it to the header and unlocks the form.
    setWindowTitle(title());
    refreshErrorNotice();
    rebuildFrame();
    // The notice sits at the top of the form, out of sight when the user saved from further down.
    if (m_scroll)
        m_scroll->verticalScrollBar()->setValue(0);
}

// Opens the dialog in a modal layer and waits until it closes. The result is the saved series, or
// nothing if the user cancelled; cancelling after a create whose later change failed still gives
// the created series.
QCoro::Task<std::optional<QJsonObject>>
openRecurringInvoiceDialog(QWidget *context, AppController &controller, std::optional<QJsonObject> existing,
                           QJsonObject invoiceTemplate, std::optional<KeptName> createName)
{
    if (!context)
        co_return std::nullopt;
    auto *dialog = new RecurringInvoiceDialog(controller, std::move(existing), std::move(invoiceTemplate),
                                              std::move(createName));
    const ModalLayer::ContentPlacer placer = [](const QRect &area, QWidget *) {
        // Narrow windows give the whole screen to the dialog.
        if (area.width() < 600)
            return area;
        // Leaves at least 32 pixels free at each side and 28 above and below, up to the maximum
        // size, and centers the dialog. An area 1000 wide allows at most 936.
        const int width = std::min(RecurringInvoiceDialog::maxWidth, area.width() - 64);
        const int height = std::min(area.height() - 56, RecurringInvoiceDialog::maxHeight);
        return QRect(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width,
                     height);
    };
    ModalLayer *layer = ModalLayer::open(context, dialog, placer);
    // A tap beside the dialog does not close it; Escape and the close controls ask the dialog.
    layer->setDismissible(false);
    // Taken before the wait, because the dialog may be destroyed by the time it ends. The shared
    // holder keeps the result readable.
    const std::shared_ptr<std::optional<QJsonObject>> outcome = dialog->outcomeHolder();
    QPointer<RecurringInvoiceDialog> guard(dialog);
    co_await showDialog(dialog);
    // The guard is empty if the dialog has already been deleted, so it is not released twice.
    if (guard)
        guard->deleteLater();
    co_return *outcome;
}

} // namespace torvana
