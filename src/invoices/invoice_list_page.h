#pragma once

#include "documents/document_list_page.h"
#include "invoices/invoice_list_rules.h"

#include <QJsonObject>
#include <QList>
#include <QMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace torvana {

class InvoiceSelectionBar;

// The company's invoices, ten a page, as the service finds them for the search, status,
// year and sort; with the figures above them, the selection of several invoices and the
// CSV export. When the service cannot be reached it pages, filters and sorts the invoices
// of the last core load instead and keeps the error.
class InvoiceListPage : public DocumentListPage
{
    Q_OBJECT

public:
    InvoiceListPage(AppController &controller, bool embedded, QWidget *parent = nullptr);

    InvoiceListFilters filters() const;
    bool filtersActive() const override { return invoiceFiltersActive(filters()); }
    const std::optional<InvoiceCounts> &statCounts() const { return m_statCounts; }
    const QMap<QString, QString> &amountTexts() const { return m_amountTexts; }
    bool isSelecting() const { return m_selecting; }
    QList<QJsonObject> selection() const;

    QCoro::Task<void> loadStatTotals() { return loadTotals(true); }
    QCoro::Task<void> exportCsv() { return exportCsvFile(); }
    QCoro::Task<void> confirmInvoicePaid(QJsonObject invoice);
    // The selection's PDFs as one file or ZIP, and its invoices in the batch e-mail dialog.
    QCoro::Task<void> downloadSelected();
    QCoro::Task<void> sendSelected();

    void selectStatusFilter(const QString &status);
    void toggleSelecting();
    void toggleInvoice(const QJsonObject &invoice);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    ListPageLoader::Fetch pageFetch(qint64 companyId) const override;
    DocumentListLocalRules localRules() const override;
    QCoro::Task<QList<QJsonObject>> fetchExportRecords(qint64 companyId) override;
    bool totalsKnown() const override { return m_statCounts.has_value(); }
    QCoro::Task<void> fetchTotals(qint64 companyId, QString year, int ticket) override;
    void clearTotals() override;
    QList<ComboOption> statusSelectOptions() const override;
    QList<int> yearOptions() const override;
    QList<ComboOption> sortSelectOptions() const override;
    AppSheetBuilder filterSheetBuilder() const override;
    void forgetCompany() override;
    void buildDesktopHead() override {}
    void refreshDesktopHead() override;
    void buildHandsetHead() override {}
    void refreshHandsetHead() override;
    QWidget *makeDesktopRow(const QJsonObject &invoice) override;
    QWidget *makeHandsetCard(const QJsonObject &invoice) override;
    bool showsDesktopRows() const override { return builtDesktop() && !m_selecting; }
    void addHeadKeyParts(QStringList &parts) const override;
    void addBodyKeyParts(QStringList &parts) const override;
    void addListEnd(QVBoxLayout *list) override;
    void addPageEnd(QVBoxLayout *column) override;
    void afterRefresh() override;
    bool handsetExportShown() const override { return canExportCsv() && !m_selecting; }

private:
    void refreshSelectionBar();
    void placeFloatingBar();
    std::function<void(int, int)> downloadProgressCallback();
    void toggleStatFilter(const QString &filter);
    QCoro::Task<void> openRecurring();
    QCoro::Task<void> openDunning();
    QWidget *makeSelectToggle();
    QWidget *makeSummaryTiles(bool desktop);
    QWidget *makeStatCards();

    std::optional<InvoiceCounts> m_statCounts;
    QMap<QString, QString> m_amountTexts;
    bool m_selecting = false;
    QList<std::pair<qint64, QJsonObject>> m_selection;
    std::optional<std::pair<int, int>> m_downloadProgress;

    QWidget *m_selectionSpacer = nullptr;
    InvoiceSelectionBar *m_selectionBar = nullptr;
    QWidget *m_dockedSlot = nullptr;
};

} // namespace torvana
