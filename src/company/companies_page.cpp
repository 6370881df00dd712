/*
 * Shows the user's companies as cards and lets them switch the active one, edit it or open its
 * team. The constructor builds the fixed frame once, and refresh() fills in what depends on the
 * controller, at the start and again on each changed signal. Clicks start coroutines that talk to
 * the controller or push another page. They hand no result back to the widgets: new data reaches
 * the cards through the changed signal, and only a failed switch is reported here directly. Since
 * the page can be closed while such a coroutine waits, code after a co_await relies on guarded
 * pointers.
 */
#include "company/companies_page.h"

#include "company/company_editor_sections.h"
#include "company/company_form_controls.h"
#include "company/company_page_padding.h"
#include "company/company_tiles.h"
#include "core/app_controller.h"
#include "core/json_readers.h"
#include "kit/adaptive_content_frame.h"
#include "kit/app_bar_title.h"
#include "kit/area_glyphs.h"
#include "kit/busy_indicator.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/empty_state.h"
#include "kit/feedback.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "platform/page_refresh.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor kCompanyCardBorder{0xDD, 0xE4, 0xEE};
const QColor kCompanyFactRule{0xEE, 0xF2, 0xF8};

QString companyFactText(const QJsonObject &company, const char *key)
{
    return asString(company.value(QLatin1String(key)));
}

// Wrapping is on for every label made here, so a caller that needs a single line has to turn it
// off again, as companyActiveMarker does.
TextLabel *companiesText(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(size, weight);
    label->setTextColor(color);
    label->setWrapping(true);
    return label;
}

// A label and its value: side by side from 300 pixels (divided by the text scale) on,
// the value under the label below that.
class CompanyFactRow : public QWidget
{
public:
    // The row takes over the value widget, so callers can create it without a parent. Layout
    // direction, spacing and alignment start in the wide form, which resizeEvent relies on when it
    // compares directions.
    CompanyFactRow(const QString &label, QWidget *value, QWidget *parent) : QWidget(parent), m_value(value)
    {
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(0, 10, 0, 10);
        m_layout->setSpacing(12);
        auto *caption = companiesText(label, 14, 600, colors::muted, this);
        m_layout->addWidget(caption, 0, Qt::AlignTop);
        value->setParent(this);
        m_layout->addWidget(value, 1, Qt::AlignRight | Qt::AlignTop);
    }

    // The value shown as text.
    static CompanyFactRow *text(const QString &label, const QString &value, QWidget *parent)
    {
        TextLabel *shown = companiesText(value, 14, 700, colors::ink, nullptr);
        shown->setAlignment(Qt::AlignRight);
        return new CompanyFactRow(label, shown, parent);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const bool wide = DisplaySettings::instance().scaledWidth(event->size().width()) >= 300;
        const QBoxLayout::Direction direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Most resizes do not cross the limit and end here, which avoids needless layout work. The
        // first resize of a wide row also ends here, because the constructor has already set the
        // wide values.
        if (m_layout->direction() == direction)
            return;
        m_layout->setDirection(direction);
        m_layout->setSpacing(wide ? 12 : 2);
        // The alignment has to change together with the direction. With the right alignment left
        // in place, a stacked value would sit at the right edge instead of under its label.
        m_layout->setAlignment(m_value,
                               wide ? (Qt::AlignRight | Qt::AlignTop) : (Qt::AlignLeft | Qt::AlignTop));
        // The layout alignment places the widget, while this one places the lines of text inside
        // it. A value that is not a TextLabel, such as the wrapper of the bank pill, needs only
        // the first.
        if (auto *label = dynamic_cast<TextLabel *>(m_value))
            label->setAlignment(wide ? Qt::AlignRight : Qt::AlignLeft);
    }

private:
    QBoxLayout *m_layout;
    QWidget *m_value;
};

// "Aktiv" with a filled check, or "Wird geladen" with a ring while the switch runs.
QWidget *companyActiveMarker(bool loading, QWidget *parent)
{
    auto *marker = new QWidget(parent);
    marker->setObjectName(QStringLiteral("company-active-marker"));
    auto *row = new QHBoxLayout(marker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QColor dark = themePrimaryTones(parent).dark;
    if (loading)
        row->addWidget(new BusyIndicator(16, dark, 2, marker));
    else
        row->addWidget(new IconView(Icon(IconKind::checkCircleFilled), 18, dark, marker));
    // Wrapping is turned off so the marker keeps its text on one line next to a long company name.
    TextLabel *text = companiesText(loading ? QStringLiteral("Wird geladen") : QStringLiteral("Aktiv"), 13,
                                    700, dark, marker);
    text->setWrapping(false);
    row->addWidget(text);
    return marker;
}

// The edit and team buttons: side by side with equal widths from 310 pixels on.
class CompanyCardActions : public QWidget
{
public:
    // Makes both buttons children of this widget, as companyCard creates them without a parent.
    // The equal stretch factors share the width evenly when they stand side by side.
    CompanyCardActions(QPushButton *edit, QPushButton *team, QWidget *parent) : QWidget(parent)
    {
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(8);
        edit->setParent(this);
        team->setParent(this);
        m_layout->addWidget(edit, 1);
        m_layout->addWidget(team, 1);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const bool wide = DisplaySettings::instance().scaledWidth(event->size().width()) >= 310;
        // Needs no check for a change, since setting the direction a box layout already has does
        // nothing.
        m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }

private:
    QBoxLayout *m_layout;
};

QWidget *companyFactRule(QWidget *parent)
{
    auto *rule = new QWidget(parent);
    rule->setFixedHeight(1);
    // name() gives the colour as hex text, so the sheet reads "background: #eef2f8;".
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(kCompanyFactRule.name()));
    return rule;
}

QString companyCountText(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 Unternehmen");
    return QString::number(count) + QStringLiteral(" Unternehmen");
}

// Reloads the core data after the editor closed; its failures show elsewhere.
QCoro::Task<void> reloadCompaniesQuietly(QPointer<AppController> controller)
{
    // The pointer is passed by value and so lives in the coroutine's own frame. It is checked
    // before the load starts, because the controller may be gone by the time an editor closes.
    if (!controller)
        co_return;
    // Swallowing the exception lets the awaiting coroutine continue normally, so callers cannot
    // tell a failed load from a good one.
    try {
        const CoreLoadOptions options;
        co_await controller->loadCoreData(options);
    } catch (...) {
    }
}

} // namespace

// Builds the parts that stay for the life of the page: top bar, scroll area, notices, the empty
// host for the cards and the action bar. The counts, visibility and cards are set by the refresh()
// call at the end, so every member it uses must exist before that call.
CompaniesPage::CompaniesPage(AppController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("companies-page"));
    setAccessibleName(QStringLiteral("Unternehmen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The zero is a placeholder that the first refresh() replaces with the real count.
    m_topBar = new PageTopBar(QStringLiteral("Unternehmen"), companyCountText(0), this);
    m_topBar->setObjectName(QStringLiteral("companies-app-bar"));
    m_topBar->addBackButton(this);
    QToolButton *refreshButton = createTopBarIconButton(IconKind::refresh, QStringLiteral("Aktualisieren"),
                                                        QStringLiteral("companies-refresh"), m_topBar);
    // F5 runs the same load.
    auto *pageRefresh = new PageRefresh(this, [this] { reload(); });
    // The button goes through the PageRefresh object instead of calling reload() itself, so click
    // and key take one path.
    connect(refreshButton, &QToolButton::clicked, pageRefresh, &PageRefresh::reload);
    m_topBar->addAction(refreshButton);
    column->addWidget(m_topBar);

    auto *scroll = new PageScrollArea(this, &companyPagePadding);
    scroll->setObjectName(QStringLiteral("companies-scroll"));
    QWidget *content = scroll->content();
    QVBoxLayout *contentColumn = scroll->contentLayout();
    contentColumn->setSpacing(16);
    contentColumn->addWidget(companiesText(
        QStringLiteral("Rechnungen, Angebote und Kunden gehören immer zum aktiven Unternehmen."), 14, 500,
        colors::muted, content));
    m_empty =
        new EmptyState(Icon(IconKind::business), QStringLiteral("Kein Unternehmen angelegt"),
                       QStringLiteral("Lege dein Unternehmen an, damit Rechnungen und Angebote mit korrekten "
                                      "Stammdaten starten."),
                       content);
    m_empty->setObjectName(QStringLiteral("companies-empty"));
    contentColumn->addWidget(m_empty);
    // The cards get a host widget of their own so the whole list can be hidden at once. A hidden
    // widget takes no room or spacing in the column, so no gap remains when there is no company.
    auto *cardsHost = new QWidget(content);
    cardsHost->setObjectName(QStringLiteral("companies-list"));
    m_cards = new QVBoxLayout(cardsHost);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(16);
    contentColumn->addWidget(cardsHost);
    m_limit =
        new CompanyNoticeBox(QStringLiteral("Unternehmenslimit erreicht"),
                             QStringLiteral("Derzeit kannst du kein weiteres Unternehmen anlegen."), content);
    m_limit->setObjectName(QStringLiteral("companies-limit"));
    contentColumn->addWidget(m_limit);
    // The stretch takes up spare height, so few cards stay at the top instead of being spread over
    // the page.
    contentColumn->addStretch(1);
    // Stretch factor 1 gives the scroll area the height left between top bar and action bar, so
    // both stay in place while the cards scroll.
    column->addWidget(new AdaptiveContentFrame(scroll, kCompanyPageContentWidth, this), 1);

    m_create = createButton(QStringLiteral("Unternehmen anlegen"), ButtonVariant::filled, IconKind::add);
    m_create->setObjectName(QStringLiteral("companies-create"));
    m_create->setMinimumHeight(48);
    // No company means the editor starts a new one. The returned task is dropped on purpose: a
    // QCoro task starts at once and keeps running without its handle.
    connect(m_create, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    auto *actionBar = new CompanyActionBar(m_create, nullptr, nullptr, this);
    actionBar->setObjectName(QStringLiteral("companies-action-bar"));
    column->addWidget(actionBar);

    // Passing the page as context object ends the connection when the page is destroyed, so a
    // later signal cannot reach it.
    connect(&m_controller, &AppController::changed, this, [this] { refresh(); });
    refresh();
}

// Brings the page in line with the controller. It compares a text form of the state with the one
// last shown and, on a difference, throws away all cards and builds them anew, so no card is ever
// updated in place.
void CompaniesPage::refresh()
{
    const QList<QJsonObject> &companies = m_controller.companies();
    // Rebuilt only when something the cards show changed, so a busy controller does not
    // rebuild buttons under the pointer.
    QJsonArray list;
    for (const QJsonObject &company : companies)
        list.append(company);
    // The key holds the full JSON of every company, so a change in a field no card shows also
    // rebuilds. The selected id and the id being switched to follow, with -1 for none. While
    // company 7 is active and a switch to 9 runs, it ends in "|7|9"; afterwards in "|9|-1". With
    // no company and no selection it is "[]|-1|-1", which differs from the initially empty
    // m_shownState, so the first call always runs through.
    const QString state = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)) +
                          QLatin1Char('|') + QString::number(m_controller.selectedCompanyId().value_or(-1)) +
                          QLatin1Char('|') + QString::number(m_controller.switchingCompanyId().value_or(-1));
    if (state == m_shownState)
        return;
    m_shownState = state;

    if (TextLabel *subtitle = m_topBar->titleWidget()->subtitleLabel())
        subtitle->setText(companyCountText(companies.size()));
    // The empty state and the limit notice exclude each other. A new company can be created only
    // while there is none: with one company the notice shows and the button is disabled.
    m_empty->setVisible(companies.isEmpty());
    m_limit->setVisible(!companies.isEmpty());
    m_create->setEnabled(companies.isEmpty());

    // takeAt hands the layout item to the caller, who must delete it, and the item does not own
    // its widget. The widget is hidden at once because deleteLater takes effect only back in the
    // event loop. Deleting it directly would be dangerous: this can run inside a click on a button
    // of the very card being removed.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_cards->parentWidget()->setVisible(!companies.isEmpty());
    for (const QJsonObject &company : companies) {
        QWidget *card = companyCard(company, m_cards->parentWidget());
        m_cards->addWidget(card);
        // A child created under a parent that is already visible stays hidden until it is shown.
        card->show();
    }
}

// Builds one card from the company and the controller's current selection. The widgets are not
// kept in members, so anything that should alter a card later must also alter the state key in
// refresh().
QWidget *CompaniesPage::companyCard(const QJsonObject &company, QWidget *parent)
{
    const qint64 id = asInt(company.value(QStringLiteral("id")));
    const QString idText = QString::number(id);
    const bool active = m_controller.selectedCompanyId() == id;
    const std::optional<qint64> switching = m_controller.switchingCompanyId();
    // Comparing an empty optional with an id gives false, so without a running switch no card is
    // marked. If 7 is active and a switch to 9 runs, card 7 keeps its active border, card 9 shows
    // the ring, and the switch and edit buttons of all cards are disabled.
    const bool switchingThis = switching == id;
    const bool switchingAny = switching.has_value();
    const QString name = companyFactText(company, "name");
    const PrimaryTones tones = themePrimaryTones(this);

    auto *card = new Card(parent);
    card->setObjectName(QStringLiteral("company-card-") + idText);
    card->setBorder(active ? tones.primary : kCompanyCardBorder, active ? 2 : 1);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(12);

    // Header: initials, name and address, the active marker.
    auto *header = new QWidget(card);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    headerRow->addWidget(new CompanyInitialsTile(name, active, header), 0, Qt::AlignTop);
    auto *titles = new QWidget(header);
    auto *titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(2);
    // Only the heading falls back to a general word. The initials tile and the team page receive
    // the stored name, even when it is empty.
    TextLabel *nameLabel =
        companiesText(name.isEmpty() ? QStringLiteral("Unternehmen") : name, 17, 800, colors::ink, titles);
    nameLabel->setObjectName(QStringLiteral("company-card-name"));
    nameLabel->setAccessibleDescription(QStringLiteral("Überschrift"));
    titleColumn->addWidget(nameLabel);
    QStringList addressParts;
    const QString street = companyFactText(company, "addressLine").trimmed();
    // Trimming removes the joining blank when one part is empty: postal code "1010" without a city
    // gives "1010", and two empty parts give an empty text that is left out below. This way the
    // address line never has a stray comma.
    const QString place =
        (companyFactText(company, "postalCode") + QLatin1Char(' ') + companyFactText(company, "city"))
            .trimmed();
    if (!street.isEmpty())
        addressParts << street;
    if (!place.isEmpty())
        addressParts << place;
    if (!addressParts.isEmpty())
        titleColumn->addWidget(
            companiesText(addressParts.join(QStringLiteral(", ")), 13, 500, colors::muted, titles));
    headerRow->addWidget(titles, 1);
    // The card being switched to carries the marker before it is active, and the loading form wins
    // if both apply.
    if (active || switchingThis)
        headerRow->addWidget(companyActiveMarker(switchingThis, header), 0, Qt::AlignTop);
    cardColumn->addWidget(header);

    // Facts.
    auto *facts = new QWidget(card);
    auto *factColumn = new QVBoxLayout(facts);
    factColumn->setContentsMargins(0, 0, 0, 0);
    factColumn->setSpacing(0);
    // The dash stands only for a missing or null value; an empty text that was stored gets no
    // dash. The lambda holds the company by reference and is used only within this call.
    const auto valueOrDash = [&company](const char *key) {
        const QJsonValue value = company.value(QLatin1String(key));
        return value.isUndefined() || value.isNull() ? QStringLiteral("–") : asString(value);
    };
    // Checks only that all three fields are filled, not that they are valid. An IBAN and a BIC
    // without a bank name still count as incomplete.
    const bool bankComplete = !companyFactText(company, "iban").isEmpty() &&
                              !companyFactText(company, "bic").isEmpty() &&
                              !companyFactText(company, "bankName").isEmpty();
    // A stored name stands as it is, even when empty; only a company without one falls back
    // to the label of its template.
    const QJsonValue storedTemplateName = company.value(QStringLiteral("invoiceTemplateName"));
    const QString templateName =
        storedTemplateName.isUndefined() || storedTemplateName.isNull()
            ? companyInvoiceTemplateLabel(companyFactText(company, "invoiceTemplate"))
            : asString(storedTemplateName);
    // Pill and wrapper start without a parent. The layout below moves the pill under the wrapper,
    // and CompanyFactRow then takes the wrapper.
    auto *bankPill =
        new StatusPill(bankComplete ? QStringLiteral("Vollständig") : QStringLiteral("Unvollständig"),
                       accentPillTone(bankComplete ? colors::green : colors::amber));
    bankPill->setObjectName(QStringLiteral("company-bank-state"));
    auto *bankValue = new QWidget;
    auto *bankBox = new QHBoxLayout(bankValue);
    bankBox->setContentsMargins(0, 0, 0, 0);
    bankBox->addWidget(bankPill);
    // The order in this list is the order on the card.
    const QList<QWidget *> rows = {
        CompanyFactRow::text(QStringLiteral("E-Mail"), valueOrDash("email"), facts),
        CompanyFactRow::text(QStringLiteral("UID"), valueOrDash("uidNumber"), facts),
        new CompanyFactRow(QStringLiteral("Bankdaten"), bankValue, facts),
        CompanyFactRow::text(QStringLiteral("Logo"),
                             companyFactText(company, "logoDataUrl").isEmpty()
                                 ? QStringLiteral("Nicht hinterlegt (optional)")
                                 : QStringLiteral("Hinterlegt"),
                             facts),
        CompanyFactRow::text(QStringLiteral("Rechnungsvorlage"), templateName, facts)};
    for (int i = 0; i < rows.size(); ++i) {
        // A rule goes before each row but the first, so the five rows get four rules and none at
        // the outer edges.
        if (i > 0)
            factColumn->addWidget(companyFactRule(facts));
        factColumn->addWidget(rows.at(i));
    }
    cardColumn->addWidget(facts);

    // The click handlers hold this guarded pointer and their own copies of id, name and company,
    // because the references passed to this function need not outlive it.
    const QPointer<CompaniesPage> self(this);
    if (!active) {
        QPushButton *switchButton = createButton(
            switchingThis ? QStringLiteral("Wird geladen") : QStringLiteral("Zu diesem Unternehmen wechseln"),
            ButtonVariant::filled, std::nullopt, card);
        switchButton->setObjectName(QStringLiteral("company-switch-") + idText);
        switchButton->setMinimumHeight(44);
        setButtonFillColor(switchButton, tones.light);
        // The text colour is appended rather than set alone, so the rules already in the button's
        // sheet stay in force. Of two equally specific rules the later one wins.
        switchButton->setStyleSheet(switchButton->styleSheet() +
                                    QStringLiteral(" QPushButton { color: %1; }").arg(tones.dark.name()));
        if (switchingThis) {
            auto *ring = new BusyIndicator(16, tones.dark, 2, switchButton);
            // The ring is a child placed by hand, outside any layout. At the minimum height of 44,
            // a 16 pixel ring with 14 pixels above it leaves 14 below and so is centred.
            ring->move(14, 14);
        } else {
            switchButton->setIcon(kitIcon(Icon(IconKind::check), tones.dark));
        }
        // Any running switch locks the switch buttons of all cards, so a second one cannot be
        // started from here until the first has ended.
        switchButton->setEnabled(!switchingAny);
        connect(switchButton, &QPushButton::clicked, this, [self, id] {
            if (self)
                self->switchCompany(id);
        });
        cardColumn->addWidget(switchButton);
    }

    QPushButton *edit = createButton(QStringLiteral("Bearbeiten"), ButtonVariant::outlined, IconKind::edit);
    edit->setObjectName(QStringLiteral("company-edit-") + idText);
    edit->setMinimumHeight(44);
    edit->setEnabled(!switchingAny);
    // The handler keeps a copy of the company as it was when the card was built. The copy does not
    // go stale, since any change to the company's data makes refresh() build a new card.
    connect(edit, &QPushButton::clicked, this, [self, company] {
        if (self)
            self->openEditor(company);
    });
    // "&&": a single ampersand would mark a shortcut letter.
    QPushButton *team = createButton(QStringLiteral("Team && Rollen"), ButtonVariant::outlined);
    team->setAccessibleName(QStringLiteral("Team & Rollen"));
    team->setIcon(kitIcon(Icon(AreaIcon::group), colors::primary));
    team->setObjectName(QStringLiteral("company-team-") + idText);
    team->setMinimumHeight(44);
    // The team button is not locked during a switch, and unlike the editor nothing is reloaded
    // when its page closes.
    connect(team, &QPushButton::clicked, this, [self, id, name] {
        if (!self)
            return;
        push(self, createCompanyTeamPage(self->m_controller, id, name));
    });
    cardColumn->addWidget(new CompanyCardActions(edit, team, card));
    return card;
}

// Touches no member after the wait, so the page may be closed while the load runs.
QCoro::Task<void> CompaniesPage::reload()
{
    QPointer<AppController> controller(&m_controller);
    co_await reloadCompaniesQuietly(controller);
}

// On success there is nothing left to do, because the changed signal redraws the cards. Every kind
// of failure gives the same message.
QCoro::Task<void> CompaniesPage::switchCompany(qint64 companyId)
{
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await m_controller.setSelectedCompany(companyId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The page may have been destroyed during the wait, so self must be checked before this is
    // used again.
    if (self && failure)
        snack(this, QStringLiteral("Unternehmen konnte nicht gewechselt werden. Bitte versuche es erneut."),
              FeedbackSeverity::error);
}

// The company is taken by value so that it lives in the coroutine frame. The card whose handler
// passed it can be rebuilt, and its copy destroyed, while the editor is open.
QCoro::Task<void> CompaniesPage::openEditor(std::optional<QJsonObject> company)
{
    QPointer self(this);
    // Taken before the wait because m_controller is a member and cannot be read once the page is
    // gone. The reload then still runs for a page that no longer exists.
    const QPointer<AppController> controller(&m_controller);
    QWidget *editor = createCompanyEditorPage(m_controller, company, CompanyEditorSection::identity, false);
    co_await push(this, editor);
    // Also after closing without saving: the editor may have saved before leaving.
    co_await reloadCompaniesQuietly(controller);
    Q_UNUSED(self);
}

} // namespace torvana
