#include "offers/offer_list_page.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/csv_export.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/list_page_loading.h"
#include "documents/document_contract.h"
#include "documents/document_files.h"
#include "documents/offer_status_rules.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_combo_box.h"
#include "kit/area_glyphs.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/csv_export_button.h"
#include "kit/data_list_error.h"
#include "kit/data_list_skeleton.h"
#include "kit/document_conflict_banner.h"
#include "kit/document_list_card.h"
#include "kit/empty_state.h"
#include "kit/entity_card.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/filter_summary_button.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/list_filter_chip_bar.h"
#include "kit/list_filter_sheet.h"
#include "kit/list_group_header.h"
#include "kit/list_page_parts.h"
#include "kit/list_pagination_footer.h"
#include "kit/list_result_line.h"
#include "kit/mobile_list_pager.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/status_badge.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "offers/offer_api.h"
#include "offers/offer_decision_dialog.h"
#include "offers/offer_list_csv.h"
#include "offers/offer_validity_guard.h"

#include <QAction>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kOfferPageSize = 10;
const QString kOfferListAll = QStringLiteral("ALL");
const QString kOfferListDefaultSort = QStringLiteral("offerDate,desc");

QString offerRowAmount(const QJsonObject &offer)
{
    const QString currency = asString(offer.value(QStringLiteral("currency")));
    return formatMoney(offer.value(QStringLiteral("grossAmount")),
                       currency.isEmpty() ? QStringLiteral("EUR") : currency);
}

QString offerRowCustomer(const QJsonObject &offer)
{
    const QString name = asString(offer.value(QStringLiteral("customerName")));
    return name.isEmpty() ? QStringLiteral("Kunde") : name;
}

QLabel *offerFieldCaption(const QString &text)
{
    auto *label = new TextLabel(text);
    label->setTextFont(12, 600);
    label->setTextColor(colors::caption);
    return label;
}

void emptyOfferSearchField(QLineEdit *field)
{
    if (!field)
        return;
    {
        const QSignalBlocker block(field);
        field->clear();
    }
    if (auto *clear = field->findChild<QAction *>(QStringLiteral("offer-search-clear")))
        clear->setVisible(false);
}

// The icon of a validity tile in a light tint of its colour.
class OfferMetricBadge : public QWidget
{
public:
    OfferMetricBadge(const QColor &color, Icon icon, int size, QWidget *parent)
        : QWidget(parent), m_color(color), m_icon(icon)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_color, 28));
        painter.drawEllipse(rect());
        const qreal inset = width() * 0.22;
        paintIcon(painter, m_icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_color);
    }

private:
    QColor m_color;
    Icon m_icon;
};

// One validity tile above the desktop list: label, total and caption; a tap filters.
struct OfferMetricData
{
    QString key;
    QString label;
    QString value;
    QString caption;
    Icon icon = IconKind::document;
    QColor color;
    bool selected = false;
    std::function<void()> onTap;
};

// What changes on a tile while the page is open: its total, caption and selection.
void applyOfferMetricValues(Card *tile, const OfferMetricData &data)
{
    tile->setBorder(data.selected ? data.color : colors::line, data.selected ? 1.4 : 1.0);
    tile->setAccessibleName(data.label + QStringLiteral(": ") + data.value);
    tile->setAccessibleDescription(data.selected ? QStringLiteral("Schaltfläche, ausgewählt")
                                                 : QStringLiteral("Schaltfläche"));
    if (auto *value = tile->findChild<TextLabel *>(QStringLiteral("offer-metric-value")))
        value->setText(data.value);
    if (auto *caption = tile->findChild<TextLabel *>(QStringLiteral("offer-metric-caption")))
        caption->setText(data.caption);
}

Card *offerMetricTile(const OfferMetricData &data, bool large)
{
    auto *tile = new Card;
    tile->setObjectName(QStringLiteral("offer-metric-") + data.key);
    tile->setRadius(16);
    tile->setOnTap(data.onTap);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(large ? 14 : 10, large ? 14 : 10, large ? 14 : 10, large ? 14 : 10);
    row->setSpacing(large ? 10 : 6);
    row->addWidget(new OfferMetricBadge(data.color, data.icon, large ? 44 : 26, tile), 0, Qt::AlignVCenter);
    auto *name = new TextLabel(data.label, tile);
    name->setTextColor(QColor(0x5D, 0x69, 0x85));
    name->setMaxLines(1);
    auto *value = new TextLabel(data.value, tile);
    value->setObjectName(QStringLiteral("offer-metric-value"));
    value->setTextColor(QColor(0x08, 0x13, 0x31));
    if (large) {
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        name->setTextFont(14, 700);
        value->setTextFont(22, 700);
        auto *caption = new TextLabel(data.caption, tile);
        caption->setObjectName(QStringLiteral("offer-metric-caption"));
        caption->setTextFont(12, 600);
        caption->setTextColor(QColor(0x5D, 0x69, 0x85));
        caption->setMaxLines(1);
        texts->addWidget(name);
        texts->addWidget(value);
        texts->addWidget(caption);
        row->addLayout(texts, 1);
    } else {
        name->setTextFont(12, 700);
        value->setTextFont(18, 700);
        row->addWidget(value);
        row->addWidget(name, 1);
    }
    applyOfferMetricValues(tile, data);
    return tile;
}

// A badge keeps its text on one line however narrow the column around it gets.
void fitOfferBadge(StatusBadge *badge)
{
    // The badge takes its desktop font and padding only once it is shown: measure for those,
    // from the font it is made with, so that a badge already shown measures the same.
    QFont font = kitFont(11, 700);
    font.setPixelSize(std::max(font.pixelSize(), 1) * 12 / 11 + 1);
    font.setWeight(QFont::Bold);
    badge->setMinimumWidth(QFontMetrics(font).horizontalAdvance(badge->label()) + 24);
}

QWidget *offerBouncedRow(const QString &warning)
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new IconView(IconKind::mail, 16, colors::destructiveRed, footer));
    auto *text = new TextLabel(warning, footer);
    text->setTextFont(13, 700);
    text->setTextColor(colors::destructiveRed);
    text->setWrapping(true);
    row->addWidget(text, 1);
    return footer;
}

} // namespace

OfferListPage::OfferListPage(AppController &controller, bool embedded, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_embedded(embedded)
{
    setObjectName(QStringLiteral("offer-list-page"));
    m_filters.year = currentYearFilter();
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(350);
    connect(m_searchTimer, &QTimer::timeout, this, [this] { loadPage(0); });

    m_observedCompanyId = controller.selectedCompanyId();
    m_observedCoreItems = controller.offers().constData();
    m_observedRevision = controller.revision();
    m_observedLoadingCore = controller.loading();
    m_pageResult = localOfferFallbackPage(controller.offers(), m_filters, 0);

    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("offer-list-content"));
    m_frame = listPageFrame(m_content, embedded, QStringLiteral("Angebote"));
    m_outer->addWidget(m_frame);
    m_viewport = new ViewportTracker(this, [this] {
        if (m_viewport->isDesktop() != m_builtDesktop)
            buildLayout();
        refresh();
    });
    buildLayout();
    refresh();

    connect(&controller, &AppController::changed, this, [this] { onControllerChanged(); });
    // After the first frame; a running core load triggers the first load when it ends.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (!self || self->m_controller.loading())
            return;
        self->loadValidityTotals();
        self->loadPage();
    });
}

OfferListPage::~OfferListPage()
{
    m_searchTimer->stop();
    m_pageLoader.dropAll();
    m_totalsRequests.dropAll();
}

bool OfferListPage::canActOnOffer(const QJsonObject &offer, const QString &action)
{
    const bool expired = isOfferExpired(offer);
    return !expired && documentAllows(offer, action, canDecideOffer(offer) && !expired);
}

bool OfferListPage::initialLoading() const
{
    return m_pageResult.items.isEmpty() && (m_loading || m_controller.loading());
}

bool OfferListPage::canExport() const
{
    return m_controller.selectedCompanyId().has_value() && m_pageResult.totalItems > 0;
}

QString OfferListPage::pageErrorMessage() const
{
    return listPageErrorMessage(m_loadError);
}

QList<int> OfferListPage::yearOptions() const
{
    return offerYearOptions(m_controller.offers() + m_pageResult.items);
}

// --- Loading ---

QCoro::Task<void> OfferListPage::loadPage(std::optional<int> requested)
{
    QPointer self(this);
    const int loadTicket = m_listLoads.start();
    const int pageIndex = requested.value_or(m_page);
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (!companyId) {
        m_pageLoader.dropAll();
        m_page = 0;
        m_pageResult = PageResult::initial();
        m_loadError = nullptr;
        m_loading = false;
        refresh();
        co_return;
    }
    m_loading = true;
    m_loadError = nullptr;
    refresh();
    const OfferListFilters filters = m_filters;
    AppController &controller = m_controller;
    const qint64 company = *companyId;
    const ListPageLoader::Fetch fetch = [&controller, filters, company](int page) {
        return fetchOfferListPage(controller, offerPageQuery(company, filters, page));
    };
    const std::function<bool()> sameCompany = [&controller, companyId] {
        return controller.selectedCompanyId() == companyId;
    };
    const ListPageOutcome outcome = co_await m_pageLoader.load(this, pageIndex, fetch, sameCompany);
    if (!self || outcome.kind == ListPageOutcome::Kind::dropped)
        co_return;
    if (outcome.kind == ListPageOutcome::Kind::failed) {
        if (!m_controller.offers().isEmpty()) {
            // Filtered across turns: the core offers may be many. A newer load drops this one.
            const std::function<bool()> stillWanted = [self, loadTicket] {
                return self && self->m_listLoads.isNewest(loadTicket);
            };
            QCoro::Task<std::optional<QList<QJsonObject>>> filtering =
                localOfferCandidatesInSlices(m_controller.offers(), m_filters, stillWanted);
            const std::optional<QList<QJsonObject>> found = co_await std::move(filtering);
            if (!self || !found || !m_listLoads.isNewest(loadTicket))
                co_return;
            m_pageResult = PageResult::fromItems(*found, outcome.requestedPage);
            m_page = m_pageResult.page;
        }
        m_loadError = outcome.failure;
        m_loading = false;
        refresh();
        co_return;
    }
    m_page = outcome.result.page;
    m_pageResult = outcome.result;
    m_loading = false;
    refresh();
}

QCoro::Task<void> OfferListPage::loadValidityTotals(bool force)
{
    QPointer self(this);
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    const QString year = m_filters.year;
    const QString key = QString::number(companyId.value_or(-1)) + QLatin1Char('|') + year;
    if (!force && key == m_totalsKey && m_validityTotals)
        co_return;
    m_totalsKey = key;
    const int ticket = m_totalsRequests.start();
    if (!companyId) {
        m_validityTotals.reset();
        refresh();
        co_return;
    }
    const QStringList keys{kOfferListAll, QStringLiteral("ACTIVE"), QStringLiteral("EXPIRING")};
    std::vector<QCoro::Task<QJsonValue>> requests;
    for (const QString &validity : keys)
        requests.push_back(fetchOfferListPage(m_controller, offerTotalsQuery(*companyId, validity, year)));
    QMap<QString, int> totals;
    bool anyFailed = false;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        try {
            const QJsonValue value = co_await std::move(requests[i]);
            totals.insert(keys.at(qsizetype(i)), PageResult::fromResponse(value, 0, 1).totalItems);
        } catch (...) {
            anyFailed = true;
        }
        if (!self)
            co_return;
    }
    if (!m_totalsRequests.isNewest(ticket))
        co_return;
    if (anyFailed) {
        m_validityTotals = localOfferValidityTotals(m_controller.offers(), year);
        m_totalsKey.clear();
    } else {
        m_validityTotals = totals;
    }
    refresh();
}

QCoro::Task<void> OfferListPage::refreshList()
{
    QCoro::Task<void> totals = loadValidityTotals(true);
    QCoro::Task<void> list = loadPage(m_page);
    co_await std::move(totals);
    co_await std::move(list);
}

void OfferListPage::onControllerChanged()
{
    const bool coreLoadEnded = m_observedLoadingCore && !m_controller.loading();
    const void *items = m_controller.offers().constData();
    const int revision = m_controller.revision();
    const bool itemsChanged = items != m_observedCoreItems || revision != m_observedRevision;
    const bool companyChanged = m_controller.selectedCompanyId() != m_observedCompanyId;
    const bool loadingChanged = m_controller.loading() != m_observedLoadingCore;
    m_observedCoreItems = items;
    m_observedRevision = revision;
    m_observedLoadingCore = m_controller.loading();
    if (!companyChanged && !itemsChanged && !coreLoadEnded) {
        if (loadingChanged)
            refresh();
        return;
    }
    if (companyChanged) {
        m_observedCompanyId = m_controller.selectedCompanyId();
        m_page = 0;
        m_pageResult = localOfferFallbackPage(m_controller.offers(), m_filters, 0);
        // The old company's answer must not land on the new one's list.
        m_pageLoader.dropAll();
        m_listLoads.dropAll();
        m_validityTotals.reset();
    }
    // A running core load reloads the list when it ends.
    if (m_controller.loading()) {
        refresh();
        return;
    }
    loadValidityTotals(true);
    loadPage(m_page);
}

// --- Filters ---

void OfferListPage::queueSearch(const QString &text)
{
    m_filters.search = text;
    m_searchTimer->start();
    m_page = 0;
    refresh();
}

void OfferListPage::clearSearch()
{
    m_filters.search.clear();
    emptyOfferSearchField(m_search);
    m_searchTimer->stop();
    m_page = 0;
    loadPage(0);
}

void OfferListPage::applyStatus(const QString &status)
{
    if (status.isEmpty())
        return;
    m_filters.status = status;
    m_page = 0;
    loadPage(0);
}

void OfferListPage::applyValidityFilter(const QString &validity)
{
    if (validity.isEmpty() || validity == m_filters.validity)
        return;
    m_filters.validity = validity;
    m_page = 0;
    loadPage(0);
}

void OfferListPage::showAllOffers()
{
    if (m_filters.status == kOfferListAll && m_filters.validity == kOfferListAll)
        return;
    m_filters.status = kOfferListAll;
    m_filters.validity = kOfferListAll;
    m_page = 0;
    loadPage(0);
}

void OfferListPage::applyYear(const QString &year)
{
    if (year.isEmpty())
        return;
    m_filters.year = year;
    m_page = 0;
    loadValidityTotals();
    loadPage(0);
}

void OfferListPage::applySort(const QString &sort)
{
    if (sort.isEmpty())
        return;
    m_filters.sort = sort;
    m_page = 0;
    loadPage(0);
}

void OfferListPage::resetFilters()
{
    m_filters.search.clear();
    emptyOfferSearchField(m_search);
    m_searchTimer->stop();
    m_filters.status = kOfferListAll;
    m_filters.validity = kOfferListAll;
    m_filters.year = currentYearFilter();
    m_filters.sort = kOfferListDefaultSort;
    m_page = 0;
    loadValidityTotals();
    loadPage(0);
}

QCoro::Task<void> OfferListPage::showFilterSheet()
{
    QPointer self(this);
    ListFilterSheetContents contents;
    contents.keyPrefix = QStringLiteral("offer");
    contents.years = yearOptions();
    contents.bodyMargins = QMargins(0, 4, 0, 16);
    contents.sortTitleWidth = 92;
    contents.sections = {{QStringLiteral("status"),
                          QStringLiteral("Status"),
                          {{kOfferListAll, QStringLiteral("Alle")},
                           {QStringLiteral("DRAFT"), QStringLiteral("Entwurf")},
                           {QStringLiteral("SENT"), QStringLiteral("Versendet")},
                           {QStringLiteral("ACCEPTED"), QStringLiteral("Angenommen")},
                           {QStringLiteral("DECLINED"), QStringLiteral("Abgelehnt")},
                           {QStringLiteral("EXPIRED"), QStringLiteral("Abgelaufen")},
                           {QStringLiteral("CANCELLED"), QStringLiteral("Storniert")}}},
                         {QStringLiteral("validity"),
                          QStringLiteral("Frist"),
                          {{kOfferListAll, QStringLiteral("Alle Fristen")},
                           {QStringLiteral("ACTIVE"), QStringLiteral("Offen")},
                           {QStringLiteral("EXPIRING"), QStringLiteral("Läuft bald ab")},
                           {QStringLiteral("EXPIRED"), QStringLiteral("Abgelaufen")},
                           {QStringLiteral("ACCEPTED"), QStringLiteral("Angenommen")}}}};
    const auto sortChip = [](const QString &sort, const QString &shortLabel) {
        return ListFilterSortChip{sort, shortLabel, offerSortLabel(sort)};
    };
    contents.sortGroups = {
        {QStringLiteral("Datum"),
         {sortChip(QStringLiteral("offerDate,desc"), QStringLiteral("Neueste")),
          sortChip(QStringLiteral("offerDate,asc"), QStringLiteral("Älteste"))}},
        {QStringLiteral("Gültigkeit"),
         {sortChip(QStringLiteral("validUntil,asc"), QStringLiteral("Endet zuerst"))}},
        {QStringLiteral("Nummer"),
         {sortChip(QStringLiteral("offerNumber,desc"), QStringLiteral("Absteigend")),
          sortChip(QStringLiteral("offerNumber,asc"), QStringLiteral("Aufsteigend"))}},
        {QStringLiteral("Betrag"),
         {sortChip(QStringLiteral("grossAmount,desc"), QStringLiteral("Höchster")),
          sortChip(QStringLiteral("grossAmount,asc"), QStringLiteral("Niedrigster"))}},
        {QStringLiteral("Kunde"),
         {sortChip(QStringLiteral("customerName,asc"), QStringLiteral("A–Z")),
          sortChip(QStringLiteral("customerName,desc"), QStringLiteral("Z–A"))}},
    };
    contents.defaults = {{QStringLiteral("status"), kOfferListAll},
                         {QStringLiteral("validity"), kOfferListAll},
                         {QStringLiteral("year"), currentYearFilter()},
                         {QStringLiteral("sort"), kOfferListDefaultSort}};
    const QMap<QString, QString> initial{{QStringLiteral("status"), m_filters.status},
                                         {QStringLiteral("validity"), m_filters.validity},
                                         {QStringLiteral("year"), m_filters.year},
                                         {QStringLiteral("sort"), m_filters.sort}};
    AppSheetBuilder builder = [contents, initial](AppBottomSheet *sheet) -> QWidget * {
        return new ListFilterSheet(sheet, contents, initial);
    };
    const std::optional<QVariantMap> chosen = co_await showAppBottomSheet<QVariantMap>(this, builder);
    if (!self || !chosen)
        co_return;
    const QString year = chosen->value(QStringLiteral("year")).toString();
    const bool yearChanged = year != m_filters.year;
    m_filters.status = chosen->value(QStringLiteral("status")).toString();
    m_filters.validity = chosen->value(QStringLiteral("validity")).toString();
    m_filters.year = year;
    m_filters.sort = chosen->value(QStringLiteral("sort")).toString();
    m_page = 0;
    if (yearChanged)
        loadValidityTotals();
    loadPage(0);
}

// --- Actions ---

void OfferListPage::openOffer(const QJsonObject &offer)
{
    push(this, createOfferDetailPage(m_controller, asInt(offer.value(QStringLiteral("id")))));
}

QCoro::Task<void> OfferListPage::createOffer()
{
    QPointer self(this);
    co_await push(this, createOfferEditorPage(m_controller));
    if (!self)
        co_return;
    try {
        co_await m_controller.loadCoreData();
    } catch (...) {
        // The core load reports its own failure; the list still reloads.
    }
    if (!self)
        co_return;
    loadValidityTotals(true);
    loadPage(0);
}

QCoro::Task<void> OfferListPage::updateOfferStatus(QJsonObject offer, QString status)
{
    QPointer self(this);
    if (const std::optional<QString> guard = offerValidityErrorForStatusChange(offer, status)) {
        snack(this, *guard, FeedbackSeverity::info);
        co_return;
    }
    const bool accept = status == QLatin1String("ACCEPTED");
    const std::optional<bool> confirmed = co_await confirmOfferDecisionDialog(this, accept, offer);
    if (!self || !confirmed.value_or(false))
        co_return;
    std::exception_ptr failure;
    try {
        co_await torvana::updateOfferStatus(m_controller, offer, status);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        bool conflict = false;
        QString message;
        try {
            std::rethrow_exception(failure);
        } catch (const ApiError &error) {
            conflict = error.statusCode == 409;
            message = error.message;
        } catch (const std::exception &error) {
            message = QString::fromUtf8(error.what());
        } catch (...) {
        }
        if (conflict) {
            const bool reload = co_await showDocumentConflictDialog(this, QStringLiteral("Angebot"));
            if (!self || !reload)
                co_return;
            try {
                co_await m_controller.loadCoreData();
            } catch (...) {
            }
            if (self)
                co_await loadPage(m_page);
            co_return;
        }
        // The service says why it refused; a technical text or a page becomes the fallback.
        snack(this, userFacingErrorMessage(message, defaultSnackFallback), FeedbackSeverity::info);
        co_return;
    }
    // The decision is recorded: the reloads after it only refresh what is shown.
    const QString done = accept ? QStringLiteral("Angebot wurde als angenommen markiert.")
                                : QStringLiteral("Angebot wurde als abgelehnt markiert.");
    try {
        co_await m_controller.loadCoreData();
    } catch (...) {
    }
    if (!self)
        co_return;
    loadValidityTotals(true);
    co_await loadPage(m_page);
    if (self)
        snack(this, done, FeedbackSeverity::success);
}

QCoro::Task<void> OfferListPage::exportOffers()
{
    QPointer self(this);
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (m_exporting || !companyId)
        co_return;
    const QString year = m_filters.year;
    const QueryMap query = offerExportQuery(*companyId, m_filters);
    m_exporting = true;
    refresh();
    std::exception_ptr failure;
    QList<QJsonObject> offers;
    try {
        offers = co_await fetchAllListedOffers(m_controller, query);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        snack(this, failure, QStringLiteral("Angebote konnten nicht exportiert werden."));
    } else if (offers.isEmpty()) {
        snack(this, QStringLiteral("Keine Angebote zum Exportieren."), FeedbackSeverity::info);
    } else {
        const QByteArray bytes = csvBytes(offersCsv(offers));
        const bool written =
            co_await openDocumentBytes(this, bytes, offerCsvFileName(year), QStringLiteral("CSV-Export"));
        if (!self)
            co_return;
        if (written)
            snack(this, offerCsvExportedMessage(int(offers.size())), FeedbackSeverity::success);
    }
    m_exporting = false;
    refresh();
}

// --- Layout ---

QLineEdit *OfferListPage::makeSearchField(bool isDesktop)
{
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("offer-search"));
    field->setPlaceholderText(
        isDesktop ? QStringLiteral("Nummer, Kunde, Firma, E-Mail, Status, Betrag oder Versand")
                  : QStringLiteral("Kunde, Nummer oder Betrag"));
    field->setAccessibleName(isDesktop ? QStringLiteral("Suche") : QStringLiteral("Angebote durchsuchen"));
    field->setMinimumHeight(44);
    field->setText(m_filters.search);
    field->addAction(kitIcon(IconKind::search, colors::muted), QLineEdit::LeadingPosition);
    QAction *clear = field->addAction(kitIcon(IconKind::close, colors::muted), QLineEdit::TrailingPosition);
    clear->setToolTip(QStringLiteral("Suche löschen"));
    clear->setObjectName(QStringLiteral("offer-search-clear"));
    clear->setVisible(!m_filters.search.trimmed().isEmpty());
    connect(clear, &QAction::triggered, this, [this] { clearSearch(); });
    connect(field, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
        clear->setVisible(!text.trimmed().isEmpty());
        queueSearch(text);
    });
    if (!isDesktop)
        field->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
    return field;
}

QWidget *OfferListPage::makeCreateButton()
{
    QPushButton *button =
        createButton(QStringLiteral("Angebot erstellen"), ButtonVariant::filled, IconKind::add);
    button->setObjectName(QStringLiteral("offer-create"));
    button->setMinimumHeight(44);
    button->setEnabled(m_controller.selectedCompanyId().has_value());
    connect(button, &QPushButton::clicked, this, [this] { createOffer(); });
    return button;
}

void OfferListPage::refreshMetricTiles()
{
    const int width = m_scroll ? m_scroll->viewport()->width() - 48 : this->width();
    const bool large = width >= 720;
    const QString yearCaption = m_filters.year == kOfferListAll ? QStringLiteral("Alle Jahre")
                                                                : QStringLiteral("Im Jahr ") + m_filters.year;
    const auto valueOf = [this](const QString &key) {
        return m_validityTotals && m_validityTotals->contains(key)
                   ? QString::number(m_validityTotals->value(key))
                   : QStringLiteral("–");
    };
    const bool allSelected = m_filters.status == kOfferListAll && m_filters.validity == kOfferListAll;
    const QList<OfferMetricData> tiles{
        {kOfferListAll, QStringLiteral("Alle"), valueOf(kOfferListAll), yearCaption,
         Icon(AreaIcon::quoteRequest), QColor(0x14, 0x63, 0xFF), allSelected, [this] { showAllOffers(); }},
        {QStringLiteral("ACTIVE"), QStringLiteral("Offen"), valueOf(QStringLiteral("ACTIVE")), yearCaption,
         IconKind::schedule, QColor(0x0E, 0x7C, 0x43), m_filters.validity == QLatin1String("ACTIVE"),
         [this] {
             applyValidityFilter(m_filters.validity == QLatin1String("ACTIVE") ? kOfferListAll
                                                                               : QStringLiteral("ACTIVE"));
         }},
        {QStringLiteral("EXPIRING"), QStringLiteral("Läuft bald ab"), valueOf(QStringLiteral("EXPIRING")),
         QStringLiteral("In den nächsten 14 Tagen"), IconKind::warning, QColor(0xB4, 0x53, 0x09),
         m_filters.validity == QLatin1String("EXPIRING"),
         [this] {
             applyValidityFilter(m_filters.validity == QLatin1String("EXPIRING")
                                     ? kOfferListAll
                                     : QStringLiteral("EXPIRING"));
         }},
    };
    // The tiles change their arrangement only with the width; totals and selection change in place.
    if (m_metricRow && large == m_metricsLarge) {
        for (const OfferMetricData &tile : tiles)
            if (auto *card = m_metricRow->findChild<Card *>(QStringLiteral("offer-metric-") + tile.key))
                applyOfferMetricValues(card, tile);
        return;
    }
    QVBoxLayout *top = listColumnOf(m_headTop);
    clearListLayout(top);
    m_metricsLarge = large;
    m_metricRow = new QWidget;
    m_metricRow->setObjectName(QStringLiteral("offer-metrics"));
    auto *line = new QHBoxLayout(m_metricRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(large ? 10 : 6);
    for (const OfferMetricData &tile : tiles)
        line->addWidget(offerMetricTile(tile, large), 1);
    top->addWidget(m_metricRow);
}

void OfferListPage::buildLayout()
{
    m_builtDesktop = m_viewport->isDesktop();
    m_headKey.clear();
    m_bodyKey.clear();
    QVBoxLayout *column = listColumnOf(m_content);
    column->setSpacing(0);
    clearListLayout(column);
    for (QObject *child : m_content->children())
        if (child->isWidgetType())
            delete child;
    m_desktopPager = nullptr;
    m_mobilePager = nullptr;
    m_mobileCsv = nullptr;
    m_toolbarActions = nullptr;
    m_metricRow = nullptr;
    m_createButton = m_resetButton = nullptr;
    m_csvButton = nullptr;
    m_statusSelect = m_validitySelect = m_yearSelect = m_sortSelect = nullptr;
    m_matchBadge = nullptr;
    m_chipBar = nullptr;
    m_filterSummary = nullptr;
    m_resultLine = nullptr;

    m_scroll = new PageScrollArea(m_content);
    m_scroll->setObjectName(QStringLiteral("offer-list-scroll"));
    column->addWidget(m_scroll, 1);
    QVBoxLayout *list = m_scroll->contentLayout();
    list->setSpacing(0);

    m_search = makeSearchField(m_builtDesktop);
    m_headTop = new QWidget;
    m_headTop->setObjectName(QStringLiteral("offer-list-head"));
    listColumnOf(m_headTop)->setSpacing(m_builtDesktop ? 10 : 12);
    m_headBottom = new QWidget;
    listColumnOf(m_headBottom)->setSpacing(12);
    list->addWidget(m_headTop);
    if (m_builtDesktop) {
        // The search field stays while the controls around it are rebuilt: typing keeps its focus.
        list->addSpacing(10);
        auto *toolbar = new Card;
        toolbar->setObjectName(QStringLiteral("offer-toolbar"));
        auto *tools = new QVBoxLayout(toolbar);
        tools->setContentsMargins(adaptiveCardPadding(this));
        tools->setSpacing(12);
        m_toolbarActions = new QWidget;
        listColumnOf(m_toolbarActions);
        tools->addWidget(m_toolbarActions);
        auto *searchBox = new QVBoxLayout;
        searchBox->setSpacing(4);
        searchBox->addWidget(offerFieldCaption(QStringLiteral("Suche")));
        searchBox->addWidget(m_search);
        tools->addLayout(searchBox);
        tools->addWidget(m_headBottom);
        list->addWidget(toolbar);
        list->addSpacing(10);
        buildDesktopHead();
    } else {
        list->addSpacing(12);
        list->addWidget(m_search);
        list->addSpacing(12);
        list->addWidget(m_headBottom);
        list->addSpacing(12);
        buildHandsetHead();
    }

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("offer-list-progress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    list->addWidget(m_progress);
    list->addSpacing(8);

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("offer-list-body"));
    list->addWidget(m_body);

    m_pagerHolder = new QWidget;
    auto *pagerColumn = listColumnOf(m_pagerHolder);
    pagerColumn->setContentsMargins(0, m_builtDesktop ? 12 : 4, 0, 0);
    auto onPage = [this](int page) { loadPage(page); };
    if (m_builtDesktop) {
        m_desktopPager = new ListPaginationFooter(0, 0, kOfferPageSize, QStringLiteral("Angebote"), onPage);
        m_desktopPager->setObjectName(QStringLiteral("offer-list-pager"));
        pagerColumn->addWidget(m_desktopPager);
    } else {
        m_mobilePager = new MobileListPager(0, 0, kOfferPageSize, QStringLiteral("Angeboten"), onPage);
        m_mobilePager->setObjectName(QStringLiteral("offer-list-pager"));
        pagerColumn->addWidget(m_mobilePager);
    }
    list->addWidget(m_pagerHolder);

    if (!m_builtDesktop) {
        m_mobileCsv =
            createButton(QStringLiteral("Als CSV exportieren"), ButtonVariant::text, IconKind::download);
        m_mobileCsv->setObjectName(QStringLiteral("offer-list-export"));
        new ButtonBusyState(m_mobileCsv);
        connect(m_mobileCsv, &QPushButton::clicked, this, [this] { exportOffers(); });
        list->addSpacing(8);
        list->addWidget(m_mobileCsv, 0, Qt::AlignHCenter);
    }
    list->addSpacing(24);
    list->addStretch(1);
}

void OfferListPage::refresh()
{
    if (m_refreshing || !m_body)
        return;
    m_refreshing = true;
    const int scrollPosition = m_scroll->verticalScrollBar()->value();
    const QString head = headKey();
    if (head != m_headKey) {
        m_headKey = head;
        if (m_builtDesktop)
            refreshDesktopHead();
        else
            refreshHandsetHead();
    }
    const QString body = bodyKey();
    if (body != m_bodyKey) {
        m_bodyKey = body;
        refreshBody();
    }
    for (QWidget *part : {m_headTop, m_toolbarActions, m_headBottom, m_body})
        if (part)
            showListItems(part->layout());

    const bool rows = !m_pageResult.items.isEmpty();
    m_progress->setVisible(m_loading && rows);
    m_pagerHolder->setVisible(!initialLoading() && (!m_loadError || rows));
    if (m_desktopPager) {
        m_desktopPager->setTotal(m_pageResult.totalItems);
        m_desktopPager->setPage(m_pageResult.page);
    }
    if (m_mobilePager) {
        m_mobilePager->setTotal(m_pageResult.totalItems);
        m_mobilePager->setPage(m_pageResult.page);
    }
    if (m_mobileCsv) {
        m_mobileCsv->setVisible(m_controller.selectedCompanyId() && !m_loadError &&
                                m_pageResult.totalItems >= 1);
        m_mobileCsv->setEnabled(!m_exporting);
        if (auto *busy = m_mobileCsv->findChild<ButtonBusyState *>())
            busy->setBusy(m_exporting);
    }
    m_scroll->verticalScrollBar()->setValue(scrollPosition);
    m_refreshing = false;
}

QString OfferListPage::headKey() const
{
    QStringList parts{m_filters.status,
                      m_filters.validity,
                      m_filters.year,
                      m_filters.sort,
                      QString::number(m_pageResult.totalItems),
                      QString::number(m_pageResult.size),
                      QString::number(m_exporting),
                      QString::number(filtersActive()),
                      QString::number(m_controller.selectedCompanyId().value_or(-1)),
                      QString::number(m_scroll ? m_scroll->viewport()->width() / 50 : 0)};
    if (m_validityTotals)
        for (auto total = m_validityTotals->cbegin(); total != m_validityTotals->cend(); ++total)
            parts << total.key() << QString::number(total.value());
    // The status counts and the year options follow the offers on screen.
    for (const QJsonObject &item : m_pageResult.items)
        parts << QString::number(asInt(item.value(QStringLiteral("id")))) << documentEffectiveStatus(item)
              << text(item, "offerDate") << QString::number(isOfferExpired(item));
    parts << QString::number(quintptr(m_controller.offers().constData()));
    return parts.join(QLatin1Char('|'));
}

QString OfferListPage::bodyKey() const
{
    QStringList parts{QString::number(initialLoading()), QString::number(bool(m_loadError)),
                      QString::number(filtersActive()), m_filters.sort,
                      QString::number(m_controller.selectedCompanyId().has_value())};
    if (m_loadError)
        parts << pageErrorMessage();
    for (const QJsonObject &item : m_pageResult.items)
        parts << QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
    return parts.join(QLatin1Char('|'));
}

void OfferListPage::buildDesktopHead()
{
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    m_createButton = static_cast<QPushButton *>(makeCreateButton());
    actionRow->addWidget(m_createButton);
    actionRow->addStretch(1);
    m_resetButton =
        createButton(QStringLiteral("Filter zurücksetzen"), ButtonVariant::outlined, IconKind::close);
    m_resetButton->setObjectName(QStringLiteral("offer-reset-filters"));
    m_resetButton->setMinimumHeight(44);
    connect(m_resetButton, &QPushButton::clicked, this, [this] { resetFilters(); });
    actionRow->addWidget(m_resetButton);
    m_csvButton = new CsvExportButton(m_exporting, canExport(), [this] { exportOffers(); });
    m_csvButton->setObjectName(QStringLiteral("offer-list-export"));
    m_csvButton->setMinimumHeight(44);
    actionRow->addWidget(m_csvButton);
    listColumnOf(m_toolbarActions)->addWidget(actions);

    QVBoxLayout *tools = listColumnOf(m_headBottom);
    auto *selects = new QHBoxLayout;
    selects->setSpacing(10);
    auto addSelect = [this, &selects](const QString &caption, const QString &key,
                                      void (OfferListPage::*apply)(const QString &)) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(offerFieldCaption(caption));
        auto *select = new AppComboBox;
        select->setObjectName(key);
        select->setAccessibleName(caption);
        select->setMinimumHeight(40);
        connect(select, &QComboBox::activated, this,
                [this, select, apply](int index) { (this->*apply)(select->itemData(index).toString()); });
        box->addWidget(select);
        selects->addLayout(box, 1);
        return select;
    };
    m_statusSelect = addSelect(QStringLiteral("Status"), QStringLiteral("offer-status-filter"),
                               &OfferListPage::applyStatus);
    m_validitySelect = addSelect(QStringLiteral("Frist"), QStringLiteral("offer-validity-filter"),
                                 &OfferListPage::applyValidityFilter);
    m_yearSelect =
        addSelect(QStringLiteral("Jahr"), QStringLiteral("offer-year-filter"), &OfferListPage::applyYear);
    m_sortSelect =
        addSelect(QStringLiteral("Sortierung"), QStringLiteral("offer-sort"), &OfferListPage::applySort);
    tools->addLayout(selects);

    m_matchBadge = new StatusBadge(QString(), colors::primary);
    m_matchBadge->setObjectName(QStringLiteral("offer-match-count"));
    tools->addWidget(m_matchBadge, 0, Qt::AlignLeft);
}

void OfferListPage::refreshDesktopHead()
{
    refreshMetricTiles();
    m_createButton->setEnabled(m_controller.selectedCompanyId().has_value());
    m_resetButton->setVisible(filtersActive());
    m_csvButton->setExportEnabled(canExport());
    m_csvButton->setBusy(m_exporting);

    const auto optionsOf = [](const QList<OfferListOption> &options) {
        QList<ComboOption> entries;
        for (const OfferListOption &option : options)
            entries.append({option.label, option.key});
        return entries;
    };
    // The counts are exact only while every matching offer is on the page.
    const QMap<QString, int> counts = offerStatusCounts(m_pageResult.items, m_pageResult.totalItems);
    const bool everyMatchShown = m_pageResult.totalItems <= m_pageResult.size;
    QList<ComboOption> statuses;
    for (const OfferListOption &option : offerStatusFilterOptions()) {
        const bool counted = option.key == kOfferListAll || everyMatchShown;
        statuses.append({counted ? QStringLiteral("%1 (%2)").arg(option.label).arg(counts.value(option.key))
                                 : option.label,
                         option.key});
    }
    QList<ComboOption> years{{QStringLiteral("Alle Jahre"), kOfferListAll}};
    for (int year : yearOptions())
        years.append({QString::number(year), QString::number(year)});
    setComboOptions(m_statusSelect, statuses, m_filters.status);
    setComboOptions(m_validitySelect, optionsOf(offerValidityFilterOptions()), m_filters.validity);
    setComboOptions(m_yearSelect, years, m_filters.year);
    setComboOptions(m_sortSelect, optionsOf(offerSortOptions()), m_filters.sort);

    const QString matches = QString::number(m_pageResult.totalItems) + QStringLiteral(" Treffer");
    m_matchBadge->labelWidget()->setText(matches);
    m_matchBadge->setAccessibleName(matches);
    fitOfferBadge(m_matchBadge);
    m_matchBadge->updateGeometry();
}

void OfferListPage::buildHandsetHead()
{
    if (!m_embedded) {
        m_createButton = static_cast<QPushButton *>(makeCreateButton());
        listColumnOf(m_headTop)->addWidget(m_createButton);
    }
    m_headTop->setVisible(m_createButton != nullptr);

    QVBoxLayout *head = listColumnOf(m_headBottom);
    m_filterSummary = new FilterSummaryButton(
        offerFilterSummary(m_filters), [this] { showFilterSheet(); }, offerFilterBadgeCount(m_filters));
    m_filterSummary->setObjectName(QStringLiteral("offer-filter-summary"));
    head->addWidget(m_filterSummary);
    m_resultLine = new ListResultLine(m_pageResult.totalItems, [this] { resetFilters(); });
    m_resultLine->setObjectName(QStringLiteral("offer-result-line"));
    head->addWidget(m_resultLine);
}

void OfferListPage::refreshHandsetHead()
{
    if (m_createButton)
        m_createButton->setEnabled(m_controller.selectedCompanyId().has_value());

    QList<ListFilterChipData> chips{
        {kOfferListAll, QStringLiteral("Alle"), std::nullopt},
        {QStringLiteral("ACTIVE"), QStringLiteral("Offen"), std::nullopt},
        {QStringLiteral("EXPIRING"), QStringLiteral("Läuft bald ab"), std::nullopt},
        {QStringLiteral("EXPIRED"), QStringLiteral("Abgelaufen"), std::nullopt},
        {QStringLiteral("ACCEPTED"), QStringLiteral("Angenommen"), std::nullopt}};
    if (m_validityTotals)
        for (int i = 0; i < 3; ++i)
            chips[i].count = m_validityTotals->value(chips.at(i).value);
    if (m_chipBar && m_chipBar->updateChips(chips)) {
        m_chipBar->setSelectedValue(m_filters.validity);
    } else {
        delete m_chipBar;
        m_chipBar = new ListFilterChipBar(
            chips, m_filters.validity,
            [this](const QString &value) {
                if (value == kOfferListAll)
                    showAllOffers();
                else
                    applyValidityFilter(value);
            },
            QStringLiteral("Nach Frist filtern"));
        m_chipBar->setObjectName(QStringLiteral("offer-validity-chips"));
        listColumnOf(m_headBottom)->insertWidget(0, m_chipBar);
    }

    const QString summary = offerFilterSummary(m_filters);
    m_filterSummary->setText(summary);
    m_filterSummary->setAccessibleName(summary);
    m_filterSummary->setActiveFilterCount(offerFilterBadgeCount(m_filters));

    m_resultLine->setCount(m_pageResult.totalItems);
    m_resultLine->setVisible(filtersActive());
}

QWidget *OfferListPage::makeDesktopRow(const QJsonObject &offer)
{
    const QJsonValue number = offer.value(QStringLiteral("offerNumber"));
    auto *card = new EntityCard(isAbsent(number) ? QStringLiteral("Angebot") : asString(number),
                                offerRowCustomer(offer), IconKind::document);
    const qint64 id = asInt(offer.value(QStringLiteral("id")));
    card->setObjectName(QStringLiteral("offer-card-%1").arg(id));
    card->setOnTap([this, offer] { openOffer(offer); });

    auto *trailing = new QWidget;
    auto *trail = new QVBoxLayout(trailing);
    trail->setContentsMargins(0, 0, 0, 0);
    trail->setSpacing(6);
    auto *amount = new TextLabel(offerRowAmount(offer), trailing);
    amount->setTextFont(16, 700);
    amount->setTextColor(colors::ink);
    amount->setAlignment(Qt::AlignRight);
    trail->addWidget(amount, 0, Qt::AlignRight);
    auto *badge =
        new StatusBadge(offerListStatusLabel(offer), statusToneColor(offerListStatusTone(offer)), trailing);
    badge->setObjectName(QStringLiteral("offer-status-badge"));
    fitOfferBadge(badge);
    trail->addWidget(badge, 0, Qt::AlignRight);
    card->setTrailing(trailing);

    QString deadline = offerDeadlineDisplay(offer);
    const QString hint = offerDeadlineHint(offer);
    if (!hint.isEmpty())
        deadline += QStringLiteral(" · ") + hint;
    card->setDetailLines({DetailLine{QStringLiteral("Gültig bis"), deadline, std::nullopt}});
    card->setWarning(offerBouncedEmailWarning(offer).value_or(QString()));

    QList<QWidget *> actions;
    if (canActOnOffer(offer, QStringLiteral("ACCEPT"))) {
        QPushButton *accept = createButton(QStringLiteral("Annehmen"), ButtonVariant::text, IconKind::check);
        accept->setObjectName(QStringLiteral("offer-accept-%1").arg(id));
        connect(accept, &QPushButton::clicked, this,
                [this, offer] { updateOfferStatus(offer, QStringLiteral("ACCEPTED")); });
        actions.append(accept);
    }
    if (canActOnOffer(offer, QStringLiteral("DECLINE"))) {
        QPushButton *decline = createButton(QStringLiteral("Ablehnen"), ButtonVariant::text, IconKind::block);
        decline->setObjectName(QStringLiteral("offer-decline-%1").arg(id));
        connect(decline, &QPushButton::clicked, this,
                [this, offer] { updateOfferStatus(offer, QStringLiteral("DECLINED")); });
        actions.append(decline);
    }
    card->setActions(actions);
    return card;
}

QWidget *OfferListPage::makeHandsetCard(const QJsonObject &offer)
{
    DocumentListCardData data;
    data.title = offerRowCustomer(offer);
    data.amount = offerRowAmount(offer);
    const QString number = asString(offer.value(QStringLiteral("offerNumber"))).trimmed();
    data.primaryMeta = number.isEmpty() ? QStringLiteral("Angebotsentwurf") : number;
    data.secondaryMeta = offerListDateDetail(offer);
    data.statusLabel = offerListStatusLabel(offer);
    data.statusTone = offerListStatusTone(offer);
    const QString countdown = offerDeadlineCountdown(offer);
    const std::optional<QString> bounced = offerBouncedEmailWarning(offer);
    if (!countdown.isEmpty() || bounced) {
        auto *footer = new QWidget;
        auto *column = new QVBoxLayout(footer);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        if (!countdown.isEmpty()) {
            auto *note = new TextLabel(countdown, footer);
            note->setObjectName(QStringLiteral("offer-deadline-note"));
            note->setTextFont(13, 600);
            note->setTextColor(offerDeadlineIsNear(offer) ? QColor(0xB4, 0x53, 0x09) : colors::muted);
            column->addWidget(note);
        }
        if (bounced)
            column->addWidget(offerBouncedRow(*bounced));
        data.footer = footer;
    }
    data.onTap = [this, offer] { openOffer(offer); };
    auto *card = new DocumentListCard(data);
    card->setObjectName(QStringLiteral("offer-card-%1").arg(asInt(offer.value(QStringLiteral("id")))));
    return card;
}

void OfferListPage::refreshBody()
{
    QVBoxLayout *body = listColumnOf(m_body);
    clearListLayout(body);
    const QList<QJsonObject> &items = m_pageResult.items;
    if (initialLoading()) {
        auto *skeleton = new DataListSkeleton(4, QStringLiteral("Angebote werden geladen"));
        skeleton->setObjectName(QStringLiteral("offer-list-skeleton"));
        body->addWidget(skeleton);
        return;
    }
    if (m_loadError && items.isEmpty()) {
        auto *error = new DataListError(pageErrorMessage(), [this] { loadPage(); });
        error->setObjectName(QStringLiteral("offer-list-error"));
        body->addWidget(error);
        return;
    }
    if (items.isEmpty()) {
        const bool active = filtersActive();
        auto *empty = new EmptyState(
            Icon(AreaIcon::quoteRequest),
            active ? QStringLiteral("Keine Angebote gefunden")
                   : QStringLiteral("Noch keine Angebote angelegt"),
            active ? QStringLiteral("Passe Suche, Status, Frist oder Jahr an.")
                   : QStringLiteral("Erstelle das erste Angebot oder lege zuerst Kunden und Leistungen an."));
        empty->setObjectName(QStringLiteral("offer-list-empty"));
        body->addWidget(empty);
        if (!m_builtDesktop && m_embedded && !active && m_controller.selectedCompanyId()) {
            QPushButton *create =
                createButton(QStringLiteral("Angebot erstellen"), ButtonVariant::filled, IconKind::add);
            create->setObjectName(QStringLiteral("offer-list-empty-create"));
            create->setMinimumHeight(44);
            connect(create, &QPushButton::clicked, this, [this] { createOffer(); });
            body->addSpacing(12);
            body->addWidget(create, 0, Qt::AlignHCenter);
        }
        return;
    }
    if (m_builtDesktop) {
        body->setSpacing(10);
        for (const QJsonObject &offer : items)
            body->addWidget(makeDesktopRow(offer));
        return;
    }
    body->setSpacing(0);
    const bool grouping = m_filters.sort.startsWith(QLatin1String("offerDate,"));
    const QList<QWidget *> views =
        groupedByMonth(items, QStringLiteral("offerDate"), grouping,
                       [this](const QJsonObject &offer) { return makeHandsetCard(offer); });
    for (QWidget *view : views)
        body->addWidget(view);
}

} // namespace torvana
