#pragma once

#include "documents/document_list_page.h"
#include "offers/offer_list_rules.h"

#include <QJsonObject>
#include <QMap>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QPushButton;

namespace torvana {

class FilterSummaryButton;
class ListFilterChipBar;
class ListResultLine;

// The company's offers, ten a page, as the service finds them for the search, status,
// validity, year and sort; with the validity totals, accept and decline on the desktop
// rows and the CSV export. When the service cannot be reached it pages, filters and
// sorts the offers of the last core load instead. Only the home shell's list follows
// every change of the core data.
class OfferListPage : public DocumentListPage
{
    Q_OBJECT

public:
    OfferListPage(AppController &controller, bool embedded, QWidget *parent = nullptr);

    OfferListFilters filters() const;
    bool filtersActive() const override { return offerFiltersActive(filters()); }
    const std::optional<QMap<QString, int>> &validityTotals() const { return m_validityTotals; }
    // Whether a desktop row offers the decision ("ACCEPT" or "DECLINE").
    static bool canActOnOffer(const QJsonObject &offer, const QString &action);

    QCoro::Task<void> loadValidityTotals(bool force = false) { return loadTotals(force); }
    QCoro::Task<void> exportOffers() { return exportCsvFile(); }
    QCoro::Task<void> updateOfferStatus(QJsonObject offer, QString status);

    void applyValidityFilter(const QString &validity);
    void showAllOffers();

protected:
    ListPageLoader::Fetch pageFetch(qint64 companyId) const override;
    DocumentListLocalRules localRules() const override;
    QCoro::Task<QList<QJsonObject>> fetchExportRecords(qint64 companyId) override;
    bool totalsKnown() const override { return m_validityTotals.has_value(); }
    QCoro::Task<void> fetchTotals(qint64 companyId, QString year, int ticket) override;
    void clearTotals() override { m_validityTotals.reset(); }
    void resetOwnFilters() override { m_validity = QStringLiteral("ALL"); }
    void applyOwnSheetChoice(const QVariantMap &chosen) override;
    QList<ComboOption> statusSelectOptions() const override;
    QList<int> yearOptions() const override;
    QList<ComboOption> sortSelectOptions() const override;
    AppSheetBuilder filterSheetBuilder() const override;
    void buildDesktopHead() override;
    void refreshDesktopHead() override;
    void buildHandsetHead() override;
    void refreshHandsetHead() override;
    QWidget *makeDesktopRow(const QJsonObject &offer) override;
    QWidget *makeHandsetCard(const QJsonObject &offer) override;
    void addHeadKeyParts(QStringList &parts) const override;
    void addListEnd(QVBoxLayout *list) override;
    bool desktopExportEnabled() const override;

private:
    void refreshMetricTiles();

    QString m_validity = QStringLiteral("ALL");
    std::optional<QMap<QString, int>> m_validityTotals;
    // The years of the core offers, read once per core list and year: the head asks for them with
    // every answer, and the core list may hold thousands of offers.
    struct CoreOfferYears
    {
        quint64 listGeneration = 0;
        QString currentYear;
        QList<int> years;
    };
    mutable std::optional<CoreOfferYears> m_coreOfferYears;

    // The head's controls: built with the layout, then given each answer's values.
    QWidget *m_metricRow = nullptr;
    bool m_metricsLarge = false;
    QPushButton *m_handsetCreate = nullptr;
    QComboBox *m_validitySelect = nullptr;
    ListFilterChipBar *m_chipBar = nullptr;
    FilterSummaryButton *m_filterSummary = nullptr;
    ListResultLine *m_resultLine = nullptr;
};

} // namespace torvana
