/*
 * Runs the form in which a customer is created or edited. createFields makes each input once, and
 * applyLayout moves the same widgets between a desktop body with two sections and a handset body
 * made of cards. Values are read with fieldText and written with setFieldText, and changes lead to
 * formChanged, which sees to the draft, the dirty state and the section summaries. save validates,
 * looks for a customer at the same address when creating, sends the request and closes the page.
 * The coroutines hold a QPointer to the page and test it after a wait before touching members.
 */
#include "customers/customer_editor_page.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "core/json_readers.h"
#include "customers/customer_action_bar.h"
#include "customers/customer_api.h"
#include "customers/vat_id_check_field.h"
#include "kit/app_text_field.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/confirm_dialog.h"
#include "kit/document_info_card.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/info_box.h"
#include "kit/labeled_choice_field.h"
#include "kit/mobile_editor_section.h"
#include "kit/navigation.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/status_badge.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "platform/page_close_guard.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace torvana {

namespace {

const QString kAustria = QStringLiteral("Österreich");
const QColor kDirtyColor = colors::amber;
const QColor kCleanColor = colors::green;
constexpr int kDraftDelayMs = 350;
constexpr int kNotesLimit = 1000;

// One field of a row: the widget and its fixed width (0 stretches).
struct RowItem
{
    QWidget *widget;
    int width = 0;
};
using Rows = QList<QList<RowItem>>;

// Fields in rows that change with the available width: the wide rows from the
// threshold on, the narrow rows below it.
class AdaptiveRows : public QWidget
{
public:
    // rowsFor is asked again on each resize, so it has to return the same set of widgets for every
    // width; a widget left out of one answer would stay a visible child without a place in the
    // layout.
    AdaptiveRows(std::function<Rows(int width)> rowsFor, int spacing, QWidget *parent = nullptr)
        : QWidget(parent), m_rowsFor(std::move(rowsFor)), m_spacing(spacing)
    {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        // Filled at an assumed width of 640 so that the fields have a place before the first
        // resize; resizeEvent then passes the real width.
        arrange(640);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange(width());
    }

private:
    // Asks m_rowsFor for the rows at this width and rebuilds only if the grouping of the widgets
    // or one of the widths differs from the last time. Most resizes therefore end at the
    // comparison, and a layout change that triggers another resize does not start a loop of
    // rebuilds.
    void arrange(int width)
    {
        const Rows rows = m_rowsFor(width);
        QList<QList<QWidget *>> shape;
        for (const QList<RowItem> &row : rows) {
            QList<QWidget *> widgets;
            for (const RowItem &item : row)
                widgets.append(item.widget);
            shape.append(widgets);
        }
        if (shape == m_shape && m_widths == widthsOf(rows))
            return;
        m_shape = shape;
        m_widths = widthsOf(rows);
        // This deletes the layout items and the inner row layouts but not the fields, because a
        // layout item does not own its widget. The same fields go into the new rows below.
        while (QLayoutItem *item = m_column->takeAt(0)) {
            if (QLayout *inner = item->layout()) {
                while (QLayoutItem *child = inner->takeAt(0))
                    delete child;
            }
            delete item;
        }
        for (const QList<RowItem> &row : rows) {
            auto *line = new QHBoxLayout();
            line->setSpacing(m_spacing);
            for (const RowItem &item : row) {
                // setParent hides a widget, so show has to follow once it is placed.
                item.widget->setParent(this);
                if (item.width > 0) {
                    item.widget->setFixedWidth(item.width);
                    line->addWidget(item.widget, 0, Qt::AlignTop);
                } else {
                    // Undoes an earlier setFixedWidth: a field that was 96 wide in one arrangement
                    // can stretch again in the next.
                    item.widget->setMinimumWidth(0);
                    item.widget->setMaximumWidth(QWIDGETSIZE_MAX);
                    line->addWidget(item.widget, 1, Qt::AlignTop);
                }
                item.widget->show();
            }
            m_column->addLayout(line);
        }
    }

    // Flattened over the rows, which is enough because the grouping is compared separately through
    // m_shape.
    static QList<int> widthsOf(const Rows &rows)
    {
        QList<int> widths;
        for (const QList<RowItem> &row : rows) {
            for (const RowItem &item : row)
                widths.append(item.width);
        }
        return widths;
    }

    std::function<Rows(int)> m_rowsFor;
    int m_spacing;
    QVBoxLayout *m_column;
    QList<QList<QWidget *>> m_shape;
    QList<int> m_widths;
};

PageTopBar *editorTopBar(QWidget *leading, const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *bar = new PageTopBar(title, subtitle, parent);
    bar->setObjectName(QStringLiteral("customer-edit-app-bar"));
    bar->setLeading(leading);
    return bar;
}

TextLabel *fieldNote(const QString &text, QWidget *parent)
{
    auto *note = new TextLabel(text, parent);
    note->setTextFont(13, 400);
    note->setTextColor(colors::muted);
    note->setWrapping(true);
    note->setContentsMargins(2, 0, 2, 8);
    return note;
}

QString joinNonEmpty(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

// Brings spellings such as " Österreich " and "österreich" to the same text for comparison.
QString collapsedLower(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString result = text.trimmed();
    result.replace(space, QStringLiteral(" "));
    return result.toLower();
}

// Null children are skipped, so callers can list a field that exists in one mode only. The box has
// no parent until the caller places it, while the children belong to it from here on.
QWidget *customerEditorColumn(const QList<QWidget *> &children, int spacing = 0)
{
    auto *box = new QWidget();
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : children) {
        if (child) {
            child->setParent(box);
            layout->addWidget(child);
            child->show();
        }
    }
    return box;
}

} // namespace

CustomerEditorPage::CustomerEditorPage(AppController &controller, std::optional<QJsonObject> customer,
                                       QWidget *parent)
    : QWidget(parent), m_controller(controller), m_customer(std::move(customer)),
      m_draftTimer(new QTimer(this)), m_park(new QWidget(this)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("customer-editor-page"));
    setFocusPolicy(Qt::StrongFocus);
    // m_park is the parent of the fields while no body holds them. Being hidden, it keeps them out
    // of sight until a layout shows them.
    m_park->hide();
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_draftTimer->setSingleShot(true);
    m_draftTimer->setInterval(kDraftDelayMs);
    connect(m_draftTimer, &QTimer::timeout, this, [this] { saveCreateDraft(); });
    // Drafts belong to the user and company the page was opened for.
    m_controllerAlive = &controller;
    m_sessionGeneration = controller.sessionGeneration();
    m_sessionToken = controller.token().value_or(QString());
    m_draftCompanyId = controller.selectedCompanyId();
    m_draftUser = controller.user();
    // This key identifies the form to customerCreateRequest. It is stored with the draft, and
    // restoreCreateDraft replaces it with the stored one.
    m_formOrigin = newIdempotencyKey(QStringLiteral("customer-form"));
    // Every way out asks first: the navigator's back, the shell leaving, a link from outside.
    auto *guard = new PageCloseGuard(this, [this] { requestClose(); });
    // confirmLeave only answers whether the page may go, while requestClose asks the same question
    // and then goes back itself.
    guard->setLeaveQuestion([this] { return confirmLeave(); });

    createFields();
    const CustomerFormValues values = customerFormValuesFromRecord(m_customer.value_or(QJsonObject()));
    for (const QString &key : customerFormKeys())
        setFieldText(key, asString(values.value(key)));
    setGender(asString(values.value(QStringLiteral("gender"))));
    // Read back from the fields rather than taken from the record, so both sides of the later
    // comparison have passed through the same widgets. Filling the fields can already have set
    // m_dirty against the still empty m_initialValues, which is why it is cleared next.
    m_initialValues = currentFormValues();
    m_dirty = false;

    // Created after the fields and their values, since its callback applyLayout places those
    // fields in a body.
    m_viewport = new ViewportTracker(this, [this] { applyLayout(); });
    applyLayout();

    if (isEditing())
        m_draftReady = true;
    else
        // Once the page stands in its window, so the restore notice shows there.
        QTimer::singleShot(0, this, [this] { restoreCreateDraft(); });
}

// The fields are still there at this point, because child widgets are deleted later by the QWidget
// destructor. A save that is still waiting on the timer can therefore read them.
CustomerEditorPage::~CustomerEditorPage()
{
    flushDraft();
}

// Creates each input once under m_park; the build methods only place them. Editing has the country
// as free text and a choice for the federal state. Creating has a choice for the country and no
// widget for the federal state, so other methods test which of them exists.
void CustomerEditorPage::createFields()
{
    const bool editing = isEditing();
    const QList<std::pair<QString, QString>> plain = {
        {QStringLiteral("businessName"), QStringLiteral("Firma")},
        {QStringLiteral("commercialRegisterNumber"), QStringLiteral("Firmenbuchnummer")},
        {QStringLiteral("contactPerson"), QStringLiteral("Ansprechpartner")},
        {QStringLiteral("phone"), QStringLiteral("Telefon")},
        {QStringLiteral("firstName"), QStringLiteral("Vorname")},
        {QStringLiteral("lastName"), QStringLiteral("Nachname")},
        {QStringLiteral("addressLine"), QStringLiteral("Adresse")},
        {QStringLiteral("postalCode"), QStringLiteral("PLZ")},
        {QStringLiteral("city"), QStringLiteral("Ort")},
        {QStringLiteral("notes"), QStringLiteral("Notizen")}};
    for (const auto &[key, label] : plain) {
        AppTextFieldOptions options;
        options.label = label;
        options.key = QStringLiteral("customer-edit-") + key;
        // The two signals serve different ends. onChanged leads to fieldEdited, which keeps the
        // rules between fields, and textChanged leads to formChanged, which updates draft, dirty
        // state and summaries. The key is captured by copy because the lambda outlives the list it
        // comes from.
        options.onChanged = [this, key = key](const QString &) { fieldEdited(key); };
        if (key == QLatin1String("firstName") || key == QLatin1String("lastName")) {
            options.required = true;
            options.keyboardType = FieldKeyboardType::name;
            options.validator = [](const QString &text) {
                return customerRequiredFieldMessage(text, QStringLiteral("Bitte ausfüllen."));
            };
        } else if (key == QLatin1String("addressLine")) {
            options.validator = [](const QString &text) {
                return customerRequiredFieldMessage(text, QStringLiteral("Bitte gib die Adresszeile ein."));
            };
        } else if (key == QLatin1String("city")) {
            options.validator = [](const QString &text) {
                return customerRequiredFieldMessage(text, QStringLiteral("Bitte gib den Ort ein."));
            };
        } else if (key == QLatin1String("postalCode")) {
            options.keyboardType = FieldKeyboardType::number;
            options.helperText = QStringLiteral("Ort wird bei österreichischer PLZ ergänzt.");
            // The country is read when the check runs, so the result follows a country that was
            // changed after the postal code was typed.
            options.validator = [this](const QString &text) {
                return customerPostalCodeMessage(text, fieldText(QStringLiteral("country")));
            };
        } else if (key == QLatin1String("phone")) {
            options.keyboardType = FieldKeyboardType::phone;
        } else if (key == QLatin1String("commercialRegisterNumber")) {
            options.hint = QStringLiteral("z. B. FN 123456a");
        } else if (key == QLatin1String("notes")) {
            options.maxLines = 4;
            options.keyboardType = FieldKeyboardType::multiline;
            options.capitalization = FieldCapitalization::sentences;
            options.hint = QStringLiteral("Z. B. Lieferhinweise oder Erreichbarkeit");
            // The limit of 1000 applies while creating only, so a longer note that is already
            // stored is not bound by it when edited.
            if (!editing) {
                options.maxLength = kNotesLimit;
                options.showCounter = true;
            }
        }
        AppTextField *field = new AppTextField(options, m_park);
        connect(field, &AppTextField::textChanged, this, [this] { formChanged(); });
        m_text.insert(key, field);
    }
    if (editing) {
        AppTextFieldOptions options;
        options.label = QStringLiteral("Land");
        options.key = QStringLiteral("customer-edit-country");
        options.hint = kAustria;
        options.helperText = QStringLiteral("Leer speichert Österreich als Standard.");
        options.onChanged = [this](const QString &) { fieldEdited(QStringLiteral("country")); };
        AppTextField *field = new AppTextField(options, m_park);
        connect(field, &AppTextField::textChanged, this, [this] { formChanged(); });
        m_text.insert(QStringLiteral("country"), field);

        m_federalStateChoice = new LabeledChoiceField(QStringLiteral("Bundesland"),
                                                      QStringLiteral("customer-edit-federal-state"), m_park);
        // The choice keeps its value in m_federalStateText, which fieldText reads, so the string
        // has to be set before formChanged compares the form.
        connect(m_federalStateChoice, &LabeledChoiceField::chosen, this, [this](const QString &value) {
            m_federalStateText = value;
            refreshFederalStateChoice();
            formChanged();
        });
    } else {
        m_countryChoice =
            new LabeledChoiceField(QStringLiteral("Land"), QStringLiteral("customer-edit-country"), m_park);
        // This does for the choice what fieldEdited does for a typed country: it drops an accepted
        // duplicate and looks up the city. m_countryText comes first, because both the lookup and
        // formChanged read the country through fieldText.
        connect(m_countryChoice, &LabeledChoiceField::chosen, this, [this](const QString &value) {
            m_countryText = value;
            refreshCountryChoice();
            m_duplicateAccepted = false;
            resolveCityFromPostalCode();
            formChanged();
        });
    }

    m_genderChoice =
        new LabeledChoiceField(QStringLiteral("Anrede"), QStringLiteral("customer-edit-gender"), m_park);
    QList<LabeledChoiceField::Entry> salutations;
    for (const CustomerSalutationOption &option : customerSalutationOptions())
        salutations.append({option.label, option.value});
    m_genderChoice->setEntries(salutations, QString());
    connect(m_genderChoice, &LabeledChoiceField::chosen, this, [this](const QString &value) {
        setGender(value);
        formChanged();
    });

    EmailSuggestionFieldOptions email;
    email.label = QStringLiteral("E-Mail");
    email.key = QStringLiteral("customer-edit-email");
    email.validator = optionalEmailValidator;
    m_email = new EmailSuggestionField(email, m_park);
    connect(m_email->field(), &AppTextField::textChanged, this, [this] { formChanged(); });

    TitleSuggestionFieldOptions prefix;
    prefix.label = QStringLiteral("Titel vor");
    prefix.key = QStringLiteral("customer-edit-titlePrefix");
    prefix.suggestions = titlePrefixSuggestions();
    prefix.hint = editing ? QStringLiteral("Mag.") : QStringLiteral("Dr.");
    m_titlePrefix = new TitleSuggestionField(prefix, m_park);
    connect(m_titlePrefix->field(), &AppTextField::textChanged, this, [this] { formChanged(); });

    TitleSuggestionFieldOptions suffix;
    suffix.label = QStringLiteral("Titel nach");
    suffix.key = QStringLiteral("customer-edit-titleSuffix");
    suffix.suggestions = titleSuffixSuggestions();
    suffix.hint = editing ? QStringLiteral("BA") : QStringLiteral("MBA");
    m_titleSuffix = new TitleSuggestionField(suffix, m_park);
    connect(m_titleSuffix->field(), &AppTextField::textChanged, this, [this] { formChanged(); });

    VatIdCheckField::Options vat;
    vat.label = QStringLiteral("UID-Nummer");
    vat.key = QStringLiteral("customer-edit-vat");
    // Collected when called, not when the field is built, so the values are those of the form at
    // that time. fieldText hides whether the country comes from a choice or a text field.
    vat.currentValues = [this] {
        CustomerFormValues values;
        for (const char *key : {"businessName", "addressLine", "postalCode", "city", "country"})
            values.insert(QLatin1String(key), fieldText(QLatin1String(key)));
        return values;
    };
    vat.onApply = [this](const QJsonObject &patch) { applyVatIdCompanyData(patch); };
    m_vatId = new VatIdCheckField(m_controller, vat, m_park);
    connect(m_vatId->textField(), &AppTextField::textChanged, this, [this] { formChanged(); });

    // Made in both modes, but a layout places it only if no company is selected while that layout
    // is built; otherwise it stays in m_park.
    m_noCompanyBox =
        new InfoBox(IconKind::warning, QStringLiteral("Kein Unternehmen aktiv"),
                    QStringLiteral("Bitte zuerst ein Unternehmen auswählen oder anlegen."), nullptr, m_park);
    m_noCompanyBox->setObjectName(QStringLiteral("customer-edit-no-company"));
}

// The one place that knows where each value lives: suggestion fields, the VAT field, the strings
// behind the choices, or m_text. The federal state comes from its string in both modes, even
// without a widget. An unknown key gives an empty string.
QString CustomerEditorPage::fieldText(const QString &key) const
{
    if (key == QLatin1String("email"))
        return m_email->text();
    if (key == QLatin1String("titlePrefix"))
        return m_titlePrefix->text();
    if (key == QLatin1String("titleSuffix"))
        return m_titleSuffix->text();
    if (key == QLatin1String("uidNumber"))
        return m_vatId->text();
    if (key == QLatin1String("country") && m_countryChoice)
        return m_countryText;
    if (key == QLatin1String("federalState") && m_federalStateChoice)
        return m_federalStateText;
    if (key == QLatin1String("federalState"))
        return m_federalStateText;
    if (AppTextField *field = m_text.value(key))
        return field->text();
    return {};
}

void CustomerEditorPage::setFieldText(const QString &key, const QString &text)
{
    // Equal text is left alone, apart from country and federalState. Those two go on because their
    // choices also need their entries filled, for example when the value is empty both before and
    // after.
    if (fieldText(key) == text && key != QLatin1String("country") && key != QLatin1String("federalState"))
        return;
    if (key == QLatin1String("email")) {
        m_email->setText(text);
    } else if (key == QLatin1String("titlePrefix")) {
        m_titlePrefix->setText(text);
    } else if (key == QLatin1String("titleSuffix")) {
        m_titleSuffix->setText(text);
    } else if (key == QLatin1String("uidNumber")) {
        m_vatId->setText(text);
    } else if (key == QLatin1String("country") && m_countryChoice) {
        // Setting the string sends no signal, unlike an edit in a text field, so formChanged is
        // called by hand here and for the federal state.
        m_countryText = text;
        refreshCountryChoice();
        formChanged();
    } else if (key == QLatin1String("federalState")) {
        // Kept while creating too, so a draft or an existing record never loses it.
        m_federalStateText = text;
        refreshFederalStateChoice();
        formChanged();
    } else if (AppTextField *field = m_text.value(key)) {
        field->setText(text);
    }
}

void CustomerEditorPage::refreshCountryChoice()
{
    if (!m_countryChoice)
        return;
    // customerCountryOptions is given the current value, so the list is built again whenever the
    // country changes.
    const QString current = m_countryText.trimmed();
    QList<LabeledChoiceField::Entry> entries;
    for (const QString &option : customerCountryOptions(current))
        entries.append({option, option});
    // An empty country is shown as Österreich, while m_countryText itself stays empty; only the
    // display falls back.
    m_countryChoice->setEntries(entries, current.isEmpty() ? kAustria : current);
}

void CustomerEditorPage::refreshFederalStateChoice()
{
    if (!m_federalStateChoice)
        return;
    const QString current = m_federalStateText.trimmed();
    // The empty entry lets the user take the federal state away again, and it is the one selected
    // when the text is blank.
    QList<LabeledChoiceField::Entry> entries = {{QStringLiteral("Nicht gesetzt"), QString()}};
    for (const QString &option : customerFederalStateOptions(current))
        entries.append({option, option});
    m_federalStateChoice->setEntries(entries, current);
}

void CustomerEditorPage::setGender(const QString &value)
{
    // Only MALE and FEMALE are kept. Any other value, such as one from an old draft, becomes
    // empty, which means no salutation.
    m_gender = (value == QLatin1String("MALE") || value == QLatin1String("FEMALE")) ? value : QString();
    // A choice made by the user arrives here with the widget already showing it, so the entries
    // are set again only when the widget and m_gender differ.
    if (m_genderChoice && m_genderChoice->value() != m_gender) {
        QList<LabeledChoiceField::Entry> salutations;
        for (const CustomerSalutationOption &option : customerSalutationOptions())
            salutations.append({option.label, option.value});
        m_genderChoice->setEntries(salutations, m_gender);
    }
}

// The snapshot used for the opening values, the dirty comparison, the draft, the address check and
// the request body. All of these see the same set of keys.
CustomerFormValues CustomerEditorPage::currentFormValues() const
{
    CustomerFormValues values;
    for (const QString &key : customerFormKeys())
        values.insert(key, fieldText(key));
    // An empty salutation goes in as JSON null, not as an empty string.
    values.insert(QStringLiteral("gender"),
                  m_gender.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(m_gender));
    return values;
}

// Keeps the rules between fields. An accepted duplicate holds only for the values it was accepted
// for, so an edit to any value that findCustomerAtSameAddress compares, from the names to the
// country, clears m_duplicateAccepted. Other fields, such as phone or notes, leave it standing.
void CustomerEditorPage::fieldEdited(const QString &key)
{
    if (key == QLatin1String("postalCode")) {
        m_duplicateAccepted = false;
        // Typing a postal code lets the city follow it again, and the flag has to be set before
        // the lookup that receives it.
        m_cityFollowsPostalCode = true;
        resolveCityFromPostalCode();
    } else if (key == QLatin1String("city")) {
        m_duplicateAccepted = false;
        // A city typed by hand no longer counts as derived from the postal code.
        m_cityFollowsPostalCode = false;
    } else if (key == QLatin1String("country")) {
        m_duplicateAccepted = false;
        resolveCityFromPostalCode();
    } else if (key == QLatin1String("businessName") || key == QLatin1String("firstName") ||
               key == QLatin1String("lastName") || key == QLatin1String("addressLine")) {
        m_duplicateAccepted = false;
    }
}

// Runs after each change of a value. The calls are cheap to repeat: the draft timer just restarts,
// and updateDirtyState returns early unless the dirty state flips.
void CustomerEditorPage::formChanged()
{
    scheduleDraftSave();
    updateDirtyState();
    refreshSections();
}

void CustomerEditorPage::resolveCityFromPostalCode()
{
    const std::optional<QString> city =
        customerCityFromPostalCode(fieldText(QStringLiteral("postalCode")), fieldText(QStringLiteral("city")),
                                   fieldText(QStringLiteral("country")), m_cityFollowsPostalCode);
    // No result means the city is to stay as it is, and the flag stays as well.
    if (!city)
        return;
    if (fieldText(QStringLiteral("city")) != *city)
        setFieldText(QStringLiteral("city"), *city);
    // Set last: if writing the city runs fieldEdited for it, the flag would be cleared there, and
    // the next postal code could not replace a city that came from the lookup.
    m_cityFollowsPostalCode = true;
}

// --- Draft ---

QCoro::Task<void> CustomerEditorPage::restoreCreateDraft()
{
    // The page can be closed while the draft is being read. The pointer turns null then, and no
    // member may be touched afterwards.
    QPointer self(this);
    // Filling the fields calls formChanged, and this flag keeps those changes from being written
    // as a new draft over the one being read.
    m_restoringDraft = true;
    Preferences &preferences = m_controller.preferences();
    const std::optional<QJsonObject> user = m_draftUser;
    const std::optional<qint64> company = m_draftCompanyId;
    try {
        const std::optional<QString> stored =
            co_await AppDraftStore::read(preferences, user, company, AppDraftKind::customer);
        if (!self)
            co_return;
        if (stored && !stored->trimmed().isEmpty()) {
            const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
            const QJsonObject form = asMap(document.object().value(QStringLiteral("form")));
            // The form goes on where the stored one left off, with its create.
            const QString origin = asString(document.object().value(QStringLiteral("formOrigin")));
            if (!origin.isEmpty())
                m_formOrigin = origin;
            // A stored form without fields is removed, but the origin read above stays in use,
            // since a create may have been sent under it.
            if (form.isEmpty()) {
                clearCreateDraft();
            } else {
                for (const QString &key : customerFormKeys()) {
                    if (!form.contains(key))
                        continue;
                    const QJsonValue value = form.value(key);
                    // A null country is restored as Österreich and any other null as empty. A key
                    // that is missing altogether leaves the field as it stands.
                    if (isAbsent(value))
                        setFieldText(key, key == QLatin1String("country") ? kAustria : QString());
                    else
                        setFieldText(key, asString(value));
                }
                setGender(asString(form.value(QStringLiteral("gender"))));
                // Runs once all fields are filled, since the lookup needs postal code, city and
                // country together.
                resolveCityFromPostalCode();
                refreshSections();
                // A draft that holds nothing beyond the defaults is restored without a notice.
                if (hasCreateDraftContent())
                    snack(this, QStringLiteral("Kundenentwurf wiederhergestellt."), FeedbackSeverity::info);
            }
        }
    } catch (...) {
        // An unreadable draft is dropped without a word.
        if (self) {
            m_restoringDraft = false;
            clearCreateDraft();
        }
    }
    if (!self)
        co_return;
    // From here on changes are stored. Until m_draftReady is set, scheduleDraftSave ignores them,
    // so edits made while the draft is still being read do not start the timer.
    m_restoringDraft = false;
    m_draftReady = true;
}

// Decides whether there is anything worth storing. A country alone counts only if it is not
// Österreich: "Deutschland" in an otherwise empty form is content, while " österreich " is not. A
// chosen salutation also counts.
bool CustomerEditorPage::hasCreateDraftContent() const
{
    for (const QString &key : customerFormKeys()) {
        const QString text = fieldText(key);
        if (key == QLatin1String("country")) {
            if (!text.trimmed().isEmpty() && collapsedLower(text) != collapsedLower(kAustria))
                return true;
        } else if (!text.trimmed().isEmpty()) {
            return true;
        }
    }
    return !m_gender.isEmpty();
}

void CustomerEditorPage::scheduleDraftSave()
{
    if (isEditing() || !m_draftReady || m_restoringDraft)
        return;
    // Starting a running timer sets it back, so the draft is written 350 ms after the last change.
    // Edits at 0 and 200 ms lead to a single write at 550 ms.
    m_draftTimer->start();
}

// The form carries all values of currentFormValues, and formOrigin goes beside it.
// restoreCreateDraft reads these two names, so they have to change together. The company is left
// out if none was selected when the page opened.
QString CustomerEditorPage::createDraftPayload() const
{
    QJsonObject form;
    if (m_draftCompanyId)
        form.insert(QStringLiteral("companyId"), *m_draftCompanyId);
    const CustomerFormValues values = currentFormValues();
    for (auto it = values.begin(); it != values.end(); ++it)
        form.insert(it.key(), it.value());
    QJsonObject draft;
    if (m_draftCompanyId)
        draft.insert(QStringLiteral("selectedCompanyId"), *m_draftCompanyId);
    draft.insert(QStringLiteral("form"), form);
    draft.insert(QStringLiteral("formOrigin"), m_formOrigin);
    return QString::fromUtf8(QJsonDocument(draft).toJson(QJsonDocument::Compact));
}

// True only while the session in which the page was opened still runs: the controller exists, and
// its token and generation are unchanged. A page opened without a token never passes, so it
// neither stores nor clears a draft.
bool CustomerEditorPage::sessionLasts() const
{
    return m_controllerAlive && !m_sessionToken.isEmpty() &&
           m_controllerAlive->sessionGeneration() == m_sessionGeneration &&
           m_controllerAlive->token() == std::optional<QString>(m_sessionToken);
}

void CustomerEditorPage::saveCreateDraft()
{
    m_draftTimer->stop();
    // sessionLasts comes before any use of m_controller below, because this also runs from the
    // destructor, when the controller may be gone or another user may be signed in.
    if (isEditing() || m_restoringDraft || !sessionLasts())
        return;
    Preferences &preferences = m_controller.preferences();
    // Started without waiting: the preferences write right away, and the page may be going.
    if (hasCreateDraftContent())
        AppDraftStore::write(preferences, m_draftUser, m_draftCompanyId, AppDraftKind::customer,
                             createDraftPayload());
    else
        AppDraftStore::clear(preferences, m_draftUser, m_draftCompanyId, AppDraftKind::customer);
}

// Writes only if a change is still waiting for the timer. Without one the stored draft is up to
// date, or the save has already cleared it.
void CustomerEditorPage::flushDraft()
{
    if (m_draftTimer->isActive())
        saveCreateDraft();
}

void CustomerEditorPage::clearCreateDraft()
{
    // Stopped even when the clearing below is skipped; otherwise a pending save would write the
    // draft again afterwards.
    m_draftTimer->stop();
    if (isEditing() || !sessionLasts())
        return;
    AppDraftStore::clear(m_controller.preferences(), m_draftUser, m_draftCompanyId, AppDraftKind::customer);
}

// --- State ---

void CustomerEditorPage::updateDirtyState()
{
    // Only an edited record has values to go back to. A new customer never counts as dirty and
    // relies on the draft instead.
    if (!isEditing())
        return;
    const bool dirty = customerFormDirty(m_initialValues, currentFormValues());
    // The badge and the buttons are rebuilt only when the state flips, not on each key press.
    if (dirty == m_dirty)
        return;
    m_dirty = dirty;
    refreshStatus();
    refreshButtons();
}

// While creating, the button is open even with empty fields, so that pressing it brings up the
// validation messages. m_saved shuts it for good once the customer is stored and the page could
// not close.
bool CustomerEditorPage::canSave() const
{
    if (m_saving || m_saved)
        return false;
    return isEditing() ? m_dirty : true;
}

// Needs first and last name and an e-mail that raises no message. The e-mail may be empty as far
// as its validator allows, and the company name plays no part.
bool CustomerEditorPage::masterDataSectionComplete() const
{
    return !fieldText(QStringLiteral("firstName")).trimmed().isEmpty() &&
           !fieldText(QStringLiteral("lastName")).trimmed().isEmpty() &&
           !optionalEmailValidator(fieldText(QStringLiteral("email")));
}

// Joins company and person with a dot between them; if one is blank, the other stands alone. The
// fallback text appears only when both are blank.
QString CustomerEditorPage::masterDataSectionSummary() const
{
    const QString business = fieldText(QStringLiteral("businessName")).trimmed();
    const QString person = joinNonEmpty(
        {fieldText(QStringLiteral("firstName")).trimmed(), fieldText(QStringLiteral("lastName")).trimmed()},
        QStringLiteral(" "));
    const QString summary = joinNonEmpty({business, person}, QStringLiteral(" · "));
    return summary.isEmpty() ? QStringLiteral("Name und Kontaktdaten") : summary;
}

// Tests for blanks only. Whether the postal code fits the country is left to its validator in
// validateForm.
bool CustomerEditorPage::addressSectionComplete() const
{
    return !fieldText(QStringLiteral("addressLine")).trimmed().isEmpty() &&
           !fieldText(QStringLiteral("postalCode")).trimmed().isEmpty() &&
           !fieldText(QStringLiteral("city")).trimmed().isEmpty();
}

// For example, "Ring 1", "1010" and "Wien" give "Ring 1 · 1010 Wien", and without an address line
// just "1010 Wien".
QString CustomerEditorPage::addressSectionSummary() const
{
    const QString place = joinNonEmpty(
        {fieldText(QStringLiteral("postalCode")).trimmed(), fieldText(QStringLiteral("city")).trimmed()},
        QStringLiteral(" "));
    const QString summary =
        joinNonEmpty({fieldText(QStringLiteral("addressLine")).trimmed(), place}, QStringLiteral(" · "));
    return summary.isEmpty() ? QStringLiteral("Adresse ergänzen") : summary;
}

// Goes through all fields instead of stopping at the first failure, so that every faulty one shows
// its message at once. A result from validate means that the field has an error.
bool CustomerEditorPage::validateForm()
{
    bool passed = true;
    for (const char *key : {"firstName", "lastName", "addressLine", "postalCode", "city"}) {
        if (m_text.value(QLatin1String(key))->validate())
            passed = false;
    }
    if (m_email->field()->validate())
        passed = false;
    return passed;
}

// Finds the text input behind a form key, also where it sits inside a composite field. The result
// is null for keys without one, such as the federal state or, while creating, the country.
AppTextField *CustomerEditorPage::textFieldFor(const QString &key) const
{
    if (key == QLatin1String("email"))
        return m_email->field();
    if (key == QLatin1String("titlePrefix"))
        return m_titlePrefix->field();
    if (key == QLatin1String("titleSuffix"))
        return m_titleSuffix->field();
    if (key == QLatin1String("uidNumber"))
        return m_vatId->textField();
    return m_text.value(key);
}

void CustomerEditorPage::showServiceFieldErrors(const std::exception_ptr &failure)
{
    QMap<QString, QString> messages;
    try {
        // Thrown again only to sort it by type: an ApiError brings messages by field, and any
        // other failure leaves the map empty, so no field is marked.
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        messages = error.fields;
    } catch (...) {
    }
    bool marked = false;
    for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
        AppTextField *field = textFieldFor(it.key());
        // Messages for keys without a text input and blank messages are passed over; save shows a
        // general notice in any case.
        if (!field || it.value().trimmed().isEmpty())
            continue;
        field->setErrorText(it.value().trimmed());
        // The service's word stands until the field is edited.
        connect(
            field, &AppTextField::textChanged, field, [field] { field->setErrorText(QString()); },
            Qt::SingleShotConnection);
        marked = true;
    }
    if (!marked)
        return;
    // Both sections are opened because the marked field may be in either, and a message in a
    // collapsed section would not be seen.
    m_masterDataExpanded = true;
    m_addressExpanded = true;
    refreshSections();
}

void CustomerEditorPage::showCustomerValidationSection()
{
    // Read before anything is opened, since it decides which section opens here and which card is
    // scrolled to on a handset.
    const bool masterIncomplete = !masterDataSectionComplete();
    m_validationShown = true;
    if (masterIncomplete)
        m_masterDataExpanded = true;
    else
        m_addressExpanded = true;
    refreshSections();
    // The desktop body has no cards to scroll to, so opening the section is all that is done
    // there.
    if (!m_handset || !m_scroll)
        return;
    // The first card with something missing is chosen in reading order: name, then contact for an
    // e-mail that fails, otherwise the address.
    QWidget *card = m_addressCard;
    if (fieldText(QStringLiteral("firstName")).trimmed().isEmpty() ||
        fieldText(QStringLiteral("lastName")).trimmed().isEmpty())
        card = m_nameCard;
    else if (masterIncomplete)
        card = m_contactCard;
    if (!card || !m_scroll->widget())
        return;
    // The position is measured inside the scrolled content, so it does not depend on how far the
    // page is scrolled now. The card ends up 2 percent of the visible height below the top edge:
    // with 700 visible and a card at 300, the bar goes to 286.
    const int top = card->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    const int offset = int(m_scroll->viewport()->height() * 0.02);
    m_scroll->verticalScrollBar()->setValue(std::max(0, top - offset));
}

void CustomerEditorPage::applyVatIdCompanyData(const QJsonObject &patch)
{
    // Cleared before the patch is applied, so a city that comes with it is treated like one
    // entered by hand and not as a result of the postal code.
    m_cityFollowsPostalCode = false;
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        // Only keys of this form are taken over; anything else in the patch is ignored.
        if (customerFormKeys().contains(it.key()))
            setFieldText(it.key(), asString(it.value()));
    }
    refreshSections();
    // The patch can change the name and the address, so an earlier consent to a duplicate no
    // longer holds and the next save checks again.
    m_duplicateAccepted = false;
}

// Puts the values taken at opening back into the fields. The fields run formChanged on the way, so
// the flags are set after them, and the refresh calls then show the final state even if
// updateDirtyState saw no flip.
void CustomerEditorPage::resetForm()
{
    if (!isEditing())
        return;
    for (const QString &key : customerFormKeys())
        setFieldText(key, asString(m_initialValues.value(key)));
    setGender(asString(m_initialValues.value(QStringLiteral("gender"))));
    m_validationShown = false;
    m_dirty = false;
    // The opening values passed the service; whatever messages show now follow them.
    for (AppTextField *field : findChildren<AppTextField *>())
        field->setErrorText(QString());
    refreshStatus();
    refreshButtons();
    refreshSections();
    snack(this, QStringLiteral("Änderungen wurden zurückgesetzt."), FeedbackSeverity::success);
}

// --- Saving ---

QCoro::Task<void> CustomerEditorPage::save()
{
    // The page may be destroyed during any of the waits below, so self is tested after each one
    // before a member is used.
    QPointer self(this);
    if (m_saving)
        co_return;
    const bool valid = validateForm();
    // Taken once before the first wait, so the address check and the request use the same company
    // even if the selection changes meanwhile.
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (!valid || !companyId) {
        showCustomerValidationSection();
        co_return;
    }
    // Set before the first co_await. A second press during the address check or the request then
    // returns at the test above and sends nothing.
    m_saving = true;
    refreshButtons();

    std::optional<CustomerDuplicateMatch> duplicate;
    std::optional<QJsonObject> saved;
    bool createSent = false;
    bool editsSaved = true;
    // A create whose answer was lost is repeated unchanged before anything else: it may have
    // stored the customer, and the address check would then offer a duplicate.
    const KeyedRequestPtr create = isEditing() ? nullptr : customerCreateRequest(m_controller, m_formOrigin);
    // A held request is one sent earlier without a known outcome. It still has the body from that
    // time, which is compared with the current form further down.
    const bool repeat = create && create->isHeld();
    const QJsonObject held = create ? create->body().toObject() : QJsonObject();
    std::exception_ptr failure;
    try {
        // The address check is for new customers only, and it is skipped once the user has agreed
        // to the duplicate.
        if (!isEditing() && !m_duplicateAccepted && !repeat) {
            const QList<QJsonObject> customers = co_await fetchAllCompanyCustomers(m_controller, *companyId);
            if (!self)
                co_return;
            duplicate = findCustomerAtSameAddress(customers, currentFormValues());
        }
        if (!duplicate) {
            // No wait lies between the address check and this line, so the body holds the same
            // values that were checked, including edits made while the list was being fetched.
            const QJsonObject body = customerRequestBody(*companyId, currentFormValues());
            QJsonValue answer;
            if (isEditing())
                answer = co_await updateCustomer(m_controller, asInt(m_customer->value(QStringLiteral("id"))),
                                                 body);
            else {
                // Set just before the request goes out. A failure while fetching the customer list
                // leaves it false, and that failure is reported as an ordinary error.
                createSent = true;
                answer = co_await createKeptCustomer(m_controller, create, body);
            }
            if (!self)
                co_return;
            saved = asMap(answer);
            // Example: the first attempt carried phone 1, its answer was lost, and the user then
            // changed it to 2. The repeat stores phone 1, and because the bodies differ an update
            // with phone 2 follows for the returned id.
            if (repeat && body != held && saved) {
                // The repeat stored the form as first sent; what was edited since follows as a change.
                try {
                    const QJsonValue changed = co_await updateCustomer(
                        m_controller, asInt(saved->value(QStringLiteral("id"))), body);
                    const QJsonObject updated = asMap(changed);
                    if (!updated.isEmpty())
                        saved = updated;
                } catch (...) {
                    // The customer already exists, so this failure must not reach the outer
                    // handler, which would report the whole save as failed.
                    editsSaved = false;
                }
                if (!self)
                    co_return;
            }
        }
    } catch (...) {
        // Kept rather than handled here, so that the page is tested once for both outcomes before
        // its members are used.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // m_saving is lowered for any failure so the user can try again. The form and its draft stay
    // as they are.
    if (failure) {
        m_saving = false;
        refreshButtons();
        if (createSent && keyedOutcomeOf(failure) == KeyedOutcome::unknown) {
            // The service may have stored the customer: no failure, and the next save repeats
            // the create unchanged instead of making a second one.
            snack(this, unknownOutcomeNote(failure), FeedbackSeverity::info);
            co_return;
        }
        showServiceFieldErrors(failure);
        snack(this, AppNotice::fromError(failure, defaultSnackFallback));
        co_return;
    }
    if (saved) {
        // The customer is stored: nothing after this may report the save as failed or
        // let the next press create it again.
        clearCreateDraft();
        // Copied to locals because close can take the page away, and with it m_controller. A
        // notice is tied to the window for the same reason, as that outlasts the page.
        AppController &controller = m_controller;
        QPointer<QWidget> snackContext(window());
        if (!editsSaved)
            snack(snackContext,
                  QStringLiteral(
                      "Der Kunde wurde angelegt, die letzten Änderungen konnten aber nicht gespeichert "
                      "werden."),
                  FeedbackSeverity::warning);
        // From here on only locals are used. Loading the core data afterwards can fail without
        // touching the saved customer, and then it leads to a warning only.
        close(*saved);
        try {
            co_await controller.loadCoreData();
        } catch (...) {
            if (snackContext)
                snack(snackContext, userFacingErrorMessage(std::current_exception(), defaultSnackFallback),
                      FeedbackSeverity::warning);
        }
        co_return;
    }
    // Reached when the address check found a match and nothing was sent. m_saving has to be false
    // before the dialog, because confirmDuplicateCustomer may call save again, which returns at
    // once while it is set.
    m_saving = false;
    refreshButtons();
    if (duplicate)
        co_await confirmDuplicateCustomer(*duplicate);
}

void CustomerEditorPage::close(const QJsonObject &saved)
{
    // Tells confirmLeave that this departure is intended, so removing an edited page does not ask
    // whether to discard changes that have just been stored.
    m_closing = true;
    m_saving = false;
    Navigator *navigator = Navigator::of(this);
    // The saved record is handed to the navigator as the result of the page.
    if (navigator && navigator->remove(this, QVariant(saved)))
        return;
    // A page that a link opened in place of the stack cannot go; it stays, saved, and
    // never sends the same customer a second time.
    m_closing = false;
    m_saved = true;
    refreshButtons();
    snack(this, QStringLiteral("Kunde gespeichert."), FeedbackSeverity::success);
}

QCoro::Task<void> CustomerEditorPage::confirmDuplicateCustomer(CustomerDuplicateMatch match)
{
    QPointer self(this);
    // Shared between the button's handler and this coroutine. The handler only notes the wish and
    // closes the dialog; the coroutine acts on it once the dialog has returned.
    auto editExisting = std::make_shared<bool>(false);
    auto *editButton =
        createButton(QStringLiteral("Bestehenden Kunden bearbeiten"), ButtonVariant::text, IconKind::edit);
    editButton->setObjectName(QStringLiteral("customer-duplicate-edit-existing"));
    connect(editButton, &QPushButton::clicked, editButton, [editButton, editExisting] {
        *editExisting = true;
        // The dialog sits in the window's modal layer, so look up the parents.
        for (QWidget *widget = editButton->parentWidget(); widget; widget = widget->parentWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget)) {
                // Rejecting ends the wait below in the same way as a cancel, so the flag is what
                // tells the two apart.
                dialog->reject();
                break;
            }
        }
    });
    auto *details = new QWidget();
    auto *detailsRow = new QHBoxLayout(details);
    detailsRow->setContentsMargins(0, 0, 0, 0);
    detailsRow->addWidget(editButton);
    detailsRow->addStretch(1);

    ConfirmDialogOptions options;
    // Going back is the emphasised choice, so creating the duplicate takes a deliberate press.
    options.cancelLabel = QStringLiteral("Zurück");
    options.emphasizeCancel = true;
    options.tone = ConfirmDialogTone::warning;
    options.details = details;
    ConfirmDialogSummaryData summary;
    summary.title = customerDuplicateName(match.customer);
    summary.subtitle = customerDuplicateAddressLine(match.customer);
    options.summary = summary;
    const QString message =
        match.sameName ? QStringLiteral("Ein Kunde mit diesem Namen und dieser Adresse ist bereits angelegt.")
                       : QStringLiteral("An dieser Adresse ist bereits ein Kunde angelegt.");
    const QString confirmLabel = QStringLiteral("Trotzdem anlegen");
    const QString title = QStringLiteral("Doppelten Kunden anlegen?");
    const std::optional<bool> confirmed = co_await confirmDialog(this, confirmLabel, message, title, options);
    if (!self)
        co_return;
    // Tested before the answer, since the dialog was rejected in this case and would otherwise
    // look like a plain cancel.
    if (*editExisting) {
        co_await editExistingCustomer(match.customer);
        co_return;
    }
    if (confirmed.value_or(false)) {
        // Lets the next save pass the address check. The consent lasts until a compared field is
        // edited, so a failed request can be sent again without a second question.
        m_duplicateAccepted = true;
        co_await save();
    }
}

QCoro::Task<void> CustomerEditorPage::editExistingCustomer(QJsonObject customer)
{
    QPointer self(this);
    // The listed record is the starting point, and it is replaced only by a fetched record that is
    // not empty.
    QJsonObject record = customer;
    try {
        const QJsonValue answer =
            co_await fetchCustomer(m_controller, asInt(customer.value(QStringLiteral("id"))));
        const QJsonObject fetched = asMap(answer);
        if (!fetched.isEmpty())
            record = fetched;
    } catch (...) {
        // The listed data is edited instead.
    }
    if (!self)
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Opens a second page of this class in editing mode on top of this one. The form for the new
    // customer stays beneath it with its values.
    auto *editor = new CustomerEditorPage(m_controller, record);
    co_await navigator->push(editor);
}

// --- Leaving ---

QCoro::Task<bool> CustomerEditorPage::confirmLeave()
{
    QPointer self(this);
    // Runs before any question, so the text of a new customer is stored even if it was typed less
    // than 350 ms ago.
    flushDraft();
    // A new customer needs no question because the draft keeps it. An edited one is asked about
    // only if it is dirty and not already closing.
    if (!isEditing() || !m_dirty || m_closing)
        co_return true;
    ConfirmDialogOptions options;
    options.cancelLabel = QStringLiteral("Weiter bearbeiten");
    options.tone = ConfirmDialogTone::warning;
    const QString confirmLabel = QStringLiteral("Verwerfen");
    const QString message = QStringLiteral("Die Änderungen an diesem Kunden sind noch nicht gespeichert.");
    const QString title = QStringLiteral("Änderungen verwerfen?");
    const std::optional<bool> leave = co_await confirmDialog(this, confirmLabel, message, title, options);
    // With the page gone there is nothing left to hold back, so the answer is yes.
    if (!self)
        co_return true;
    // A dialog dismissed without an answer counts as no, and the page stays.
    co_return leave.value_or(false);
}

QCoro::Task<void> CustomerEditorPage::requestClose()
{
    QPointer self(this);
    // Ignored while a save is running, so the page does not leave in the middle of a request, and
    // while a close is already under way.
    if (m_saving || m_closing)
        co_return;
    const bool leave = co_await confirmLeave();
    if (!self || !leave)
        co_return;
    // Raised before going back, so that a further question from the guard is answered with yes at
    // once. It is lowered again if there was nowhere to go, or later attempts to close would be
    // ignored.
    m_closing = true;
    if (!goBackFrom(this))
        m_closing = false;
}

void CustomerEditorPage::keyPressEvent(QKeyEvent *event)
{
    // Escape and the platform's back key take the same way as the close button. The event is
    // accepted so that a parent widget does not act on it too.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        requestClose();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CustomerEditorPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

// --- Layout ---

void CustomerEditorPage::parkFields()
{
    // Every field that createFields makes has to be in this list. One left out would stay a child
    // of the old body and be deleted with it, while the members still point to it. Entries that do
    // not exist in the current mode are null and skipped.
    const QList<QWidget *> fields = {m_text.value(QStringLiteral("businessName")),
                                     m_text.value(QStringLiteral("commercialRegisterNumber")),
                                     m_text.value(QStringLiteral("contactPerson")),
                                     m_text.value(QStringLiteral("phone")),
                                     m_text.value(QStringLiteral("firstName")),
                                     m_text.value(QStringLiteral("lastName")),
                                     m_text.value(QStringLiteral("addressLine")),
                                     m_text.value(QStringLiteral("postalCode")),
                                     m_text.value(QStringLiteral("city")),
                                     m_text.value(QStringLiteral("notes")),
                                     m_text.value(QStringLiteral("country")),
                                     m_federalStateChoice,
                                     m_countryChoice,
                                     m_genderChoice,
                                     m_email,
                                     m_titlePrefix,
                                     m_titleSuffix,
                                     m_vatId,
                                     m_noCompanyBox};
    for (QWidget *field : fields) {
        if (field) {
            field->setParent(m_park);
            // Lifts the fixed widths that AdaptiveRows may have set, so the next layout starts
            // with fields that can stretch.
            field->setMinimumWidth(0);
            field->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
}

// Builds the body for the current viewport and does nothing while the class stays on the same
// side. Everything but desktop gets the handset body. The check on m_body lets the first call
// through.
void CustomerEditorPage::applyLayout()
{
    const bool handset = viewportClass(this) != AppViewportClass::desktop;
    if (m_body && handset == m_handset)
        return;
    m_handset = handset;
    // Has to come before the delete below, because deleting the body deletes whatever is still
    // inside it. Parked fields keep their text, so a change of layout loses no input.
    parkFields();
    if (m_body)
        delete m_body.data();
    m_body = handset ? buildHandset() : buildDesktop();
    m_column->addWidget(m_body, 1);
    // The new body starts with an empty status row and fresh buttons, so the current state is
    // applied to them here.
    refreshStatus();
    refreshButtons();
    refreshSections();
}

// Builds the wide body: a top bar, and below it a scroll area with two collapsible sections and a
// row of actions. It returns the body without adding it to the page, which applyLayout does, and
// stores the parts that the refresh methods need.
QWidget *CustomerEditorPage::buildDesktop()
{
    const bool editing = isEditing();
    auto *body = new QWidget(this);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QPushButton *back = createButton(QString(), ButtonVariant::text, IconKind::arrowBack);
    back->setObjectName(QStringLiteral("page-back"));
    back->setAccessibleName(QStringLiteral("Zurück"));
    back->setToolTip(QStringLiteral("Zurück"));
    connect(back, &QPushButton::clicked, this, [this] { requestClose(); });
    m_closeButton = back;
    outer->addWidget(
        editorTopBar(back, editing ? QStringLiteral("Kunde bearbeiten") : QStringLiteral("Kunde anlegen"),
                     QString(), body));

    auto *scroll = new PageScrollArea(body);
    m_scroll = scroll;
    outer->addWidget(scroll, 1);
    QVBoxLayout *content = scroll->contentLayout();
    content->setSpacing(16);

    // The fields are shared with the handset body, which words some labels differently, so each
    // text changed there is set back here. A label added to one build method needs its counterpart
    // in the other.
    m_text.value(QStringLiteral("businessName"))->labelWidget()->setText(QStringLiteral("Firma"));
    m_email->field()->labelWidget()->setText(QStringLiteral("E-Mail"));
    m_text.value(QStringLiteral("phone"))->labelWidget()->setText(QStringLiteral("Telefon"));
    m_text.value(QStringLiteral("contactPerson"))->labelWidget()->setText(QStringLiteral("Ansprechpartner"));
    m_genderChoice->setLabel(QStringLiteral("Anrede"));
    m_text.value(QStringLiteral("addressLine"))->labelWidget()->setText(QStringLiteral("Adresse"));
    m_text.value(QStringLiteral("postalCode"))
        ->helperLabel()
        ->setText(QStringLiteral("Ort wird bei österreichischer PLZ ergänzt."));
    if (m_federalStateChoice)
        m_federalStateChoice->setLabel(QStringLiteral("Bundesland"));
    if (AppTextField *country = m_text.value(QStringLiteral("country")))
        country->labelWidget()->setText(QStringLiteral("Land"));
    m_vatId->textField()->labelWidget()->setText(QStringLiteral("UID-Nummer"));
    m_text.value(QStringLiteral("commercialRegisterNumber"))
        ->labelWidget()
        ->setText(QStringLiteral("Firmenbuchnummer"));
    m_text.value(QStringLiteral("notes"))->labelWidget()->setText(QStringLiteral("Notizen"));
    // The handset body hides this label because the card's title takes its place.
    m_text.value(QStringLiteral("notes"))->labelWidget()->show();

    if (editing) {
        auto *statusRow = new QWidget(scroll->content());
        auto *row = new QHBoxLayout(statusRow);
        row->setContentsMargins(0, 0, 0, 0);
        m_status = statusRow;
        content->addWidget(statusRow);
    }

    // Stammdaten
    QWidget *gender = m_genderChoice;
    QWidget *prefix = m_titlePrefix;
    QWidget *first = m_text.value(QStringLiteral("firstName"));
    QWidget *last = m_text.value(QStringLiteral("lastName"));
    QWidget *suffix = m_titleSuffix;
    auto *names = new AdaptiveRows(
        [gender, prefix, first, last, suffix](int width) -> Rows {
            // Read on each call, so a changed text scale takes effect at the next resize. At 800
            // wide and scale 1 all name fields share one row, while at scale 1.5 the same width
            // gives three rows.
            const double scale = DisplaySettings::instance().textScale();
            // The salutation is as wide as its longest choice ("Keine Anrede hinterlegt").
            if (width >= 760 && scale < 1.5)
                return {{{gender, std::max(190, gender->sizeHint().width())},
                         {prefix, 96},
                         {first, 0},
                         {last, 0},
                         {suffix, 96}}};
            // The title fields get 128 instead of 96 for large text, and the name beside each
            // takes the rest of the row.
            const int title = scale >= 1.5 ? 128 : 96;
            return {{{gender, 0}}, {{prefix, title}, {first, 0}}, {{last, 0}, {suffix, title}}};
        },
        8);
    const bool noCompany = !m_controller.selectedCompanyId().has_value();
    QWidget *master = customerEditorColumn(
        {noCompany ? m_noCompanyBox : nullptr, names, m_text.value(QStringLiteral("businessName")), m_email,
         m_text.value(QStringLiteral("phone")), m_text.value(QStringLiteral("contactPerson"))});
    // Index 1 is right behind the notice, which is the first child when it is shown, so the gap
    // separates it from the names. The cast holds because customerEditorColumn always makes a
    // QVBoxLayout.
    if (noCompany)
        static_cast<QVBoxLayout *>(master->layout())->insertSpacing(1, 12);
    // The callback stores the state in the page and not just in the section, so it survives a
    // rebuild of the body and showCustomerValidationSection can set it too.
    m_masterSection = new MobileEditorSection(QStringLiteral("Stammdaten"), IconKind::person, master, {},
                                              [this](bool expanded) {
                                                  m_masterDataExpanded = expanded;
                                                  refreshSections();
                                              });
    m_masterSection->setObjectName(QStringLiteral("customer-section-master"));
    content->addWidget(m_masterSection);

    // Adresse und Register
    auto *placeRow = new QWidget();
    auto *place = new QHBoxLayout(placeRow);
    place->setContentsMargins(0, 0, 0, 0);
    place->setSpacing(10);
    QWidget *postal = m_text.value(QStringLiteral("postalCode"));
    QWidget *city = m_text.value(QStringLiteral("city"));
    postal->setParent(placeRow);
    city->setParent(placeRow);
    // Postal code and city share the width 1 to 2: in a row of 310, the 10 of spacing leaves about
    // 100 and 200.
    place->addWidget(postal, 1, Qt::AlignTop);
    place->addWidget(city, 2, Qt::AlignTop);
    postal->show();
    city->show();
    // One of the two exists, depending on the mode: the choice while creating, the text field
    // while editing.
    QWidget *country =
        m_countryChoice ? static_cast<QWidget *>(m_countryChoice) : m_text.value(QStringLiteral("country"));
    QWidget *address = customerEditorColumn(
        {m_text.value(QStringLiteral("addressLine")), placeRow, m_federalStateChoice, country, m_vatId,
         m_text.value(QStringLiteral("commercialRegisterNumber")), m_text.value(QStringLiteral("notes"))});
    m_addressSection = new MobileEditorSection(QStringLiteral("Adresse und Register"), IconKind::business,
                                               address, {}, [this](bool expanded) {
                                                   m_addressExpanded = expanded;
                                                   refreshSections();
                                               });
    m_addressSection->setObjectName(QStringLiteral("customer-section-address"));
    content->addWidget(m_addressSection);

    auto *actions = new QWidget(scroll->content());
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    actionRow->addStretch(1);
    if (editing) {
        m_resetButton =
            createButton(QStringLiteral("Zurücksetzen"), ButtonVariant::outlined, IconKind::refresh, actions);
        m_resetButton->setObjectName(QStringLiteral("customer-edit-reset"));
        connect(m_resetButton, &QPushButton::clicked, this, [this] { resetForm(); });
        actionRow->addWidget(m_resetButton);
    }
    m_saveButton =
        createButton(editing ? QStringLiteral("Änderungen speichern") : QStringLiteral("Kunde speichern"),
                     ButtonVariant::filled, IconKind::check, actions);
    m_saveButton->setObjectName(QStringLiteral("customer-edit-save"));
    // Becomes a child of the button, where refreshButtons finds it again with findChild.
    new ButtonBusyState(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    actionRow->addWidget(m_saveButton);
    content->addWidget(actions);
    content->addStretch(1);
    // These belong to the handset body. They are reset so that no pointer to a part of the deleted
    // body is left for the refresh methods.
    m_nameCard = nullptr;
    m_contactCard = nullptr;
    m_addressCard = nullptr;
    m_cancelButton = nullptr;
    return body;
}

// Builds the narrow body: a top bar, then a scroll area with one card per topic. The action bar is
// docked below or put on top of the cards. The cards are always open, so the section pointers are
// cleared and refreshSections has nothing to do.
QWidget *CustomerEditorPage::buildHandset()
{
    const bool editing = isEditing();
    Navigator *navigator = Navigator::of(this);
    // The bottom page of the stack has nothing to go back to, so it gets neither a close nor a
    // cancel button. Without a navigator both are shown.
    const bool closable = !navigator || navigator->pageAt(0) != this;
    auto *body = new QWidget(this);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QPushButton *close = nullptr;
    if (closable) {
        close = createButton(QString(), ButtonVariant::text, IconKind::close);
        close->setObjectName(QStringLiteral("customer-edit-close"));
        close->setToolTip(QStringLiteral("Schließen"));
        close->setAccessibleName(QStringLiteral("Schließen"));
        connect(close, &QPushButton::clicked, this, [this] { requestClose(); });
    }
    m_closeButton = close;
    const QString subtitle =
        editing ? asString(m_customer->value(QStringLiteral("displayName"))).trimmed() : QString();
    outer->addWidget(
        editorTopBar(close, editing ? QStringLiteral("Kunde bearbeiten") : QStringLiteral("Kunde anlegen"),
                     subtitle, body));

    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("customer-edit-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget();
    content->setAutoFillBackground(false);
    auto *cards = new QVBoxLayout(content);
    const int side = viewportClass(this) == AppViewportClass::compact ? 12 : 16;
    cards->setContentsMargins(side, 16, side, 24);
    cards->setSpacing(16);
    scroll->setWidget(content);
    m_scroll = scroll;
    outer->addWidget(scroll, 1);

    m_text.value(QStringLiteral("businessName"))->labelWidget()->setText(QStringLiteral("Firma (optional)"));
    m_email->field()->labelWidget()->setText(QStringLiteral("E-Mail (optional)"));
    m_text.value(QStringLiteral("phone"))->labelWidget()->setText(QStringLiteral("Telefon (optional)"));
    m_text.value(QStringLiteral("contactPerson"))
        ->labelWidget()
        ->setText(QStringLiteral("Ansprechpartner (optional)"));
    m_genderChoice->setLabel(QStringLiteral("Anrede (optional)"));
    m_text.value(QStringLiteral("addressLine"))
        ->labelWidget()
        ->setText(QStringLiteral("Straße und Hausnummer"));
    // The hint is emptied because the address card carries it as a note across the full width
    // instead of below the small postal code field.
    m_text.value(QStringLiteral("postalCode"))->helperLabel()->setText(QString());
    if (m_federalStateChoice)
        m_federalStateChoice->setLabel(QStringLiteral("Bundesland (optional)"));
    if (AppTextField *country = m_text.value(QStringLiteral("country")))
        country->labelWidget()->setText(QStringLiteral("Land (optional)"));
    m_vatId->textField()->labelWidget()->setText(QStringLiteral("UID-Nummer (optional)"));
    m_text.value(QStringLiteral("commercialRegisterNumber"))
        ->labelWidget()
        ->setText(QStringLiteral("Firmenbuchnummer (optional)"));
    // The card's title already says what the field is for. With the label hidden, the accessible
    // name keeps the field identifiable for screen readers.
    m_text.value(QStringLiteral("notes"))->labelWidget()->hide();
    m_text.value(QStringLiteral("notes"))->setAccessibleName(QStringLiteral("Notizen"));

    if (!m_controller.selectedCompanyId()) {
        m_noCompanyBox->setParent(content);
        m_noCompanyBox->show();
        cards->addWidget(m_noCompanyBox);
    }
    if (editing) {
        auto *statusRow = new QWidget(content);
        statusRow->setMinimumHeight(48);
        auto *row = new QHBoxLayout(statusRow);
        row->setContentsMargins(0, 0, 0, 0);
        m_status = statusRow;
        cards->addWidget(statusRow);
    }

    QWidget *prefix = m_titlePrefix;
    QWidget *first = m_text.value(QStringLiteral("firstName"));
    QWidget *last = m_text.value(QStringLiteral("lastName"));
    QWidget *suffix = m_titleSuffix;
    auto *names = new AdaptiveRows(
        [prefix, first, last, suffix](int width) -> Rows {
            const double scale = DisplaySettings::instance().textScale();
            // The width is divided by the text scale, so larger text switches to single rows
            // sooner: 320 at scale 1.3 is about 246 and gets stacked, while 400 is about 307 and
            // gets pairs with a title width of 150. The clamp holds the title between 116 and 160.
            if (width / scale >= 250) {
                const int title = std::clamp(int(116 * scale), 116, 160);
                return {{{prefix, title}, {first, 0}}, {{last, 0}, {suffix, title}}};
            }
            return {{{prefix, 0}}, {{first, 0}}, {{last, 0}}, {{suffix, 0}}};
        },
        12);
    auto *nameCard = new DocumentInfoCard(
        QStringLiteral("Name"), nullptr,
        {customerEditorColumn(
            {m_text.value(QStringLiteral("businessName")), m_genderChoice, names,
             fieldNote(
                 QStringLiteral("Titel sind optional. Beim Tippen erscheinen Vorschläge wie Mag. oder BA."),
                 nullptr)})},
        12, 8, nullptr, content);
    nameCard->setObjectName(QStringLiteral("customer-card-name"));
    m_nameCard = nameCard;
    cards->addWidget(nameCard);

    auto *contactCard =
        new DocumentInfoCard(QStringLiteral("Kontakt"), nullptr,
                             {customerEditorColumn({m_email, m_text.value(QStringLiteral("phone")),
                                                    m_text.value(QStringLiteral("contactPerson"))})},
                             12, 8, nullptr, content);
    contactCard->setObjectName(QStringLiteral("customer-card-contact"));
    m_contactCard = contactCard;
    cards->addWidget(contactCard);

    QWidget *postal = m_text.value(QStringLiteral("postalCode"));
    QWidget *city = m_text.value(QStringLiteral("city"));
    auto *place = new AdaptiveRows(
        [postal, city](int width) -> Rows {
            // The same threshold as for the names, with the postal code between 104 and 150 wide:
            // scale 1.2 gives 124, and scale 1.5 would give 156 and is cut to 150.
            const double scale = DisplaySettings::instance().textScale();
            if (width / scale >= 250)
                return {{{postal, std::clamp(int(104 * scale), 104, 150)}, {city, 0}}};
            return {{{postal, 0}}, {{city, 0}}};
        },
        12);
    QWidget *country =
        m_countryChoice ? static_cast<QWidget *>(m_countryChoice) : m_text.value(QStringLiteral("country"));
    auto *addressCard = new DocumentInfoCard(
        QStringLiteral("Adresse"), nullptr,
        {customerEditorColumn(
            {m_text.value(QStringLiteral("addressLine")), place,
             fieldNote(QStringLiteral("Der Ort wird bei österreichischer PLZ ergänzt."), nullptr),
             m_federalStateChoice, country})},
        12, 8, nullptr, content);
    addressCard->setObjectName(QStringLiteral("customer-card-address"));
    m_addressCard = addressCard;
    cards->addWidget(addressCard);

    auto *taxCard = new DocumentInfoCard(
        QStringLiteral("Steuer und Register"), nullptr,
        {customerEditorColumn({m_vatId, m_text.value(QStringLiteral("commercialRegisterNumber"))})}, 12, 8,
        nullptr, content);
    cards->addWidget(taxCard);

    auto *notesCard = new DocumentInfoCard(QStringLiteral("Notizen (optional)"), nullptr,
                                           {customerEditorColumn({m_text.value(QStringLiteral("notes"))})},
                                           12, 8, nullptr, content);
    cards->addWidget(notesCard);
    cards->addStretch(1);

    m_saveButton = createButton(QStringLiteral("Speichern"), ButtonVariant::filled, IconKind::check);
    m_saveButton->setObjectName(QStringLiteral("customer-edit-save"));
    new ButtonBusyState(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    m_cancelButton = nullptr;
    if (closable) {
        m_cancelButton = createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined);
        m_cancelButton->setObjectName(QStringLiteral("customer-edit-cancel"));
        connect(m_cancelButton, &QPushButton::clicked, this, [this] { requestClose(); });
    }
    // A docked bar lies outside the scroll area and stays in view. Otherwise it goes in at index
    // 0, above everything added so far, and scrolls with the cards.
    const bool docked = CustomerActionBar::docked(this);
    auto *bar = new CustomerActionBar(m_saveButton, m_cancelButton, true, !docked, body);
    if (docked)
        outer->addWidget(bar);
    else
        cards->insertWidget(0, bar);
    m_masterSection = nullptr;
    m_addressSection = nullptr;
    m_resetButton = nullptr;
    if (editing) {
        // Made without a parent or a place in a layout; refreshStatus, which applyLayout calls
        // next, puts it into the status row.
        m_resetButton = createButton(QStringLiteral("Zurücksetzen"), ButtonVariant::text, IconKind::refresh);
        m_resetButton->setObjectName(QStringLiteral("customer-edit-reset"));
        connect(m_resetButton, &QPushButton::clicked, this, [this] { resetForm(); });
    }
    return body;
}

// Empties the status row and fills it with a new badge for the current dirty state. New customers
// have no status row, so the method returns for them.
void CustomerEditorPage::refreshStatus()
{
    if (!m_status || !isEditing())
        return;
    auto *row = static_cast<QHBoxLayout *>(m_status->layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The reset button is only taken out of the row, because it is placed again below with
            // its connection intact. The old badge is deleted later, not at once, so a handler
            // that is still running on it can finish.
            if (widget != m_resetButton) {
                // Gone at once for anyone looking it up by its key.
                widget->setObjectName(QString());
                widget->hide();
                widget->deleteLater();
            }
        }
        delete item;
    }
    auto *badge = new StatusBadge(m_dirty ? QStringLiteral("Ungespeicherte Änderungen")
                                          : QStringLiteral("Aktueller Stand"),
                                  m_dirty ? kDirtyColor : kCleanColor, m_status);
    badge->setObjectName(QStringLiteral("customer-edit-status"));
    badge->setAccessibleDescription(QStringLiteral("live"));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // On the desktop the reset button stays in the row of actions at the end; only the handset has
    // it beside the badge.
    if (m_handset && m_resetButton) {
        m_resetButton->setParent(m_status);
        row->addWidget(m_resetButton, 0, Qt::AlignVCenter);
        m_resetButton->show();
    }
}

void CustomerEditorPage::refreshButtons()
{
    if (m_saveButton) {
        if (auto *busy = m_saveButton->findChild<ButtonBusyState *>()) {
            // canSave is false while saving, so m_saving is added here to keep the button
            // available as it shows its busy state.
            busy->setAvailable(m_saving || canSave());
            busy->setBusy(m_saving);
        }
    }
    // m_dirty is only ever raised while editing, which is also the only mode that has this button.
    if (m_resetButton)
        m_resetButton->setEnabled(m_dirty && !m_saving);
    if (m_cancelButton)
        m_cancelButton->setEnabled(!m_saving);
    // The desktop back button stays enabled during a save, but requestClose ignores the press.
    if (m_closeButton && m_handset)
        m_closeButton->setEnabled(!m_saving);
}

// Passes expansion, summary and completeness to the sections that exist. It is called on each
// change of the form, so the summaries follow the typing.
void CustomerEditorPage::refreshSections()
{
    if (m_masterSection) {
        MobileEditorSection::State state;
        state.expanded = m_masterDataExpanded;
        state.summary = masterDataSectionSummary();
        state.complete = masterDataSectionComplete();
        // An incomplete section shows an error only after a save has failed its checks, so a fresh
        // form does not open with errors. The count is 1 for the whole section, however many
        // fields are missing.
        state.errorCount = m_validationShown && !state.complete ? 1 : 0;
        m_masterSection->setState(state);
    }
    if (m_addressSection) {
        MobileEditorSection::State state;
        state.expanded = m_addressExpanded;
        state.summary = addressSectionSummary();
        state.complete = addressSectionComplete();
        state.errorCount = m_validationShown && !state.complete ? 1 : 0;
        m_addressSection->setState(state);
    }
}

} // namespace torvana
