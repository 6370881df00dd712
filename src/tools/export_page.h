#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppTextField;
class AppValueRow;
class ButtonBusyState;
class Card;
enum class DocumentFileOutcome;
class FlowLayout;
class TextLabel;
enum class ToolsNoteTone;

// "Export": the year's invoices as a ZIP of PDFs and the customers as one vCard file, for
// all companies, the active one or another one; the page shows how many each file holds.
class ExportPage : public QWidget
{
    Q_OBJECT

public:
    explicit ExportPage(AppController &controller, QWidget *parent = nullptr);

    QString scope() const { return m_scope; }
    bool isLoading() const { return m_loading; }
    bool isArchiveBusy() const { return m_archiveBusy; }
    bool isVcardBusy() const { return m_vcardBusy; }

    // The steps a person starts; public so that tests can await them.
    QCoro::Task<void> loadMetrics();
    QCoro::Task<void> refreshData();
    QCoro::Task<void> pickCompany();
    QCoro::Task<void> exportInvoiceYearZip();
    QCoro::Task<void> exportCustomersVcf();
    // Changes the scope as the picker does when it answers with a new value.
    void chooseScope(const QString &scope);

private:
    struct Status
    {
        ToolsNoteTone tone;
        QString title;
        QString message;
    };

    // The note after a download, by what became of its file; none when the file could not
    // be saved, which the save reports itself.
    static std::optional<Status> exportFileStatus(DocumentFileOutcome outcome, const QString &label,
                                                  const QString &fileName, qsizetype size);
    std::optional<qint64> scopeCompanyId() const;
    void setYear(int year);
    void refresh();
    void rebuildYearChips();
    void showStatus(QVBoxLayout *slot, const std::optional<Status> &status, const QString &key);
    QPushButton *exportButton(const QString &label, const QString &key, bool contactsIcon);
    void applyButton(QPushButton *button, ButtonBusyState *busy, bool isBusy, const QString &label);

    AppController &m_controller;
    QString m_scope;
    bool m_archiveBusy = false;
    bool m_vcardBusy = false;
    bool m_loading = true;
    QList<QJsonObject> m_invoices;
    QList<QJsonObject> m_customers;
    std::optional<Status> m_archiveStatus;
    std::optional<Status> m_vcardStatus;
    QString m_error;
    // Counts scope changes and loads: an answer for an older scope or load is dropped.
    int m_scopeGeneration = 0;
    int m_loadGeneration = 0;
    QList<int> m_shownYears;

    Card *m_scopeField = nullptr;
    TextLabel *m_scopeLabel = nullptr;
    QWidget *m_activeTag = nullptr;
    QVBoxLayout *m_scopeErrorSlot = nullptr;
    AppTextField *m_yearField = nullptr;
    QWidget *m_yearChips = nullptr;
    FlowLayout *m_yearChipLayout = nullptr;
    AppValueRow *m_invoiceCountRow = nullptr;
    AppValueRow *m_customerCountRow = nullptr;
    QPushButton *m_archiveButton = nullptr;
    QPushButton *m_vcardButton = nullptr;
    ButtonBusyState *m_archiveButtonBusy = nullptr;
    ButtonBusyState *m_vcardButtonBusy = nullptr;
    QVBoxLayout *m_archiveStatusSlot = nullptr;
    QVBoxLayout *m_vcardStatusSlot = nullptr;
};

} // namespace torvana
