/*
 * Builds the dialog for deleting an account, checks what the user types and runs two exports from
 * within it. askToDeleteAccount opens it in a modal layer and waits; the dialog deletes nothing
 * itself, it only ends as accepted or rejected and carries the typed inputs back. The text field
 * callbacks write into m_inputs, and refresh() turns the current state into enabled controls and
 * error texts. Both export coroutines test isExporting() first, so one cannot start while the
 * other runs. They can outlast the dialog, which is why each holds a guarded pointer to it.
 */
#include "auth/delete_account_dialog.h"

#include "auth/account_api.h"
#include "auth/account_choice_box.h"
#include "auth/account_deletion_rules.h"
#include "auth/account_icons.h"
#include "auth/account_outline_box.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/failure_text.h"
#include "core/json_readers.h"
#include "documents/document_files.h"
#include "kit/app_text_field.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/dialog_surface.h"
#include "kit/feedback.h"
#include "kit/flow_layout.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/dialog_result.h"
#include "platform/modal_layer.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor kDangerFill{0xFF, 0xF7, 0xF7};
const QColor kDangerBorder{0xF3, 0xC2, 0xC2};
const QColor kExportFill{0xFF, 0xFB, 0xEB};
const QColor kExportBorder{0xF9, 0xD5, 0x6E};

// Makes a label of size 14 in the ink colour. The caller can still recolour it, as the export note
// does.
TextLabel *bodyText(const QString &text, QWidget *parent, int weight = 400)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(14, weight);
    label->setTextColor(colors::ink);
    return label;
}

} // namespace

// Lays out a title, a scrolling column and a row of actions. Title and actions sit outside the
// scroll area, so cancel and delete stay in view while the content scrolls. The impact is read
// once for its two counts and is not kept.
DeleteAccountDialog::DeleteAccountDialog(AppController &controller, const QJsonObject &impact,
                                         DeletionInputs inputs, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("delete-account-dialog"));
    setAccessibleName(QStringLiteral("Konto endgültig löschen"));
    setMinimumWidth(360);
    setMaximumWidth(560);
    // The export scope starts at the active company if there is one. The value must be set before
    // the scope box is filled, because the box takes its initial selection from it.
    m_companyValue = controller.selectedCompanyId() ? QStringLiteral("selected") : QStringLiteral("all");
    const DeletionImpact counts = DeletionImpact::read(impact);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 20, 0, 16);
    outer->setSpacing(12);
    auto *title = new TextLabel(QStringLiteral("Konto endgültig löschen"), this);
    title->setTextFont(18, 700);
    title->setTextColor(colors::ink);
    title->setContentsMargins(24, 0, 24, 0);
    outer->addWidget(title);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(12);
    scroll->setWidget(content);
    // The stretch factor gives spare height to the scroll area, not to the title or the actions.
    outer->addWidget(scroll, 1);

    column->addWidget(new InfoBox(IconKind::warning, QStringLiteral("Endgültige Löschung"),
                                  QStringLiteral("Diese Aktion löscht den Account dauerhaft. Gemeinsame "
                                                 "Unternehmen bleiben erhalten."),
                                  nullptr, content));

    auto *impactBox = accountOutlineBox(kDangerFill, kDangerBorder, 12, content);
    auto *impactColumn = new QVBoxLayout(impactBox);
    impactColumn->setContentsMargins(14, 12, 14, 12);
    // The first number replaces %1 and the second %2: with 2 companies and 1 membership the text
    // opens with "2 eigene Unternehmen" and goes on with "1 Mitgliedschaften".
    auto *impactText = bodyText(QStringLiteral("%1 eigene Unternehmen werden gelöscht. %2 Mitgliedschaften "
                                               "werden entfernt.")
                                    .arg(counts.companiesDeleted)
                                    .arg(counts.membershipsRemoved),
                                impactBox);
    impactText->setObjectName(QStringLiteral("delete-account-impact"));
    impactColumn->addWidget(impactText);
    column->addWidget(impactBox);

    // The last chance to take invoices and contacts along.
    auto *exportBox = accountOutlineBox(kExportFill, kExportBorder, 8, content);
    auto *exportColumn = new QVBoxLayout(exportBox);
    exportColumn->setContentsMargins(14, 12, 14, 12);
    exportColumn->setSpacing(8);
    exportColumn->addWidget(bodyText(QStringLiteral("Vorher Daten exportieren?"), exportBox, 700));
    auto *exportNote = bodyText(
        QStringLiteral("Nach der Löschung können diese Daten nicht mehr aus dem Account geladen werden."),
        exportBox);
    exportNote->setTextColor(colors::muted);
    exportColumn->addWidget(exportNote);
    auto *scopeCaption = new TextLabel(QStringLiteral("Unternehmen"), exportBox);
    scopeCaption->setTextFont(13, 600);
    scopeCaption->setTextColor(colors::caption);
    exportColumn->addWidget(scopeCaption);
    m_scope = new AccountChoiceBox(exportBox);
    m_scope->setObjectName(QStringLiteral("delete-account-scope"));
    m_scope->setAccessibleName(QStringLiteral("Unternehmen"));
    m_scope->addItem(QStringLiteral("Alle Unternehmen"), QStringLiteral("all"));
    // This entry exists only while a company is active. Its id can be set while the company's data
    // is absent, and then the generic word stands in for the name.
    if (controller.selectedCompanyId()) {
        const std::optional<QJsonObject> selected = controller.selectedCompany();
        const QString name =
            selected ? asString(selected->value(QStringLiteral("name")), QStringLiteral("Unternehmen"))
                     : QStringLiteral("Unternehmen");
        m_scope->addItem(QStringLiteral("Aktiv: ") + name, QStringLiteral("selected"));
    }
    // Each company's id travels in the item data behind the "company:" prefix, which
    // selectedExportCompanyId() strips again. The active company can therefore appear twice, here
    // and as the "Aktiv: " entry.
    for (const QJsonObject &company : controller.companies()) {
        m_scope->addItem(asString(company.value(QStringLiteral("name")), QStringLiteral("Unternehmen")),
                         QStringLiteral("company:") + asString(company.value(QStringLiteral("id"))));
    }
    // findData gives -1 when no entry carries the value, and qMax turns that into index 0, "Alle
    // Unternehmen". The signal is connected only after this: adding the first item to an empty
    // combo box already selects it, and a handler connected earlier would have replaced "selected"
    // with "all".
    m_scope->setCurrentIndex(qMax(0, m_scope->findData(m_companyValue)));
    connect(m_scope, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box without a selection reports index -1; that, like empty item data, counts as
        // "all", so m_companyValue is never empty.
        const QString value = index >= 0 ? m_scope->itemData(index).toString() : QString();
        m_companyValue = value.isEmpty() ? QStringLiteral("all") : value;
    });
    exportColumn->addWidget(m_scope);

    AppTextFieldOptions yearOptions;
    yearOptions.label = QStringLiteral("Rechnungsjahr");
    yearOptions.keyboardType = FieldKeyboardType::number;
    yearOptions.key = QStringLiteral("delete-account-year");
    m_year = new AppTextField(yearOptions, exportBox);
    // The current year is only a suggestion: the text is parsed when the invoice export starts,
    // not while it is being edited.
    m_year->setText(QString::number(Clock::today().year()));
    exportColumn->addWidget(m_year);

    auto *exportButtons = new QWidget(exportBox);
    auto *flow = new FlowLayout(8, 8, exportButtons);
    flow->setContentsMargins(0, 0, 0, 0);
    m_invoiceExport = createButton(QStringLiteral("Rechnungen exportieren"), ButtonVariant::filled,
                                   IconKind::download, exportButtons);
    m_invoiceExport->setObjectName(QStringLiteral("delete-account-export-invoices"));
    m_customerExport = createButton(QStringLiteral("Kontakte exportieren"), ButtonVariant::outlined,
                                    std::nullopt, exportButtons);
    m_customerExport->setObjectName(QStringLiteral("delete-account-export-contacts"));
    m_customerExport->setIcon(kitIcon(AccountIcon::contacts, colors::primary));
    m_invoiceBusy = new ButtonBusyState(m_invoiceExport);
    m_customerBusy = new ButtonBusyState(m_customerExport);
    flow->addWidget(m_invoiceExport);
    flow->addWidget(m_customerExport);
    connect(m_invoiceExport, &QPushButton::clicked, this, [this] { exportInvoiceYearZip(); });
    connect(m_customerExport, &QPushButton::clicked, this, [this] { exportCustomersVcf(); });
    exportColumn->addWidget(exportButtons);
    column->addWidget(exportBox);

    column->addWidget(
        bodyText(QStringLiteral("Gib zur Sicherheit deine E-Mail-Adresse, dein aktuelles Passwort "
                                "und exakt ACCOUNT LÖSCHEN ein."),
                 content));

    AppTextFieldOptions emailOptions;
    emailOptions.label = QStringLiteral("E-Mail-Adresse");
    emailOptions.keyboardType = FieldKeyboardType::email;
    emailOptions.key = QStringLiteral("delete-account-email");
    // Every edit is stored at once, so inputs() is current however the dialog closes, and
    // refresh() can update an error that is already showing. The password and confirmation
    // callbacks work the same way.
    emailOptions.onChanged = [this](const QString &text) {
        m_inputs.email = text;
        refresh();
    };
    m_email = new AppTextField(emailOptions, content);
    m_email->setText(m_inputs.email);
    AppTextFieldOptions passwordOptions;
    passwordOptions.label = QStringLiteral("Aktuelles Passwort");
    passwordOptions.obscured = true;
    passwordOptions.key = QStringLiteral("delete-account-password");
    passwordOptions.onChanged = [this](const QString &text) {
        m_inputs.password = text;
        refresh();
    };
    m_password = new AppTextField(passwordOptions, content);
    m_password->setText(m_inputs.password);
    AppTextFieldOptions confirmOptions;
    confirmOptions.label = QStringLiteral("Bestätigung");
    confirmOptions.hint = kDeletionConfirmationText;
    confirmOptions.key = QStringLiteral("delete-account-confirmation");
    confirmOptions.onChanged = [this](const QString &text) {
        m_inputs.confirmation = text;
        refresh();
    };
    m_confirmation = new AppTextField(confirmOptions, content);
    m_confirmation->setText(m_inputs.confirmation);
    column->addWidget(m_email);
    column->addWidget(m_password);
    column->addWidget(m_confirmation);
    column->addStretch(1);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(24, 0, 24, 0);
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::text, std::nullopt, this);
    m_cancel->setObjectName(QStringLiteral("delete-account-cancel"));
    m_delete = createButton(QStringLiteral("Endgültig löschen"), ButtonVariant::filled, std::nullopt, this);
    m_delete->setObjectName(QStringLiteral("delete-account-confirm"));
    setButtonFillColor(m_delete, colors::red);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The button goes through submit() and not straight to accept(), so the dialog cannot be
    // confirmed with inputs that fail the check.
    connect(m_delete, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_delete);
    outer->addLayout(actions);
    // No attempt has been made yet, so this sets the enabled states only; prefilled or empty
    // fields do not open with errors.
    refresh();
}

// Translates the scope text into an id. "company:42" loses its 8 leading characters and gives 42,
// while "selected" asks the controller at the time of the call. "all" gives none, and so does an
// id that does not parse as a number.
std::optional<qint64> DeleteAccountDialog::selectedExportCompanyId() const
{
    if (m_companyValue == QLatin1String("selected"))
        return m_controller.selectedCompanyId();
    if (m_companyValue.startsWith(QLatin1String("company:"))) {
        bool ok = false;
        const qint64 id = m_companyValue.mid(8).toLongLong(&ok);
        if (ok)
            return id;
    }
    return std::nullopt;
}

void DeleteAccountDialog::submit()
{
    // Set before refresh(), which shows no errors until a first attempt has been made. From then
    // on each edit checks the fields again.
    m_attempted = true;
    refresh();
    // The same check that refresh() uses for its messages decides here, so the dialog is accepted
    // exactly when no field has a problem. Without a user in the controller, a null JSON value
    // takes the place of the account's address.
    if (!deletionInputProblems(asString(m_controller.user()
                                            ? m_controller.user()->value(QStringLiteral("email"))
                                            : QJsonValue()),
                               m_inputs.email, m_inputs.password, m_inputs.confirmation)
             .any())
        accept();
}

void DeleteAccountDialog::refresh()
{
    // An export locks the scope, both export buttons and the two closing buttons. The text fields
    // stay editable, so callbacks can still arrive here while an export runs.
    const bool exporting = isExporting();
    m_cancel->setEnabled(!exporting);
    m_delete->setEnabled(!exporting);
    m_scope->setEnabled(!exporting);
    m_invoiceExport->setEnabled(!exporting);
    m_customerExport->setEnabled(!exporting);
    if (!m_attempted)
        return;
    const QString accountEmail =
        asString(m_controller.user() ? m_controller.user()->value(QStringLiteral("email")) : QJsonValue());
    const DeletionInputProblems problems =
        deletionInputProblems(accountEmail, m_inputs.email, m_inputs.password, m_inputs.confirmation);
    // A field without a problem gets an empty text, which replaces the message of an earlier
    // check.
    m_email->setErrorText(problems.email.value_or(QString()));
    m_password->setErrorText(problems.password.value_or(QString()));
    m_confirmation->setErrorText(problems.confirmation.value_or(QString()));
}

// Checks the year, takes the lock, fetches the archive and opens it. A bad year or a running
// export ends it before any state changes, so those early returns have nothing to undo.
QCoro::Task<void> DeleteAccountDialog::exportInvoiceYearZip()
{
    QPointer<DeleteAccountDialog> self(this);
    const std::optional<int> year = exportYear(m_year->text());
    if (!year) {
        snack(this, QStringLiteral("Bitte ein gültiges Jahr eingeben."));
        co_return;
    }
    if (isExporting())
        co_return;
    // Read once before the first wait, so the request and the file name below refer to the same
    // company.
    const std::optional<qint64> companyId = selectedExportCompanyId();
    m_exportingInvoices = true;
    m_invoiceBusy->setBusy(true);
    refresh();
    try {
        const QByteArray bytes = co_await exportInvoiceYear(m_controller, *year, companyId);
        // The dialog may have been destroyed during the wait. Nothing of it, not even the parent
        // passed to the next call, may be used before this test.
        if (!self)
            co_return;
        co_await openDocumentBytes(this, bytes, invoiceZipFileName(*year, companyId),
                                   QStringLiteral("Rechnungs-ZIP"));
    } catch (...) {
        if (self)
            snack(this, userFacingFailureText(std::current_exception(), defaultSnackFallback));
    }
    // Success and failure both arrive here, since the handler above does not return. The second
    // wait could also have outlasted the dialog, so the test is repeated before the members are
    // reset.
    if (!self)
        co_return;
    m_invoiceBusy->setBusy(false);
    m_exportingInvoices = false;
    refresh();
}

// Follows the same steps as the invoice export but has no year to check. The flag it sets is its
// own, yet isExporting() covers both, so either export blocks the other.
QCoro::Task<void> DeleteAccountDialog::exportCustomersVcf()
{
    QPointer<DeleteAccountDialog> self(this);
    if (isExporting())
        co_return;
    const std::optional<qint64> companyId = selectedExportCompanyId();
    m_exportingCustomers = true;
    m_customerBusy->setBusy(true);
    refresh();
    try {
        const QByteArray bytes = co_await exportCustomerContacts(m_controller, companyId);
        if (!self)
            co_return;
        co_await openDocumentBytes(this, bytes, customersVcfFileName(companyId),
                                   QStringLiteral("Kunden-VCF"));
    } catch (...) {
        if (self)
            snack(this, userFacingFailureText(std::current_exception(), defaultSnackFallback));
    }
    if (!self)
        co_return;
    m_customerBusy->setBusy(false);
    m_exportingCustomers = false;
    refresh();
}

void DeleteAccountDialog::paintEvent(QPaintEvent *)
{
    paintDialogSurface(this);
}

// The impact and the inputs are taken by value, so the coroutine keeps its own copies while it is
// suspended. The controller is a reference and has to live until the dialog has closed.
QCoro::Task<DeletionDialogAnswer> askToDeleteAccount(QWidget *context, AppController &controller,
                                                     QJsonObject impact, DeletionInputs inputs)
{
    DeletionDialogAnswer answer;
    // Copied before the inputs are moved into the dialog, so a null context returns them unchanged
    // and unconfirmed.
    answer.inputs = inputs;
    if (!context)
        co_return answer;
    auto *dialog = new DeleteAccountDialog(controller, impact, std::move(inputs));
    ModalLayer *layer = ModalLayer::open(context, dialog, ModalLayer::Placement::Center);
    QObject::connect(layer, &ModalLayer::dismissRequested, dialog, &QDialog::reject);
    // The inputs are fetched as the dialog finishes, so nothing has to read from it after the
    // wait. The answer lives in the coroutine's frame, which keeps the captured reference valid
    // across the suspension.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, &answer] { answer.inputs = dialog->inputs(); });
    const std::optional<int> code = co_await showDialog(dialog);
    // An empty result compares unequal to Accepted, so a dialog that ends without a code counts as
    // not confirmed.
    answer.confirmed = code == QDialog::Accepted;
    co_return answer;
}

} // namespace torvana
