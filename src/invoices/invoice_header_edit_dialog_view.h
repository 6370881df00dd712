#pragma once

#include "invoices/invoice_header_edit_dialog.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>

#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppSegmented;
class AppTextField;
class AustrianDateField;
class LabeledChoiceField;
class DateOffsetQuickSelect;
class RichNotesController;
class RichNotesField;
class ViewportTracker;

// The dialog that edits the header of a saved invoice: number, currency, dates, the
// recipient and the closing notes. It edits copies of the stored values, knows by itself
// whether anything changed, and saves the whole invoice with one PUT carrying the stored
// version, amounts and lines. Reloading and messages stay with the page that opened it.
class InvoiceHeaderEditDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Layout { desktop, narrowDialog, fullScreen };

    InvoiceHeaderEditDialog(AppController &controller, QJsonObject invoice, QWidget *parent = nullptr);

    // The current values in the form the request takes them (dates as "yyyy-MM-dd").
    QJsonObject header() const;
    bool isDirty() const;
    bool isSaving() const { return m_saving; }
    std::optional<QString> errorText() const { return m_error; }
    Layout currentLayout() const { return m_layout; }
    // What the dialog closed with; nothing while open or when closed without saving.
    std::optional<InvoiceHeaderEditOutcome> outcome() const { return *m_outcome; }
    // The dialog's end also reaches the holder, which outlives the dialog.
    std::shared_ptr<std::optional<InvoiceHeaderEditOutcome>> outcomeHolder() const { return m_outcome; }

    // "Speichern": validates, then saves when something changed.
    void save();
    // Leaving by the close button, "Abbrechen", Escape: asks first when values changed.
    void reject() override;

    AppTextField *numberField() const { return m_number; }
    LabeledChoiceField *currencyField() const { return m_currency; }
    AustrianDateField *invoiceDateField() const { return m_invoiceDate; }
    AustrianDateField *dueDateField() const { return m_dueDate; }
    DateOffsetQuickSelect *paymentTermPicks() const { return m_paymentTerm; }
    LabeledChoiceField *genderDropDown() const { return m_genderChoice; }
    AppSegmented *genderSegments() const { return m_genderSegments; }
    AppTextField *nameField() const { return m_name; }
    AppTextField *emailField() const { return m_email; }
    AppTextField *addressField() const { return m_address; }
    AppTextField *postalCodeField() const { return m_postalCode; }
    AppTextField *cityField() const { return m_city; }
    AppTextField *countryField() const { return m_country; }
    AppTextField *uidField() const { return m_uid; }
    AppTextField *registerField() const { return m_register; }
    RichNotesField *notesField() const { return m_notes; }
    QScrollArea *scrollArea() const { return m_scroll; }

    static constexpr int desktopMaxWidth = 760;
    static constexpr int narrowMaxWidth = 640;
    static constexpr int dialogHeight = 860;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fill();
    QCoro::Task<void> runSave();
    QCoro::Task<void> runClose();
    void finish(std::optional<InvoiceHeaderEditOutcome> outcome);
    bool validateForm();
    void onInvoiceDateChanged(const QString &text);
    void setGender(const QString &gender);

    Layout layoutForWindow() const;
    bool segmentedGender() const;
    void rebuild();
    void buildDesktop(QVBoxLayout *column);
    void buildNarrow(QVBoxLayout *column);
    QWidget *buildDesktopForm();
    QWidget *buildNarrowForm();
    QWidget *buildContactFields(QWidget *parent);
    QWidget *buildErrorNotice();
    QPushButton *buildSaveButton();
    QPushButton *buildCancelButton();
    QScrollArea *buildScroll(QWidget *body, const QMargins &margins);
    QList<QWidget *> keptWidgets() const;

    AppController &m_controller;
    QJsonObject m_invoice;

    AppTextField *m_number;
    LabeledChoiceField *m_currency;
    AustrianDateField *m_invoiceDate;
    AustrianDateField *m_dueDate;
    QWidget *m_dueColumn;
    DateOffsetQuickSelect *m_paymentTerm;
    LabeledChoiceField *m_genderChoice;
    QWidget *m_genderBox;
    AppSegmented *m_genderSegments;
    AppTextField *m_name;
    AppTextField *m_email;
    AppTextField *m_address;
    AppTextField *m_postalCode;
    AppTextField *m_city;
    AppTextField *m_country;
    AppTextField *m_uid;
    AppTextField *m_register;
    RichNotesController *m_notesController;
    RichNotesField *m_notes;

    QString m_currencyValue;
    std::optional<QString> m_gender;
    QString m_lastValidInvoiceDate;
    QJsonObject m_initial;
    bool m_submitted = false;
    bool m_saving = false;
    bool m_asking = false;
    bool m_closed = false;
    std::optional<QString> m_error;
    std::shared_ptr<std::optional<InvoiceHeaderEditOutcome>> m_outcome =
        std::make_shared<std::optional<InvoiceHeaderEditOutcome>>();

    Layout m_layout = Layout::desktop;
    bool m_segmented = false;
    ViewportTracker *m_viewport;
    QVBoxLayout *m_outer;
    QWidget *m_root = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace torvana
