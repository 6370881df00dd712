/*
 * Shows who may work in one company and lets owners add members, change roles and remove accesses.
 * The constructor builds the widgets once; refresh() then derives visibility, locks and texts from
 * a few members and rebuilds the rows, so an action changes those members first and calls
 * refresh() afterwards. Loading, adding, role changes and removals are coroutines that run on
 * after their caller has returned, so they hold a QPointer to the page and check it after each
 * wait before touching a member. One add, role change or removal runs at a time, guarded by m_busy
 * and m_changingUserId. A running number on loads makes sure that a superseded answer is dropped.
 */
#include "company/company_team_page.h"

#include "company/company_api.h"
#include "company/company_form_controls.h"
#include "company/company_page_padding.h"
#include "company/company_tiles.h"
#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "kit/adaptive_content_frame.h"
#include "kit/app_choice_card.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/app_text_field.h"
#include "kit/area_glyphs.h"
#include "kit/busy_indicator.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/confirm_dialog.h"
#include "kit/data_list_error.h"
#include "kit/data_list_skeleton.h"
#include "kit/document_info_card.h"
#include "kit/feedback.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/list_square_icon_button.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/plain_tooltip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"

#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor kTeamSelfRow{0xF5, 0xF8, 0xFF};
const QColor kTeamSelfAvatar{0x08, 0x13, 0x31};
// Shared by the remove button and the spinner that takes its place while the removal or role
// change runs.
const QColor kTeamRemoveRed{0xB8, 0x12, 0x24};

// The initials of a person in a 40-pixel circle: navy for the signed-in user, the
// theme's light tint otherwise. The size ignores the text scale.
class TeamAvatar : public QWidget
{
public:
    // The initials are worked out once, here. A changed label still reaches the screen because
    // rebuildRows() creates new avatars instead of updating old ones.
    TeamAvatar(const QString &label, bool self, QWidget *parent)
        : QWidget(parent), m_initials(initials(label, QStringLiteral("TO"))), m_self(self)
    {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Read on each paint rather than stored, so a repaint after a theme change picks up the
        // new tones.
        const PrimaryTones tones = themePrimaryTones(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_self ? kTeamSelfAvatar : tones.light);
        painter.drawEllipse(QRectF(rect()));
        QFont font = painter.font();
        font.setPixelSize(14);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(m_self ? colors::white : tones.dark);
        painter.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
    bool m_self;
};

// One row of the team list: a light blue ground on the signed-in user's row, a rule
// above every row but the first.
class TeamRow : public QWidget
{
public:
    TeamRow(bool self, bool first, QWidget *parent) : QWidget(parent), m_self(self), m_first(first) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The ground has to come first: painted after the rule, it would cover the line on the
        // signed-in user's own row.
        if (m_self)
            painter.fillRect(rect(), kTeamSelfRow);
        if (!m_first)
            painter.fillRect(QRect(0, 0, width(), 1), colors::line);
    }

private:
    bool m_self;
    bool m_first;
};

// Wrapping is on for every text made here, so long names and addresses grow in height instead of
// being cut. The parent owns the label.
TextLabel *teamText(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(size, weight);
    label->setTextColor(color);
    label->setWrapping(true);
    return label;
}

// The amber note of the confirmation when the change concerns one's own access.
class OwnAccessWarning : public QWidget
{
public:
    explicit OwnAccessWarning(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("company-team-own-warning"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        row->addWidget(new IconView(Icon(IconKind::warning), 20, colors::amber, this), 0, Qt::AlignTop);
        row->addWidget(teamText(QStringLiteral("Diese Änderung betrifft deinen eigenen Zugriff."), 14, 600,
                                colors::amber, this),
                       1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withAlpha(colors::amber, 90), 1));
        painter.setBrush(withAlpha(colors::amber, 20));
        // A one-pixel pen is centred on its path, so the outline is moved in by half a pixel. At a
        // width of 200 the path runs from 0.5 to 199.5 and the stroke fills exactly the pixels 0
        // and 199; without the inset half of it would fall outside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// Reloads the core data without waiting; a failure is of no concern here.
QCoro::Task<void> startTeamCoreReload(AppController &controller)
{
    // The caller drops the task, so nobody could receive an exception; it has to end here. The
    // controller is held by reference and must outlive the load.
    try {
        // A named local lives in the coroutine's frame and so stays valid for the whole wait.
        const CoreLoadOptions options;
        co_await controller.loadCoreData(options);
    } catch (...) {
    }
}

} // namespace

CompanyTeamPage::CompanyTeamPage(AppController &controller, qint64 companyId, QString companyName,
                                 QWidget *parent)
    : QWidget(parent), m_controller(controller), m_companyId(companyId), m_companyName(std::move(companyName))
{
    setObjectName(QStringLiteral("company-team-page"));
    setAccessibleName(QStringLiteral("Team & Rollen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new PageTopBar(QStringLiteral("Team & Rollen"), m_companyName.trimmed(), this);
    bar->setObjectName(QStringLiteral("company-team-app-bar"));
    bar->addBackButton(this);
    QToolButton *reload = createTopBarIconButton(IconKind::refresh, QStringLiteral("Aktualisieren"),
                                                 QStringLiteral("company-team-refresh"), bar);
    // F5 runs the same load.
    auto *pageRefresh = new PageRefresh(this, [this] { load(); });
    // Pressing this during a running load starts a second one; load() then ignores the answer of
    // the first.
    connect(reload, &QToolButton::clicked, pageRefresh, &PageRefresh::reload);
    bar->addAction(reload);
    column->addWidget(bar);

    auto *scroll = new PageScrollArea(this, &companyPagePadding);
    scroll->setObjectName(QStringLiteral("company-team-scroll"));
    QWidget *content = scroll->content();
    QVBoxLayout *contentColumn = scroll->contentLayout();
    contentColumn->setSpacing(16);

    // Visible only while loading with an empty list; a reload with entries on screen does not
    // bring it back.
    m_skeleton = new DataListSkeleton(2, QStringLiteral("Teamzugriffe werden geladen"), content);
    m_skeleton->setObjectName(QStringLiteral("company-team-loading"));
    contentColumn->addWidget(m_skeleton);

    // refresh() shows and hides this host, not the error widget inside it.
    m_errorHost = new QWidget(content);
    auto *errorColumn = new QVBoxLayout(m_errorHost);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    // The retry callback is kept by the error widget, so it holds a guarded pointer and does
    // nothing once the page is gone.
    const QPointer<CompanyTeamPage> self(this);
    m_error = new DataListError(
        QStringLiteral("Die Teamzugriffe konnten nicht geladen werden."),
        [self] {
            if (self)
                self->load();
        },
        m_errorHost);
    m_error->setObjectName(QStringLiteral("company-team-error"));
    errorColumn->addWidget(m_error);
    contentColumn->addWidget(m_errorHost);

    m_memberNotice = new CompanyNoticeBox(
        QStringLiteral("Nur Owner können ändern"),
        QStringLiteral("Nur ein Owner darf Rollen ändern oder Zugriffe entfernen."), content);
    m_memberNotice->setObjectName(QStringLiteral("company-team-member-notice"));
    contentColumn->addWidget(m_memberNotice);

    // The team card: a heading with the counts, then one row per access.
    auto *teamCard = new Card(content);
    teamCard->setObjectName(QStringLiteral("company-team-list"));
    m_teamCard = teamCard;
    auto *teamColumn = new QVBoxLayout(teamCard);
    // One pixel in from the sides, so the rows' grounds stay inside the border.
    teamColumn->setContentsMargins(1, 16, 1, 8);
    teamColumn->setSpacing(0);
    auto *header = new QWidget(teamCard);
    auto *headerColumn = new QVBoxLayout(header);
    // Fifteen pixels here plus the one of the card's layout put the heading 16 pixels in. The rows
    // use the same 15, so both share one left edge.
    headerColumn->setContentsMargins(15, 0, 15, 12);
    headerColumn->setSpacing(2);
    TextLabel *heading = teamText(QStringLiteral("Team"), 17, 800, colors::ink, header);
    heading->setAccessibleDescription(QStringLiteral("Überschrift"));
    headerColumn->addWidget(heading);
    m_countLine = teamText(QString(), 13, 600, colors::muted, header);
    m_countLine->setObjectName(QStringLiteral("company-team-count"));
    headerColumn->addWidget(m_countLine);
    teamColumn->addWidget(header);
    auto *divider = new QWidget(teamCard);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(colors::line.name()));
    teamColumn->addWidget(divider);
    // The rows get a host of their own, so rebuildRows() can empty its layout completely without
    // touching the heading or the divider.
    auto *rowsHost = new QWidget(teamCard);
    m_rows = new QVBoxLayout(rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    teamColumn->addWidget(rowsHost);
    contentColumn->addWidget(teamCard);

    m_rolesCard = createRolesCard();
    // createRolesCard() returns a widget without a parent; from here on the content widget owns
    // it. The same goes for the add card below.
    m_rolesCard->setParent(content);
    contentColumn->addWidget(m_rolesCard);
    m_addCard = createAddMemberCard();
    m_addCard->setParent(content);
    contentColumn->addWidget(m_addCard);
    // Takes up spare height, so a short list keeps its cards at the top instead of spreading them
    // out.
    contentColumn->addStretch(1);
    // The stretch of 1 gives the scrolling part all remaining height, which keeps the action bar
    // at the bottom edge.
    column->addWidget(new AdaptiveContentFrame(scroll, kCompanyPageContentWidth, this), 1);

    m_addButton = createButton(QStringLiteral("Mitglied hinzufügen"), ButtonVariant::filled);
    m_addButton->setObjectName(QStringLiteral("company-team-add"));
    m_addButton->setMinimumHeight(48);
    m_addBusy = new ButtonBusyState(m_addButton);
    m_addBusy->setIdleIcon(kitIcon(Icon(AreaIcon::personAdd), colors::white));
    // The Return key in the e-mail field takes the same way. addMember() checks the lock and the
    // role itself, so neither caller has to.
    connect(m_addButton, &QPushButton::clicked, this, [this] { addMember(); });
    m_actionBar = new CompanyActionBar(m_addButton, nullptr, nullptr, this);
    m_actionBar->setObjectName(QStringLiteral("company-team-action-bar"));
    column->addWidget(m_actionBar);

    // The list follows the signed-in user (a sign-in as someone else changes who is "Du").
    connect(&m_controller, &AppController::changed, this, [this] { refresh(); });
    // Must stay behind the creation of all widgets, because refresh() uses them without null
    // checks. m_loading starts as true, so this first call shows the skeleton.
    refresh();
    // The returned task is dropped on purpose of the flow: the coroutine runs on by itself and
    // reports through refresh().
    load();
}

// Returns a card without a parent; the caller has to adopt it.
QWidget *CompanyTeamPage::createRolesCard()
{
    auto *lines = new QWidget;
    auto *linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(10);
    const QList<QPair<CompanyAccessRole, QString>> roles = {
        {CompanyAccessRole::owner, QStringLiteral("Verwalten Unternehmensdaten und Teamzugriffe.")},
        {CompanyAccessRole::member, QStringLiteral("Arbeiten mit Kunden und Dokumenten.")}};
    for (const auto &[role, text] : roles) {
        auto *line = new QWidget(lines);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *pillColumn = new QWidget(line);
        // A fixed width for the pills lines up the descriptions: each starts at 84 plus 8 spacing,
        // 92 pixels in, whatever the length of the role's name.
        pillColumn->setFixedWidth(84);
        auto *pillBox = new QHBoxLayout(pillColumn);
        pillBox->setContentsMargins(0, 0, 0, 0);
        pillBox->addWidget(createCompanyRolePill(role, pillColumn), 0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(pillColumn, 0, Qt::AlignTop);
        row->addWidget(teamText(text, 14, 500, colors::muted, line), 1);
        linesColumn->addWidget(line);
    }
    auto *card = new DocumentInfoCard(QStringLiteral("Rollen"), nullptr, {lines}, 12, 16);
    card->setObjectName(QStringLiteral("company-team-roles"));
    return card;
}

// Sets m_email, which refresh() and addMember() rely on, so it has to run before the first
// refresh. The card comes back without a parent.
QWidget *CompanyTeamPage::createAddMemberCard()
{
    AppTextFieldOptions options;
    options.label = QStringLiteral("E-Mail-Adresse");
    options.key = QStringLiteral("company-team-email");
    options.hint = QStringLiteral("lena.maier@beispiel.at");
    options.helperText = QStringLiteral("Der Benutzer braucht bereits ein Torvana-Konto. Er startet als "
                                        "Mitglied; die Rolle änderst du danach in "
                                        "der Liste.");
    options.keyboardType = FieldKeyboardType::email;
    // An error belongs to the text it was raised for, so the first edit removes it. m_email is
    // looked up when the callback runs, which is why the callback can be written before the field
    // exists.
    options.onChanged = [this](const QString &) { m_email->setErrorText(QString()); };
    m_email = new AppTextField(std::move(options));
    // Either label may be absent, hence the checks. The raised limits leave room for the long
    // helper text and for longer error messages.
    if (m_email->helperLabel())
        m_email->helperLabel()->setMaxLines(4);
    if (m_email->errorLabel())
        m_email->errorLabel()->setMaxLines(3);
    connect(m_email->lineEdit(), &QLineEdit::returnPressed, this, [this] { addMember(); });
    auto *card = new DocumentInfoCard(QStringLiteral("Mitglied hinzufügen"), nullptr, {m_email}, 12, 8);
    card->setObjectName(QStringLiteral("company-team-add-card"));
    return card;
}

// Gives the removal question a usable ending for a blank name: a name of spaces only is trimmed to
// nothing and becomes "dieses Unternehmen".
QString CompanyTeamPage::companyLabel() const
{
    const QString name = m_companyName.trimmed();
    return name.isEmpty() ? QStringLiteral("dieses Unternehmen") : name;
}

// Built anew on each call from the signed-in user and the current list, never cached, so a changed
// role or another sign-in takes effect at the next refresh().
CompanyTeamViewer CompanyTeamPage::viewer() const
{
    return CompanyTeamViewer::of(m_controller.user(), m_entries);
}

bool CompanyTeamPage::showsOwnerView() const
{
    // A failed reload counts as a failure only if there is nothing to show. With three entries on
    // screen and m_loadError set, failedEmpty is false and the owner keeps the list and its
    // actions.
    const bool failedEmpty = m_loadError && m_entries.isEmpty();
    return !m_loading && !failedEmpty && viewer().isOwner();
}

// The one place that turns state into what is on screen. It may be called at any time after
// construction and replaces all rows, so no pointer to a row or its buttons may be kept across it.
void CompanyTeamPage::refresh()
{
    const bool failedEmpty = m_loadError && m_entries.isEmpty();
    const bool listShown = !m_loading && !failedEmpty;
    const bool owner = showsOwnerView();
    // m_busy stands for a running add, m_changingUserId for the user whose role or access is being
    // changed. Either one locks the actions of the whole page.
    const bool locked = m_busy || m_changingUserId.has_value();
    m_skeleton->setVisible(m_loading);
    m_errorHost->setVisible(!m_loading && failedEmpty);
    m_memberNotice->setVisible(listShown && !owner);
    // Exactly one of skeleton, error and team card is visible: loading shows the first, a failure
    // without entries the second, everything else the third.
    m_teamCard->setVisible(listShown);
    m_rolesCard->setVisible(listShown);
    m_addCard->setVisible(listShown && owner);
    m_actionBar->setVisible(owner);
    m_email->setEnabled(!locked);
    m_addBusy->setBusy(m_busy);
    // A change in a row only disables the add button; the busy look is kept for an add.
    m_addBusy->setAvailable(!m_changingUserId.has_value());
    m_countLine->setText(QString::number(m_entries.size()) + QStringLiteral(" Benutzer · ") +
                         QString::number(companyOwnerCount(m_entries)) + QStringLiteral(" Owner"));
    rebuildRows();
}

void CompanyTeamPage::rebuildRows()
{
    // takeAt() hands over the layout item but deleting the item does not delete its widget, so
    // both are disposed of separately.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater() waits for the event loop, so the old row is hidden at once to keep it
            // from showing beside the new ones. The delay also matters when a row's own button
            // starts the rebuild: it is not destroyed in the middle of its signal.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget *host = m_rows->parentWidget();
    if (m_entries.isEmpty()) {
        auto *empty = teamText(QStringLiteral("Für dieses Unternehmen sind keine Benutzer eingetragen."), 14,
                               600, colors::muted, host);
        empty->setContentsMargins(16, 14, 16, 14);
        m_rows->addWidget(empty);
        // A child created under a parent that is already on screen starts hidden, so it is shown
        // explicitly, as are the rows below.
        empty->show();
        return;
    }
    // Worked out once, so that all rows of one rebuild are judged against the same viewer.
    const CompanyTeamViewer current = viewer();
    for (const CompanyAccessEntry &entry : m_entries) {
        QWidget *row = accessRow(entry, current, host);
        m_rows->addWidget(row);
        row->show();
    }
}

QWidget *CompanyTeamPage::accessRow(const CompanyAccessEntry &entry, const CompanyTeamViewer &current,
                                    QWidget *parent)
{
    const bool self = current.isSelf(entry);
    const QString label = entry.label();
    // The count tells whether this is the first row. That works only because rebuildRows() empties
    // the layout beforehand and adds each row before it asks for the next.
    auto *row = new TeamRow(self, m_rows->count() == 0, parent);
    row->setObjectName(QStringLiteral("company-team-member-") + QString::number(entry.userId));
    row->setAccessibleName(label);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(15, 12, 15, 12);
    layout->setSpacing(12);
    layout->addWidget(new TeamAvatar(label, self, row), 0, Qt::AlignTop);

    auto *text = new QWidget(row);
    auto *textColumn = new QVBoxLayout(text);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(2);
    auto *firstLine = new QWidget(text);
    auto *firstRow = new QHBoxLayout(firstLine);
    firstRow->setContentsMargins(0, 0, 0, 0);
    firstRow->setSpacing(8);
    TextLabel *name =
        teamText(self ? label + QStringLiteral(" · Du") : label, 15, 700, colors::ink, firstLine);
    name->setObjectName(QStringLiteral("company-team-label"));
    firstRow->addWidget(name, 1);
    firstRow->addWidget(createCompanyRolePill(entry.role, firstLine), 0, Qt::AlignTop);
    textColumn->addWidget(firstLine);
    // The address gets its own line only beside a display name; if either is empty the row makes
    // do with the label.
    if (!entry.displayName.isEmpty() && !entry.email.isEmpty())
        textColumn->addWidget(teamText(entry.email, 13, 500, colors::muted, text));

    if (showsOwnerView()) {
        // The last owner gets a hint in place of the buttons, so the list offers no way to leave
        // the company without an owner. The test runs on each rebuild: once a second owner is
        // appointed, the buttons appear.
        if (isLastCompanyOwner(entry, m_entries)) {
            TextLabel *last =
                teamText(QStringLiteral("Letzter Owner – ernenne vor einer Änderung einen weiteren Owner."),
                         13, 600, colors::muted, text);
            last->setObjectName(QStringLiteral("company-team-last-owner"));
            last->setContentsMargins(0, 6, 0, 0);
            textColumn->addWidget(last);
        } else {
            const bool locked = m_busy || m_changingUserId.has_value();
            auto *actions = new QWidget(text);
            auto *actionRow = new QHBoxLayout(actions);
            actionRow->setContentsMargins(0, 8, 0, 0);
            actionRow->setSpacing(8);
            QPushButton *role =
                createButton(QStringLiteral("Rolle ändern"), ButtonVariant::outlined, std::nullopt, actions);
            role->setObjectName(QStringLiteral("company-team-role-") + QString::number(entry.userId));
            role->setAccessibleName(QStringLiteral("Rolle von ") + label + QStringLiteral(" ändern"));
            role->setMinimumHeight(48);
            role->setEnabled(!locked);
            const QPointer<CompanyTeamPage> self(this);
            // The entry is captured by value. m_entries can be replaced while the button exists,
            // and a reference into it would then dangle.
            connect(role, &QPushButton::clicked, this, [self, entry] {
                if (self)
                    self->changeRole(entry);
            });
            actionRow->addWidget(role, 1);
            // An empty optional never equals an id, so without a running change no row shows the
            // spinner, and during one only the row concerned.
            if (m_changingUserId == entry.userId) {
                auto *spinnerBox = new QWidget(actions);
                spinnerBox->setFixedSize(48, 48);
                auto *spinner = new BusyIndicator(22, kTeamRemoveRed, 2.5, spinnerBox);
                // Centres the spinner: (48 - 22) / 2 is 13 on both axes.
                spinner->move(13, 13);
                actionRow->addWidget(spinnerBox);
            } else {
                const QString tooltip = QStringLiteral("Zugriff von ") + label + QStringLiteral(" entfernen");
                auto *remove = new ListSquareIconButton(
                    [](QPainter &painter, const QRectF &rect, const QColor &color) {
                        paintIcon(painter, Icon(IconKind::deleteBin), rect, color);
                    },
                    tooltip,
                    [self, entry] {
                        if (self)
                            self->removeAccess(entry);
                    },
                    kTeamRemoveRed, QStringLiteral("company-team-remove-") + QString::number(entry.userId),
                    actions);
                remove->setEnabled(!locked);
                actionRow->addWidget(remove);
            }
            textColumn->addWidget(actions);
        }
    }
    layout->addWidget(text, 1);
    return row;
}

// Fetches the accesses and replaces the list. Overlapping calls are allowed; the newest one
// decides what is shown.
QCoro::Task<void> CompanyTeamPage::load()
{
    QPointer self(this);
    // Two quick reloads get, say, 1 and 2. When the answer to 1 arrives the member already stands
    // at 2, so it is discarded, even if it comes in last.
    const int sequence = ++m_loadSequence;
    // A reload keeps the list on screen.
    m_loading = m_entries.isEmpty();
    m_loadError = false;
    refresh();
    // Success and failure are both collected in locals first. The page may be gone when the answer
    // arrives, so no member is touched before the check below.
    std::exception_ptr failure;
    QList<CompanyAccessEntry> entries;
    try {
        const QList<QJsonObject> maps = co_await fetchCompanyAccesses(m_controller, m_companyId);
        for (const QJsonObject &map : maps)
            entries.append(CompanyAccessEntry::fromMap(map));
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer has to be tested first, since reading m_loadSequence of a destroyed page would
    // be invalid.
    if (!self || sequence != m_loadSequence)
        co_return;
    m_loading = false;
    // A failure leaves m_entries as it was, so earlier entries stay visible.
    if (failure)
        m_loadError = true;
    else
        m_entries = sortCompanyAccesses(entries);
    refresh();
}

// An exception from the request passes through to the caller, which turns it into a message. The
// arguments are taken by value and so live in the coroutine's frame across the wait.
QCoro::Task<CompanyAccessEntry> CompanyTeamPage::saveAccess(QString email, CompanyAccessRole role)
{
    QPointer self(this);
    const QJsonValue answer =
        co_await saveCompanyAccess(m_controller, m_companyId, email, companyAccessRoleValue(role));
    // The list takes over what the server answered, not what was sent.
    const CompanyAccessEntry saved = CompanyAccessEntry::fromMap(asMap(answer));
    if (self) {
        m_entries = mergeCompanyAccess(m_entries, saved);
        // The caller's lock is still set at this point, so the rows show the new role but stay
        // disabled until the caller clears the lock and refreshes again.
        refresh();
    }
    // The entry is returned even if the page is gone; callers have to check their own pointer
    // before using a member.
    co_return saved;
}

// Works in two requests: read the list again, then save the address as a member. Both the address
// check before them and the one between them can end the add with an error at the field.
QCoro::Task<void> CompanyTeamPage::addMember()
{
    QPointer self(this);
    if (m_busy || m_changingUserId || !viewer().isOwner())
        co_return;
    const QString email = m_email->text().trimmed();
    if (const std::optional<QString> problem = validateNewMemberEmail(email, m_entries)) {
        m_email->setErrorText(*problem);
        co_return;
    }
    m_email->setErrorText(QString());
    // Set before the first wait, so a second click or Return ends at the guard above instead of
    // sending the address twice.
    m_busy = true;
    refresh();
    std::exception_ptr failure;
    // Tells afterwards which request failed: still false means the list could not be read, true
    // means the failure came later.
    bool reloaded = false;
    CompanyAccessEntry saved;
    try {
        // The same request changes a role: look again so that a member added meanwhile
        // (perhaps as owner) is never sent as a new member.
        const QList<QJsonObject> maps = co_await fetchCompanyAccesses(m_controller, m_companyId);
        reloaded = true;
        QList<CompanyAccessEntry> current;
        for (const QJsonObject &map : maps)
            current.append(CompanyAccessEntry::fromMap(map));
        if (!self)
            co_return;
        ++m_loadSequence; // an older load must not bring back the list before this one
        m_entries = sortCompanyAccesses(current);
        // The same check as above, now against the fresh list. If a colleague added the address in
        // the meantime, the add stops here and cannot turn that person's owner role into a
        // member's.
        if (const std::optional<QString> problem = validateNewMemberEmail(email, m_entries)) {
            // This exit skips the common ending below, so it has to release the lock itself.
            m_busy = false;
            m_email->setErrorText(*problem);
            refresh();
            co_return;
        }
        saved = co_await saveAccess(email, CompanyAccessRole::member);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_busy = false;
    if (failure && !reloaded) {
        // The list could not be read again: that is what failed, not the address.
        snack(this, AppNotice::fromError(failure,
                                         QStringLiteral("Die Teamzugriffe konnten nicht geladen werden.")));
    } else if (failure) {
        snack(this, companyAccessErrorNotice(failure, CompanyAccessChange::add));
    } else {
        // Cleared only on success; after a failure the address stays in the field for another try.
        // The new row is already there, merged by saveAccess().
        m_email->setText(QString());
        snack(this, saved.label() + QStringLiteral(" wurde als Mitglied hinzugefügt."),
              FeedbackSeverity::success);
    }
    refresh();
}

// Asks for confirmation of a role change or a removal. It changes no state of the page, so a
// refusal leaves nothing to undo.
QCoro::Task<bool> CompanyTeamPage::confirmAccessChange(bool ownAccess, QString confirmLabel, QString details,
                                                       QString message, QString title, bool destructive)
{
    auto *extra = new QWidget;
    extra->setMaximumWidth(480);
    auto *extraColumn = new QVBoxLayout(extra);
    extraColumn->setContentsMargins(0, 0, 0, 0);
    extraColumn->setSpacing(12);
    if (ownAccess)
        extraColumn->addWidget(new OwnAccessWarning(extra));
    TextLabel *detailText = teamText(details, 14, 600, colors::muted, extra);
    detailText->setObjectName(QStringLiteral("company-team-confirm-details"));
    extraColumn->addWidget(detailText);
    ConfirmDialogOptions options;
    options.destructive = destructive;
    options.details = extra;
    if (!destructive)
        options.tone = ConfirmDialogTone::info;
    const std::optional<bool> confirmed =
        co_await confirmDialog(this, std::move(confirmLabel), std::move(message), std::move(title), options);
    // Comparing the optional with true makes both a refusal and an empty answer count as no.
    co_return confirmed == true;
}

// The entry is a copy, because the list may be replaced while the sheet, the dialog or the request
// is open.
QCoro::Task<void> CompanyTeamPage::changeRole(CompanyAccessEntry entry)
{
    QPointer self(this);
    if (m_busy || m_changingUserId || !showsOwnerView())
        co_return;
    const CompanyAccessRole present = entry.role;
    // Captures only the present role, not the page, so building the sheet does not depend on the
    // page's state.
    AppSheetBuilder builder = [present](AppBottomSheet *sheet) -> QWidget * {
        auto *body = new QWidget;
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->setSpacing(10);
        const QPointer<AppBottomSheet> owner(sheet);
        for (const CompanyAccessRole role : {CompanyAccessRole::owner, CompanyAccessRole::member}) {
            const QString subtitle = role == CompanyAccessRole::owner
                                         ? QStringLiteral("Verwaltet Unternehmensdaten und Teamzugriffe.")
                                         : QStringLiteral("Arbeitet mit Kunden und Dokumenten.");
            // The choice travels as an int through the QVariant given to close() and is turned
            // back into the enum after the wait.
            const int value = int(role);
            bodyColumn->addWidget(new AppChoiceCard(
                companyAccessRoleLabel(role), subtitle, std::nullopt, role == present,
                [owner, value] {
                    if (owner)
                        owner->close(QVariant(value));
                },
                QStringLiteral("company-team-role-option-") + companyAccessRoleValue(role), body));
        }
        return body;
    };
    const QString sheetTitle = QStringLiteral("Rolle ändern");
    const QString sheetSubtitle = entry.label();
    const std::optional<int> picked =
        co_await showAppSheet<int>(this, std::move(builder), sheetTitle, sheetSubtitle);
    // An empty result or the role the user already has ends here, without a question or a request.
    // The test for an empty result must precede the dereference.
    if (!self || !picked || CompanyAccessRole(*picked) == present)
        co_return;
    const CompanyAccessRole role = CompanyAccessRole(*picked);
    const QString message =
        entry.label() +
        (role == CompanyAccessRole::owner
             ? QStringLiteral(" wird Owner und darf Unternehmensdaten sowie Teamzugriffe verwalten.")
             : QStringLiteral(" wird Mitglied und darf keine Teamzugriffe mehr verwalten."));
    const bool own = viewer().isSelf(entry);
    const QString confirmLabel = QStringLiteral("Rolle ändern");
    const QString details = QStringLiteral("Die neue Rolle gilt sofort für alle Unternehmensbereiche.");
    const QString title = QStringLiteral("Rolle ändern?");
    const bool confirmed = co_await confirmAccessChange(own, confirmLabel, details, message, title);
    // The lock is checked again because it is not held while the sheet and the dialog are open;
    // another change may have started since the guard at the top.
    if (!self || !confirmed || m_busy || m_changingUserId)
        co_return;
    m_changingUserId = entry.userId;
    refresh();
    std::exception_ptr failure;
    CompanyAccessEntry saved;
    try {
        // The request identifies the user by e-mail address and is the same one that adds a
        // member; only the role differs.
        saved = co_await saveAccess(entry.email, role);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_changingUserId.reset();
    // The success message names the role from the server's answer, not the one picked in the
    // sheet.
    if (failure)
        snack(this, companyAccessErrorNotice(failure, CompanyAccessChange::roleChange));
    else
        snack(this,
              saved.label() + QStringLiteral(" ist jetzt ") + companyAccessRoleLabel(saved.role) +
                  QStringLiteral("."),
              FeedbackSeverity::success);
    // Lifts the lock on all rows. If the users gave up their own owner role, this is also where
    // the owner's actions stay hidden, as viewer() judges the merged list.
    refresh();
}

// Follows the pattern of changeRole(): guard, question, second guard, lock, request. It differs at
// the end, where removing one's own access leaves the page instead of updating it.
QCoro::Task<void> CompanyTeamPage::removeAccess(CompanyAccessEntry entry)
{
    QPointer self(this);
    if (m_busy || m_changingUserId || !showsOwnerView())
        co_return;
    const bool own = viewer().isSelf(entry);
    const QString confirmLabel = QStringLiteral("Zugriff entfernen");
    const QString details = QStringLiteral("Der Benutzer kann danach nicht mehr auf Kunden, Angebote oder "
                                           "Rechnungen dieses Unternehmens zugreifen.");
    const QString message =
        entry.label() + QStringLiteral(" verliert den Zugriff auf ") + companyLabel() + QStringLiteral(".");
    const QString title = QStringLiteral("Zugriff entfernen?");
    const bool confirmed = co_await confirmAccessChange(own, confirmLabel, details, message, title, true);
    if (!self || !confirmed || m_busy || m_changingUserId)
        co_return;
    m_changingUserId = entry.userId;
    refresh();
    // Going back to the root may destroy this page, and with it m_controller. The guarded local
    // pointer survives in the coroutine's frame and can still be tested afterwards.
    const QPointer<AppController> controller(&m_controller);
    std::exception_ptr failure;
    try {
        co_await removeCompanyAccess(m_controller, m_companyId, entry.userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so each of the exits below leaves the page
    // unlocked.
    m_changingUserId.reset();
    if (failure) {
        snack(this, companyAccessErrorNotice(failure, CompanyAccessChange::removal));
        // The entry is still in the list; this only brings its buttons back in place of the
        // spinner.
        refresh();
        co_return;
    }
    if (own) {
        // The user has left the company: back to the root, and the next core load picks
        // the company list anew.
        if (Navigator *navigator = Navigator::of(this))
            navigator->popToFirst();
        // From popToFirst() on only locals are used, as the page can no longer be relied on.
        if (controller) {
            startTeamCoreReload(*controller);
        }
        co_return;
    }
    const qint64 removed = entry.userId;
    // The row is dropped locally by user id, without another fetch. If a reload has already
    // removed it, nothing happens.
    m_entries.removeIf([removed](const CompanyAccessEntry &item) { return item.userId == removed; });
    // Also renews the owner count and the last-owner hint: with two owners and one of them
    // removed, the other now shows the hint instead of buttons.
    refresh();
    snack(this, entry.label() + QStringLiteral(" hat keinen Zugriff mehr."), FeedbackSeverity::success);
}

} // namespace torvana
