/*
 * Supplies the offer-specific half of a document list page: queries, filters, head widgets, rows
 * and the accept or decline action. The base class holds search, status, year and sort; filters()
 * joins them with the validity kept here, so page loads, local filtering and export work from one
 * choice. Head parts are built per layout and then refreshed in place where possible. A decision
 * runs as a coroutine that asks, sends, patches the visible row and then reloads core data, totals
 * and the page, checking after each wait that the page still exists.
 */
#include "offers/offer_list_page.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/list_page_loading.h"
#include "documents/document_api.h"
#include "documents/document_contract.h"
#include "documents/offer_status_rules.h"
#include "kit/app_combo_box.h"
#include "kit/area_glyphs.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/document_list_card.h"
#include "kit/entity_card.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/filter_summary_button.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/list_filter_chip_bar.h"
#include "kit/list_page_parts.h"
#include "kit/list_result_line.h"
#include "kit/page_directory.h"
#include "kit/status_badge.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "offers/offer_api.h"
#include "offers/offer_decision_dialog.h"
#include "offers/offer_list_csv.h"
#include "offers/offer_validity_guard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>

namespace torvana {

namespace {

// The "no restriction" value for status, validity and year alike. offerCsvFileName compares the
// year filter with the same word, so the two must stay equal.
const QString kOfferListAll = QStringLiteral("ALL");

// Everything the base page needs to know about offers as a kind of document: wording, collection,
// CSV functions and the factories for the pages it opens.
DocumentListTexts offerListTexts()
{
    DocumentListTexts texts = documentListTexts(QStringLiteral("offer"), QStringLiteral("Angebot"),
                                                QStringLiteral("Angebote"), QStringLiteral("Angeboten"));
    texts.collection = DocumentCollection::offers;
    texts.emptyIcon = Icon(AreaIcon::quoteRequest);
    texts.emptyMessage =
        QStringLiteral("Erstelle das erste Angebot oder lege zuerst Kunden und Leistungen an.");
    texts.noMatchMessage = QStringLiteral("Passe Suche, Status, Frist oder Jahr an.");
    texts.csvFile = offersCsvFile;
    texts.csvFileName = offerCsvFileName;
    texts.detailPage = [](AppController &controller, qint64 id) {
        return createOfferDetailPage(controller, id);
    };
    texts.newEditor = [](AppController &controller) { return createOfferEditorPage(controller); };
    // Hands over the getter, not a list, so the records can be read from the controller when they
    // are needed.
    texts.coreRecords = &AppController::offers;
    return texts;
}

// The icon of a validity tile in a light tint of its colour.
class OfferMetricBadge : public QWidget
{
public:
    // The size is fixed and square, which makes the ellipse drawn in paintEvent a circle.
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
        // Leaves 22 percent free on each side: a badge of 44 gets an inset of 9.68 and an icon
        // 24.64 wide, a badge of 26 gets 5.72 and 14.56.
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
    // Serves twice: it looks up the tile's total and ends the object name by which
    // refreshMetricTiles finds the card again.
    QString key;
    QString label;
    QString value;
    QString caption;
    Icon icon = IconKind::document;
    QColor color;
    bool selected = false;
    // Set once when the tile is built and not replaced by applyOfferMetricValues, so the function
    // must read the page's state when it is tapped, not capture it.
    std::function<void()> onTap;
};

// What changes on a tile while the page is open: its total, caption and selection.
void applyOfferMetricValues(Card *tile, const OfferMetricData &data)
{
    // Colour and width of the border both mark the selection; the accessible description below
    // says the same to a screen reader.
    tile->setBorder(data.selected ? data.color : colors::line, data.selected ? 1.4 : 1.0);
    tile->setAccessibleName(data.label + QStringLiteral(": ") + data.value);
    tile->setAccessibleDescription(data.selected ? QStringLiteral("Schaltfläche, ausgewählt")
                                                 : QStringLiteral("Schaltfläche"));
    if (auto *value = tile->findChild<TextLabel *>(QStringLiteral("offer-metric-value")))
        value->setText(data.value);
    // Compact tiles have no caption label, so the lookup returns null for them and the caption is
    // skipped.
    if (auto *caption = tile->findChild<TextLabel *>(QStringLiteral("offer-metric-caption")))
        caption->setText(data.caption);
}

// Builds a tile in one of two forms: the large one stacks label, total and caption beside the
// badge, the compact one puts total and label in a single row.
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
    // applyOfferMetricValues finds the label by this name; renaming it here alone would leave the
    // total unchanged on later refreshes.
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
    // Comes last because it looks up the labels created above. First build and later refreshes
    // share this path, so both show the same state.
    applyOfferMetricValues(tile, data);
    return tile;
}

// Returned without a parent; the layout of the handset card's footer adopts it when it is added
// there.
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

// start() is called in this body because the overrides of this class are not yet in force while
// the base constructor runs.
OfferListPage::OfferListPage(AppController &controller, bool embedded, QWidget *parent)
    : DocumentListPage(controller, embedded, offerListTexts(), parent)
{
    // A list opened on its own reloads through its own actions only.
    start(embedded);
}

// Puts together a fresh copy from the base page's choice and m_validity. Callers that keep the
// result, such as pageFetch, hold a snapshot that later filter changes do not touch.
OfferListFilters OfferListPage::filters() const
{
    OfferListFilters filters;
    filters.search = choice().search;
    filters.status = choice().status;
    filters.validity = m_validity;
    filters.year = choice().year;
    filters.sort = choice().sort;
    return filters;
}

bool OfferListPage::canActOnOffer(const QJsonObject &offer, const QString &action)
{
    // Expiry is checked first and rules out the action on its own: for an expired offer
    // documentAllows is not asked at all.
    const bool expired = isOfferExpired(offer);
    return !expired && documentAllows(offer, action, canDecideOffer(offer) && !expired);
}

bool OfferListPage::desktopExportEnabled() const
{
    // Follows the total number of matches, not the rows on the current page, and needs a selected
    // company to export for.
    return controller().selectedCompanyId().has_value() && pageResult().totalItems > 0;
}

QList<int> OfferListPage::yearOptions() const
{
    const quint64 generation = controller().offerListGeneration();
    const QString currentYear = currentYearFilter();
    // The years of the core offers are kept until the list generation or the current year changes,
    // so repeated calls do not walk through all offers again. The current year is part of the key
    // so that the turn of the year renews the list.
    if (!m_coreOfferYears || m_coreOfferYears->listGeneration != generation ||
        m_coreOfferYears->currentYear != currentYear)
        m_coreOfferYears = CoreOfferYears{generation, currentYear, offerYearOptions(controller().offers())};
    QList<int> years = m_coreOfferYears->years;
    // The page may hold offers from years that the core data lacks. Core years 2026 and 2024 plus
    // 2025 from the page give 2026, 2025, 2024 after the sort.
    for (int year : offerYearOptions(pageResult().items))
        if (!years.contains(year))
            years.append(year);
    std::sort(years.begin(), years.end(), std::greater<int>());
    return years;
}

// --- What the skeleton asks ---

ListPageLoader::Fetch OfferListPage::pageFetch(qint64 companyId) const
{
    // The filters are copied into the returned function, so the pages fetched through it share one
    // set of filters even if the user changes them meanwhile. It holds the controller by reference
    // and does not touch this page.
    const OfferListFilters current = filters();
    AppController &owner = controller();
    return [&owner, current, companyId](int page) {
        return fetchDocumentListPage(owner, DocumentCollection::offers,
                                     offerPageQuery(companyId, current, page));
    };
}

// Built from the same filters and sort as the page query, so that records handled locally follow
// the choice the user sees.
DocumentListLocalRules OfferListPage::localRules() const
{
    return {offerLocalFilter(filters()), offerLocalOrder(choice().sort)};
}

QCoro::Task<QList<QJsonObject>> OfferListPage::fetchExportRecords(qint64 companyId)
{
    // Every page the service reports: an export that stops early would look complete.
    return fetchAllListedDocuments(controller(), DocumentCollection::offers,
                                   offerExportQuery(companyId, filters()), std::numeric_limits<int>::max());
}

QCoro::Task<void> OfferListPage::fetchTotals(qint64 companyId, QString year, int ticket)
{
    // These keys are the first three chips of the handset head, in the same order, and the three
    // tiles of the desktop head. A further total would need its place there too.
    const QStringList keys{kOfferListAll, QStringLiteral("ACTIVE"), QStringLiteral("EXPIRING")};
    AppController &owner = controller();
    const std::function<QCoro::Task<QJsonValue>(const QString &)> fetchCount =
        [&owner, companyId, year](const QString &validity) {
            // Counts depend on company, validity and year; search and status are not passed, so
            // the totals stay the same while the user narrows the list by those.
            return fetchDocumentListPage(owner, DocumentCollection::offers,
                                         offerTotalsQuery(companyId, validity, year));
        };
    const std::function<void(std::optional<QMap<QString, int>>)> apply =
        [this, year](std::optional<QMap<QString, int>> totals) {
            // Without totals from the service they are counted from the core offers for the same
            // year, so chips and tiles still get numbers.
            m_validityTotals = totals ? *totals : localOfferValidityTotals(controller().offers(), year);
        };
    return loadCountedTotals(ticket, keys, fetchCount, apply);
}

// Validity is the one choice of the sheet that is stored in this class, so it is picked out of the
// result here under the key used in filterSheetBuilder.
void OfferListPage::applyOwnSheetChoice(const QVariantMap &chosen)
{
    m_validity = chosen.value(QStringLiteral("validity")).toString();
}

// Describes the filter sheet and returns a function that creates it. The function owns copies of
// contents and initial values, so it does not reach back into the page.
AppSheetBuilder OfferListPage::filterSheetBuilder() const
{
    ListFilterSheetContents contents;
    contents.keyPrefix = QStringLiteral("offer");
    contents.years = yearOptions();
    contents.bodyMargins = QMargins(0, 4, 0, 16);
    contents.sortTitleWidth = 92;
    // The section keys must match those in the defaults and initial maps below, and "validity"
    // also the key read by applyOwnSheetChoice.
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
    const ListFilterSortGroup deadline{
        QStringLiteral("Gültigkeit"),
        {{QStringLiteral("validUntil,asc"), QStringLiteral("Endet zuerst"), {}}}};
    contents.sortGroups = documentListSortGroups(QStringLiteral("offerDate"), QStringLiteral("offerNumber"),
                                                 deadline, offerSortOptions());
    // Defaults are not all "ALL": the year goes back to the current one, and the sort to the
    // default of the list texts.
    contents.defaults = {{QStringLiteral("status"), kOfferListAll},
                         {QStringLiteral("validity"), kOfferListAll},
                         {QStringLiteral("year"), currentYearFilter()},
                         {QStringLiteral("sort"), texts().defaultSort}};
    const QMap<QString, QString> initial{{QStringLiteral("status"), choice().status},
                                         {QStringLiteral("validity"), m_validity},
                                         {QStringLiteral("year"), choice().year},
                                         {QStringLiteral("sort"), choice().sort}};
    return [contents, initial](AppBottomSheet *sheet) -> QWidget * {
        return new ListFilterSheet(sheet, contents, initial);
    };
}

void OfferListPage::addHeadKeyParts(QStringList &parts) const
{
    // The validity is shown in the head but unknown to the base class, so it has to be added here.
    // Totals contribute key and number once they exist, so their arrival changes the key as well.
    parts << m_validity;
    if (m_validityTotals)
        for (auto total = m_validityTotals->cbegin(); total != m_validityTotals->cend(); ++total)
            parts << total.key() << QString::number(total.value());
    // The year options and the expiry follow the offers on screen and in the core data.
    for (const QJsonObject &item : pageResult().items)
        parts << asString(item.value(QStringLiteral("offerDate"))) << QString::number(isOfferExpired(item));
    // The address of the core list's data stands in for its contents: a list with new storage
    // changes the key without a comparison of the offers.
    parts << QString::number(quintptr(controller().offers().constData()));
}

void OfferListPage::addListEnd(QVBoxLayout *list)
{
    list->addSpacing(24);
}

// --- Filters of its own ---

void OfferListPage::applyValidityFilter(const QString &validity)
{
    // An empty or unchanged value ends here, so choosing the current filter again causes no
    // reload.
    if (validity.isEmpty() || validity == m_validity)
        return;
    // Set before the reload, because the query is built from filters(), which reads this field.
    m_validity = validity;
    reloadFirstPage();
}

void OfferListPage::showAllOffers()
{
    // Both filters have to be open already for the call to do nothing; with validity "ALL" and
    // status "SENT" it goes on.
    if (choice().status == kOfferListAll && m_validity == kOfferListAll)
        return;
    // Assigned directly instead of through applyValidityFilter, which would start a reload of its
    // own before the status is reset.
    m_validity = kOfferListAll;
    applyStatus(kOfferListAll);
}

// --- Actions ---

QCoro::Task<void> OfferListPage::updateOfferStatus(QJsonObject offer, QString status)
{
    // The page can be closed during any of the waits below. After each one this pointer is checked
    // before a member is used.
    QPointer self(this);
    // Checked before the dialog opens, so the user is not asked to confirm a change that the
    // offer's validity rules out.
    if (const std::optional<QString> guard = offerValidityErrorForStatusChange(offer, status)) {
        snack(this, *guard, FeedbackSeverity::info);
        co_return;
    }
    const bool accept = status == QLatin1String("ACCEPTED");
    const std::optional<bool> confirmed = co_await confirmOfferDecisionDialog(this, accept, offer);
    // A dialog that gives no answer counts as a no.
    if (!self || !confirmed.value_or(false))
        co_return;
    AppController &app = controller();
    const QJsonObject decided = offer;
    const QString wanted = status;
    // Created once, outside the function below, so that running that function again would use the
    // same request object and not a new one.
    const KeyedRequestPtr request = offerStatusRequest(app, asInt(decided.value(QStringLiteral("id"))));
    std::function<QCoro::Task<QJsonValue>()> call = [&app, request, decided, wanted]() {
        // The qualified name is needed: within the class, updateOfferStatus means this method,
        // which hides the free function.
        return torvana::updateOfferStatus(app, request, decided, wanted);
    };
    const StatusChangeEnd end = co_await runStatusChange(request, std::move(call), DocumentCollection::offers,
                                                         decided, QStringLiteral("status"), wanted);
    if (!self)
        co_return;
    // Neither a changed offer nor a refusal: there is nothing to show or reload, so it ends
    // without a message.
    if (!end.changed && !end.refusal)
        co_return;
    if (end.refusal) {
        // The service says why it refused (a 429 with its wait); a technical text or a page
        // becomes the fallback.
        snack(this, statusRefusalText(end.refusal), FeedbackSeverity::info);
        co_return;
    }
    // The decision is recorded: the row shows it at once (no decision is offered on the old
    // state meanwhile); the reloads after it only refresh what is shown.
    const QString done = accept ? QStringLiteral("Angebot wurde als angenommen markiert.")
                                : QStringLiteral("Angebot wurde als abgelehnt markiert.");
    const qint64 decidedId = asInt(decided.value(QStringLiteral("id")));
    // An empty object counts as success too, but has no data to put in the row; the reload below
    // then brings the new state.
    if (!end.changed->isEmpty()) {
        // Found by id, not by position, because the page's items may have changed while the
        // request ran.
        for (QJsonObject &item : currentPageResult().items)
            if (asInt(item.value(QStringLiteral("id"))) == decidedId)
                item = *end.changed;
        refresh();
    }
    // The decision is already recorded, so a failed reload of the core data must not stop the
    // steps after it or hide the success message.
    try {
        co_await controller().loadCoreData();
    } catch (...) {
    }
    if (!self)
        co_return;
    loadValidityTotals(true);
    // Reloads the page the user is on, not the first one, and the message waits until that is
    // done.
    co_await loadPage(page());
    if (self)
        snack(this, done, FeedbackSeverity::success);
}

void OfferListPage::buildDesktopHead()
{
    // The fields of the head are cleared before the new one is built. refreshMetricTiles takes a
    // null m_metricRow as the sign to create the tiles, so a stale pointer here would keep it from
    // doing so.
    m_metricRow = nullptr;
    m_chipBar = nullptr;
    m_filterSummary = nullptr;
    m_resultLine = nullptr;
    m_handsetCreate = nullptr;
    m_validitySelect = addFilterSelect(QStringLiteral("Frist"), QStringLiteral("offer-validity-filter"),
                                       [this](const QString &value) { applyValidityFilter(value); });
}

namespace {

// The two types order their fields differently: a combo entry takes the label first and the key
// second.
QList<ComboOption> offerComboOptions(const QList<DocumentListOption> &options)
{
    QList<ComboOption> entries;
    for (const DocumentListOption &option : options)
        entries.append({option.label, option.key});
    return entries;
}

} // namespace

void OfferListPage::refreshDesktopHead()
{
    refreshMetricTiles();
    // Passes m_validity as the current value, so a filter set by tapping a tile also shows in the
    // select.
    setComboOptions(m_validitySelect, offerComboOptions(offerValidityFilterOptions()), m_validity);
}

QList<ComboOption> OfferListPage::statusSelectOptions() const
{
    // The counts are exact only while every matching offer is on the page.
    const PageResult &shown = pageResult();
    const QMap<QString, int> counts = offerStatusCounts(shown.items, shown.totalItems);
    // With a page size of 20, 12 matches all fit and each status gets its count; with 45 only
    // "Alle" keeps a number, as it stands for the total.
    const bool everyMatchShown = shown.totalItems <= shown.size;
    QList<ComboOption> statuses;
    for (const DocumentListOption &option : offerStatusFilterOptions()) {
        const bool counted = option.key == kOfferListAll || everyMatchShown;
        // A status missing from the counts reads as 0 and is shown as such, for example "Entwurf
        // (0)".
        statuses.append({counted ? QStringLiteral("%1 (%2)").arg(option.label).arg(counts.value(option.key))
                                 : option.label,
                         option.key});
    }
    return statuses;
}

QList<ComboOption> OfferListPage::sortSelectOptions() const
{
    return offerComboOptions(offerSortOptions());
}

// Builds the fixed parts of the narrow layout. The chip bar is left null here; refreshHandsetHead
// creates it and puts it above the filter summary.
void OfferListPage::buildHandsetHead()
{
    m_metricRow = nullptr;
    m_chipBar = nullptr;
    m_handsetCreate = nullptr;
    m_validitySelect = nullptr;
    if (!isEmbedded()) {
        m_handsetCreate = makeCreateButton();
        listColumnOf(headTop())->addWidget(m_handsetCreate);
    }
    // An embedded list has no create button, so its top area is hidden instead of leaving an empty
    // strip.
    headTop()->setVisible(m_handsetCreate != nullptr);

    QVBoxLayout *head = listColumnOf(headBottom());
    m_filterSummary = new FilterSummaryButton(
        offerFilterSummary(filters()), [this] { showFilterSheet(); }, offerFilterBadgeCount(filters()));
    m_filterSummary->setObjectName(QStringLiteral("offer-filter-summary"));
    head->addWidget(m_filterSummary);
    m_resultLine = new ListResultLine(pageResult().totalItems, [this] { resetFilters(); });
    m_resultLine->setObjectName(QStringLiteral("offer-result-line"));
    head->addWidget(m_resultLine);
}

void OfferListPage::refreshHandsetHead()
{
    // An offer belongs to a company, so the button waits until one is selected.
    if (m_handsetCreate)
        m_handsetCreate->setEnabled(controller().selectedCompanyId().has_value());

    // The order matters: the first three chips receive the counts below, while "Abgelaufen" and
    // "Angenommen" stay without a number.
    QList<ListFilterChipData> chips{
        {kOfferListAll, QStringLiteral("Alle"), std::nullopt},
        {QStringLiteral("ACTIVE"), QStringLiteral("Offen"), std::nullopt},
        {QStringLiteral("EXPIRING"), QStringLiteral("Läuft bald ab"), std::nullopt},
        {QStringLiteral("EXPIRED"), QStringLiteral("Abgelaufen"), std::nullopt},
        {QStringLiteral("ACCEPTED"), QStringLiteral("Angenommen"), std::nullopt}};
    if (m_validityTotals)
        for (int i = 0; i < 3; ++i)
            chips[i].count = m_validityTotals->value(chips.at(i).value);
    // Changes the existing bar in place when it accepts the new chips. Otherwise, and on the first
    // call, the bar is replaced; deleting a null pointer does nothing.
    if (m_chipBar && m_chipBar->updateChips(chips)) {
        m_chipBar->setSelectedValue(m_validity);
    } else {
        delete m_chipBar;
        m_chipBar = new ListFilterChipBar(
            chips, m_validity,
            [this](const QString &value) {
                // "Alle" also opens the status filter, whereas the other chips change the validity
                // and leave the status as it is.
                if (value == kOfferListAll)
                    showAllOffers();
                else
                    applyValidityFilter(value);
            },
            QStringLiteral("Nach Frist filtern"));
        m_chipBar->setObjectName(QStringLiteral("offer-validity-chips"));
        // Index 0 keeps a rebuilt bar above the summary and the result line, which are already in
        // the column.
        listColumnOf(headBottom())->insertWidget(0, m_chipBar);
    }

    const QString summary = offerFilterSummary(filters());
    m_filterSummary->setText(summary);
    m_filterSummary->setAccessibleName(summary);
    m_filterSummary->setActiveFilterCount(offerFilterBadgeCount(filters()));

    m_resultLine->setCount(pageResult().totalItems);
    // The line, with its way to reset the filters, appears while filters are active.
    m_resultLine->setVisible(filtersActive());
}

void OfferListPage::refreshMetricTiles()
{
    const int width = contentWidth();
    // From a content width of 720 on, the tiles use the large form with caption; below that the
    // compact one.
    const bool large = width >= 720;
    const QString yearCaption = choice().year == kOfferListAll ? QStringLiteral("Alle Jahre")
                                                               : QStringLiteral("Im Jahr ") + choice().year;
    // A dash means that the total is not known yet, which a 0 would hide.
    const auto valueOf = [this](const QString &key) {
        return m_validityTotals && m_validityTotals->contains(key)
                   ? QString::number(m_validityTotals->value(key))
                   : QStringLiteral("–");
    };
    // The first tile needs both filters open. With status "SENT" and validity "ALL" no tile is
    // selected.
    const bool allSelected = choice().status == kOfferListAll && m_validity == kOfferListAll;
    const QList<OfferMetricData> tiles{
        {kOfferListAll, QStringLiteral("Alle"), valueOf(kOfferListAll), yearCaption,
         Icon(AreaIcon::quoteRequest), QColor(0x14, 0x63, 0xFF), allSelected, [this] { showAllOffers(); }},
        {QStringLiteral("ACTIVE"), QStringLiteral("Offen"), valueOf(QStringLiteral("ACTIVE")), yearCaption,
         IconKind::schedule, QColor(0x0E, 0x7C, 0x43), m_validity == QLatin1String("ACTIVE"),
         [this] {
             // Checked at the tap: a second tap on the selected tile takes the validity back to
             // "ALL" and leaves the status alone.
             applyValidityFilter(m_validity == QLatin1String("ACTIVE") ? kOfferListAll
                                                                       : QStringLiteral("ACTIVE"));
         }},
        {QStringLiteral("EXPIRING"), QStringLiteral("Läuft bald ab"), valueOf(QStringLiteral("EXPIRING")),
         QStringLiteral("In den nächsten 14 Tagen"), IconKind::warning, QColor(0xB4, 0x53, 0x09),
         m_validity == QLatin1String("EXPIRING"),
         [this] {
             applyValidityFilter(m_validity == QLatin1String("EXPIRING") ? kOfferListAll
                                                                         : QStringLiteral("EXPIRING"));
         }},
    };
    // The tiles change their arrangement only with the width; totals and selection change in place.
    if (m_metricRow && large == m_metricsLarge) {
        // The cards are found by the object names that offerMetricTile gave them, so both places
        // must build the name the same way.
        for (const OfferMetricData &tile : tiles)
            if (auto *card = m_metricRow->findChild<Card *>(QStringLiteral("offer-metric-") + tile.key))
                applyOfferMetricValues(card, tile);
        return;
    }
    QVBoxLayout *top = listColumnOf(headTop());
    // Clears out the old arrangement before the new row goes in; m_metricRow is reassigned right
    // after, so the old row is not used again.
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

// Builds a desktop row with amount, status badge, deadline and the decisions open for the offer.
// The click handlers keep their own copy of the offer, so they act on the state the row was built
// from.
QWidget *OfferListPage::makeDesktopRow(const QJsonObject &offer)
{
    const QJsonValue number = offer.value(QStringLiteral("offerNumber"));
    auto *card = new EntityCard(isAbsent(number) ? QStringLiteral("Angebot") : asString(number),
                                documentListRowCustomer(offer), IconKind::document);
    const qint64 id = asInt(offer.value(QStringLiteral("id")));
    card->setObjectName(QStringLiteral("offer-card-%1").arg(id));
    card->setOnTap([this, offer] { openRecord(offer); });

    auto *trailing = new QWidget;
    auto *trail = new QVBoxLayout(trailing);
    trail->setContentsMargins(0, 0, 0, 0);
    trail->setSpacing(6);
    auto *amount = new TextLabel(documentListRowAmount(offer), trailing);
    amount->setTextFont(16, 700);
    amount->setTextColor(colors::ink);
    amount->setAlignment(Qt::AlignRight);
    trail->addWidget(amount, 0, Qt::AlignRight);
    auto *badge =
        new StatusBadge(offerListStatusLabel(offer), statusToneColor(offerListStatusTone(offer)), trailing);
    badge->setObjectName(QStringLiteral("offer-status-badge"));
    fitDocumentListBadge(badge);
    trail->addWidget(badge, 0, Qt::AlignRight);
    card->setTrailing(trailing);

    QString deadline = offerDeadlineDisplay(offer);
    const QString hint = offerDeadlineHint(offer);
    // The hint is joined with a dot in the middle when there is one, so a deadline without a hint
    // has no trailing separator.
    if (!hint.isEmpty())
        deadline += QStringLiteral(" · ") + hint;
    card->setDetailLines({DetailLine{QStringLiteral("Gültig bis"), deadline, std::nullopt}});
    card->setWarning(offerBouncedEmailWarning(offer).value_or(QString()));

    QList<QWidget *> actions;
    // While the offer's decision runs, neither decision can start.
    const bool changing = isRecordChanging(id);
    // A decision that is not allowed gets no button at all, while one that is allowed but already
    // running shows a disabled button.
    if (canActOnOffer(offer, QStringLiteral("ACCEPT"))) {
        QPushButton *accept = createButton(QStringLiteral("Annehmen"), ButtonVariant::text, IconKind::check);
        accept->setObjectName(QStringLiteral("offer-accept-%1").arg(id));
        accept->setEnabled(!changing);
        // Nothing awaits the returned task; the coroutine runs on by itself. That is why it takes
        // offer and status by value and guards the page with a QPointer.
        connect(accept, &QPushButton::clicked, this,
                [this, offer] { updateOfferStatus(offer, QStringLiteral("ACCEPTED")); });
        actions.append(accept);
    }
    if (canActOnOffer(offer, QStringLiteral("DECLINE"))) {
        QPushButton *decline = createButton(QStringLiteral("Ablehnen"), ButtonVariant::text, IconKind::block);
        decline->setObjectName(QStringLiteral("offer-decline-%1").arg(id));
        decline->setEnabled(!changing);
        connect(decline, &QPushButton::clicked, this,
                [this, offer] { updateOfferStatus(offer, QStringLiteral("DECLINED")); });
        actions.append(decline);
    }
    card->setActions(actions);
    return card;
}

// Builds the card for the narrow layout. It has no decision buttons; a tap opens the record.
QWidget *OfferListPage::makeHandsetCard(const QJsonObject &offer)
{
    DocumentListCardData data;
    data.title = documentListRowCustomer(offer);
    data.amount = documentListRowAmount(offer);
    const QString number = asString(offer.value(QStringLiteral("offerNumber"))).trimmed();
    // A number that is missing or consists of blanks marks the offer as a draft in the card's
    // text.
    data.primaryMeta = number.isEmpty() ? QStringLiteral("Angebotsentwurf") : number;
    data.secondaryMeta = offerListDateDetail(offer);
    data.statusLabel = offerListStatusLabel(offer);
    data.statusTone = offerListStatusTone(offer);
    const QString countdown = offerDeadlineCountdown(offer);
    const std::optional<QString> bounced = offerBouncedEmailWarning(offer);
    // The footer is created when there is a countdown or a bounced e-mail to show, so other cards
    // get no empty area.
    if (!countdown.isEmpty() || bounced) {
        auto *footer = new QWidget;
        auto *column = new QVBoxLayout(footer);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        if (!countdown.isEmpty()) {
            auto *note = new TextLabel(countdown, footer);
            note->setObjectName(QStringLiteral("offer-deadline-note"));
            note->setTextFont(13, 600);
            // A near deadline uses the same amber as the "Läuft bald ab" tile of the desktop head.
            note->setTextColor(offerDeadlineIsNear(offer) ? QColor(0xB4, 0x53, 0x09) : colors::muted);
            column->addWidget(note);
        }
        if (bounced)
            column->addWidget(offerBouncedRow(*bounced));
        data.footer = footer;
    }
    data.onTap = [this, offer] { openRecord(offer); };
    auto *card = new DocumentListCard(data);
    // Same name pattern as the desktop row, so an offer's card is found by its id in either
    // layout.
    card->setObjectName(QStringLiteral("offer-card-%1").arg(asInt(offer.value(QStringLiteral("id")))));
    return card;
}

} // namespace torvana
