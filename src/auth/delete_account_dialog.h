#pragma once

#include <QDialog>
#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QPushButton;

namespace torvana {

class AppController;
class AppTextField;
class ButtonBusyState;
class TextLabel;

// What the deletion dialog asks for; the page keeps it between openings.
struct DeletionInputs
{
    QString email;
    QString password;
    QString confirmation;
};

// The last step before the account is deleted: its impact, a final export of invoices
// and customers, and the e-mail, current password and confirmation text.
class DeleteAccountDialog : public QDialog
{
    Q_OBJECT

public:
    DeleteAccountDialog(AppController &controller, const QJsonObject &impact, DeletionInputs inputs,
                        QWidget *parent = nullptr);

    DeletionInputs inputs() const { return m_inputs; }
    // The export scope: "all", "selected" or "company:" and an id.
    QString companyValue() const { return m_companyValue; }
    // The company the scope names, none for all companies.
    std::optional<qint64> selectedExportCompanyId() const;
    bool isExporting() const { return m_exportingInvoices || m_exportingCustomers; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> exportInvoiceYearZip();
    QCoro::Task<void> exportCustomersVcf();
    void submit();
    void refresh();

    AppController &m_controller;
    DeletionInputs m_inputs;
    QString m_companyValue;
    bool m_attempted = false;
    bool m_exportingInvoices = false;
    bool m_exportingCustomers = false;

    QComboBox *m_scope;
    AppTextField *m_year;
    AppTextField *m_email;
    AppTextField *m_password;
    AppTextField *m_confirmation;
    QPushButton *m_invoiceExport;
    QPushButton *m_customerExport;
    ButtonBusyState *m_invoiceBusy;
    ButtonBusyState *m_customerBusy;
    QPushButton *m_cancel;
    QPushButton *m_delete;
};

// Shows the dialog; the inputs as they stand when it closes, and whether the user asked
// to delete (dismissing it counts as no).
struct DeletionDialogAnswer
{
    bool confirmed = false;
    DeletionInputs inputs;
};
QCoro::Task<DeletionDialogAnswer> askToDeleteAccount(QWidget *context, AppController &controller,
                                                     QJsonObject impact, DeletionInputs inputs);

} // namespace torvana
