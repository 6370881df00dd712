/*
 * Builds a scrolling menu page from the controller's current values and the rows that the areas
 * registered. build() makes the whole content anew, arrangeGroups() hangs the finished groups into
 * one or two columns, and updateActionWord() shows or hides one label by window width. The
 * constructor wires the triggers: a controller change rebuilds only if shownState() differs, a
 * palette change queues a rebuild, and resizes only rearrange what is there. Since content is
 * replaced while the page lives on, pointers into it are reset by build(), and the scroll area and
 * viewport tracker must exist before its first run.
 */
#include "shell/more_page.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "kit/adaptive_content_frame.h"
#include "kit/app_count_badge.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/area_glyphs.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/flow_layout.h"
#include "kit/icon_tile.h"
#include "kit/icons.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/shell_icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"
#include "shell/areas.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Follows the company card and also each group, so the last group keeps the same distance from the
// legal links.
constexpr int kGroupGap = 20;
constexpr int kColumnGap = 16;

// The company card's leading tile: the company's initials, or a building without one.
class CompanyTile : public QWidget
{
public:
    // Initials and tones are fixed here; a change of company or theme reaches the tile only when
    // build() makes a new one.
    CompanyTile(const QString &initials, const PrimaryTones &tones, QWidget *parent)
        : QWidget(parent), m_initials(initials), m_tones(tones)
    {
        setObjectName(QStringLiteral("more-company-tile"));
        // The class has no Q_OBJECT macro, so this dynamic property lets code holding a plain
        // QWidget pointer read the initials.
        setProperty("initials", initials);
        setFixedSize(44, 44);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QString initials() const { return m_initials; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors::tintBorder, 1));
        painter.setBrush(m_tones.light);
        // A 1 px pen is centred on its path, so the half-pixel inset keeps the border inside the
        // widget: the 44 px edge runs from 0.5 to 43.5 and the stroke covers 0 to 44.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        if (m_initials.isEmpty()) {
            // Centred in the tile: 11 + 22 + 11 = 44.
            paintIcon(painter, IconKind::business, QRectF(11, 11, 22, 22), m_tones.dark);
            return;
        }
        painter.setPen(m_tones.dark);
        painter.setFont(kitFont(14, 700));
        painter.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
    PrimaryTones m_tones;
};

// No company, a company without a usable name and a name of blanks all come out as an empty
// string, so companyCard() needs just one check for them.
QString trimmedName(const std::optional<QJsonObject> &company)
{
    return company ? asString(company->value(QStringLiteral("name"))).trimmed() : QString();
}

// The title is also part of the group's object name in build(), for example "more-group-Arbeiten",
// so rewording it changes that name too. The switch has no default, which lets the compiler warn
// when a MoreGroup value is added without a title.
QString groupTitle(MoreGroup group)
{
    switch (group) {
    case MoreGroup::work:
        return QStringLiteral("Arbeiten");
    case MoreGroup::evaluate:
        return QStringLiteral("Auswerten");
    case MoreGroup::account:
        return QStringLiteral("Konto");
    case MoreGroup::help:
        return QStringLiteral("Hilfe");
    }
    return {};
}

} // namespace

void registerMoreDestination(AreaRegistry &registry)
{
    DestinationContribution more;
    more.destination = Destination::more;
    more.icon = Icon(IconKind::moreHorizontal);
    // Always the last one.
    more.order = 1000;
    more.inPalette = false;
    // Captures nothing and reads the controller and the registry from the context when the page is
    // made. The page gets no parent here, so whoever calls the builder has to take it over.
    more.buildPage = [](const DestinationContext &context) {
        return new MorePage(*context.controller, *context.areas);
    };
    registry.addDestination(more);
}

QWidget *createMorePage(AppController &controller)
{
    return new MorePage(controller);
}

MorePage::MorePage(AppController &controller, QWidget *parent) : MorePage(controller, appAreas(), parent) {}

// Both the controller and the registry are kept as references, so they have to outlive the page.
MorePage::MorePage(AppController &controller, const AreaRegistry &areas, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_areas(areas)
{
    setObjectName(QStringLiteral("more-page"));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("more-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The viewport, not the page, decides the column count: its width also changes when the
    // vertical scroll bar comes or goes, which sends no resize to the page. Events before the
    // first build() do nothing, because arrangeGroups() returns while m_groups is null.
    m_scroll->viewport()->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AdaptiveContentFrame(m_scroll, kMaxWidth, this));

    // The padding is part of the list width, so a new viewport class can change the column count
    // as well as the margins. m_column is null until the first build().
    m_viewport = new ViewportTracker(this, [this] {
        if (m_column)
            m_column->setContentsMargins(morePagePadding());
        arrangeGroups();
        updateActionWord();
    });
    connect(&controller, &AppController::changed, this, [this] {
        // The controller changes often (loads, presence); only what the page shows rebuilds it.
        if (shownState() != m_shownState)
            build();
    });
    // A change of display settings can alter the scaled width while the window keeps its size, so
    // no resize event would update the word.
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] { updateActionWord(); });
    build();
}

// The entries are compared by position as one list. "-" marks a missing company and cannot be
// mistaken for the number of an existing one. A further controller value that a row displays has
// to be added here, or a change of that value alone will not refresh the page.
QStringList MorePage::shownState() const
{
    const AppController &c = m_controller;
    const std::optional<QJsonObject> company = c.selectedCompany();
    return {company ? QString::number(asInt(company->value(QStringLiteral("id")))) : QStringLiteral("-"),
            company ? asString(company->value(QStringLiteral("name"))) : QString(),
            QString::number(c.companies().size()),
            c.user() ? asString(c.user()->value(QStringLiteral("displayName"))) : QString(),
            QString::number(c.customerCount()),
            QString::number(c.overdueInvoiceCount())};
}

void MorePage::build()
{
    m_shownState = shownState();
    // Keep the reader where they were: the new content replaces the old one in place.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // takeWidget() hands the old content over to the caller, so it has to be disposed of here.
    if (QWidget *old = m_scroll->takeWidget()) {
        // A row's own click may have caused this rebuild; it goes once that click is done.
        old->hide();
        old->deleteLater();
    }
    // The old groups stay alive until the deferred delete, so their QPointers are not null yet.
    // Without clearing, arrangeGroups() would move them into the new columns.
    m_leftGroups.clear();
    m_rightGroups.clear();

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("more-content"));
    content->setAutoFillBackground(false);
    m_content = content;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(morePagePadding());
    m_column->setSpacing(0);

    m_column->addWidget(companyCard());
    m_column->addSpacing(kGroupGap);

    // A group without rows yields null instead of a bare heading. A new menu has no parent until
    // arrangeGroups() puts it into a column.
    const auto group = [](const QString &title, const QList<AppMenuRow *> &rows) -> AppMenuGroup * {
        if (rows.isEmpty())
            return nullptr;
        auto *menu = new AppMenuGroup(title, rows);
        menu->setObjectName(QStringLiteral("more-group-") + title);
        return menu;
    };
    for (const MoreGroup side : {MoreGroup::work, MoreGroup::evaluate}) {
        if (AppMenuGroup *menu = group(groupTitle(side), rowsOf(side)))
            m_leftGroups.append(menu);
    }
    // These two are appended even when null; fill() in arrangeGroups() skips such entries.
    m_rightGroups.append(group(groupTitle(MoreGroup::account), rowsOf(MoreGroup::account)));
    m_rightGroups.append(group(groupTitle(MoreGroup::help), rowsOf(MoreGroup::help)));

    auto *groups = new QWidget(content);
    groups->setObjectName(QStringLiteral("more-groups"));
    m_groups = new QHBoxLayout(groups);
    m_groups->setContentsMargins(0, 0, 0, 0);
    m_groups->setSpacing(kColumnGap);
    m_leftColumn = new QWidget(groups);
    m_rightColumn = new QWidget(groups);
    for (QWidget *side : {m_leftColumn.data(), m_rightColumn.data()}) {
        auto *layout = new QVBoxLayout(side);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Equal stretch gives both columns the same width.
        m_groups->addWidget(side, 1, Qt::AlignTop);
    }
    m_column->addWidget(groups);
    // The new columns are empty, so they must be filled even if the column count is the same as
    // before; this defeats the early return in arrangeGroups().
    m_arranged = false;
    arrangeGroups();

    m_column->addWidget(legalLinks());
    m_column->addSpacing(12);
    m_column->addWidget(signOutButton());
    m_column->addSpacing(14);
    auto *version = new TextLabel(kVersionLine, content);
    version->setObjectName(QStringLiteral("more-app-version"));
    version->setTextFont(13, 400);
    version->setTextColor(colors::muted);
    version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_column->addWidget(version);
    m_column->addStretch(1);

    // Set only once the layout is complete, as QScrollArea needs the widget to have its layout by
    // then.
    m_scroll->setWidget(content);
    // The search goes through parents, so it has to come after arrangeGroups() has put the groups
    // under the content. The pointer is null when no row brings such a slot.
    m_liveChatBadgeSlot = content->findChild<QWidget *>(QStringLiteral("more-live-chat-badge-slot"));
    updateActionWord();
    // setValue() clamps to the bar's current range, so an old position beyond it ends at the
    // limit.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Serves both the column's margins and the width calculation in arrangeGroups(), so the two cannot
// drift apart.
QMargins MorePage::morePagePadding() const
{
    if (m_viewport->isDesktop())
        return adaptivePagePadding(AppViewportClass::desktop);
    return {16, 16, 16, 24};
}

// The action word depends on name and count: no name gives "Anlegen", a named company with one in
// the list "Verwalten", with two or more "Wechseln". The tap opens the companies page in all three
// cases.
QWidget *MorePage::companyCard()
{
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    const QString name = trimmedName(company);
    const PrimaryTones tones = themePrimaryTones(this);

    auto *card = new Card;
    card->setObjectName(QStringLiteral("more-company"));
    card->setMinimumHeight(72);
    card->setOnTap([this] { open([this] { return createCompaniesPage(m_controller); }); });
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 12, 14);
    row->setSpacing(12);

    row->addWidget(new CompanyTile(name.isEmpty() ? QString() : initials(name), tones, card), 0,
                   Qt::AlignVCenter);

    auto *title = new TextLabel(name.isEmpty() ? QStringLiteral("Kein Unternehmen") : name, card);
    title->setObjectName(QStringLiteral("more-company-name"));
    title->setTextFont(16, 700);
    title->setTextColor(colors::ink);
    title->setMaxLines(2);
    // The title takes the spare width and may wrap to two lines, while the action word keeps to
    // one.
    row->addWidget(title, 1, Qt::AlignVCenter);

    QString word;
    if (name.isEmpty())
        word = QStringLiteral("Anlegen");
    else
        word =
            m_controller.companies().size() <= 1 ? QStringLiteral("Verwalten") : QStringLiteral("Wechseln");
    auto *action = new TextLabel(word, card);
    action->setObjectName(QStringLiteral("more-company-action"));
    action->setTextFont(14, 700);
    action->setTextColor(tones.dark);
    action->setWrapping(false);
    row->addWidget(action, 0, Qt::AlignVCenter);
    m_actionWord = action;

    auto *chevron = new IconTile(IconKind::chevronRight, 24, 20, colors::muted, card);
    row->addWidget(chevron, 0, Qt::AlignVCenter);

    // The card reads as the company; the action word only repeats what a tap does.
    card->setAccessibleName(title->text());
    // Has to run after the last child is added. Presses then fall through labels and icons to the
    // card, which holds the tap handler.
    for (QWidget *child : card->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return card;
}

// An area can withhold a row by returning no value for the current controller state. That is asked
// again on each build(), so a row appears or goes only with a rebuild.
QList<AppMenuRow *> MorePage::rowsOf(MoreGroup group)
{
    QList<AppMenuRow *> rows;
    for (const MoreRowContribution &contribution : m_areas.moreRows(group)) {
        if (const std::optional<MoreRow> row = contribution.row(m_controller))
            rows << menuRow(*row);
    }
    return rows;
}

AppMenuRow *MorePage::menuRow(const MoreRow &row)
{
    AppMenuRow::Options options;
    options.subtitle = row.subtitle;
    // The builder is copied into the handler because the row it comes from is a local of the loop
    // in rowsOf() and is gone long before a tap.
    options.onTap = [this, buildPage = row.buildPage] { open(buildPage); };
    options.trailing = row.buildTrailing ? row.buildTrailing() : nullptr;
    options.key = row.key;
    return new AppMenuRow(row.icon, row.title, std::move(options));
}

QWidget *MorePage::legalLinks()
{
    auto *links = new QWidget;
    links->setObjectName(QStringLiteral("more-legal-links"));
    // Side by side and centred; on a short width they wrap onto a second line.
    auto *flow = new FlowLayout(4, 0, links);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setCentered(true);
    const QList<std::pair<QString, QString>> pages{
        {QStringLiteral("AGB"), kTermsUrl},
        {QStringLiteral("Impressum"), kImprintUrl},
        {QStringLiteral("Datenschutz"), kPrivacyUrl},
    };
    for (const auto &[label, url] : pages) {
        QPushButton *button = createButton(label, ButtonVariant::text, std::nullopt, links);
        button->setObjectName(QStringLiteral("more-legal-") + label.toLower());
        // The url is captured by copy, since the list it comes from ends with this function.
        connect(button, &QPushButton::clicked, this, [this, url] { launchExternalUrl(this, url); });
        flow->addWidget(button);
    }
    return links;
}

QWidget *MorePage::signOutButton()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    QPushButton *button = createButton(QStringLiteral("Abmelden"), ButtonVariant::outlined);
    button->setObjectName(QStringLiteral("more-logout"));
    button->setIcon(kitIcon(AreaIcon::signOut, colors::destructiveRed));
    button->setIconSize(QSize(18, 18));
    // The selectors match the object name set above; renaming the button drops these colours.
    button->setStyleSheet(QStringLiteral("QPushButton#more-logout { color: #B81224; border-color: #B81224; }"
                                         "QPushButton#more-logout:hover { background-color: #FFF1F2; }"
                                         "QPushButton#more-logout:pressed { background-color: #FFE8EA; }"));
    button->setMinimumHeight(48);
    button->setMaximumWidth(420);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A sign-out the user chose: at once, without asking.
    connect(button, &QPushButton::clicked, this, [this] { m_controller.logout(); });
    // Full width up to 420, centred in what is left.
    row->addStretch(1);
    // The large stretch leaves the side spacers almost nothing until the maximum applies: in a 300
    // px box the button gets about 299, in a 600 px box it stops at 420 and 90 remain on either
    // side.
    row->addWidget(button, 1000);
    row->addStretch(1);
    return box;
}

// Only listens: the event goes on to the base class, so the scroll area still handles its own
// resize.
bool MorePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        arrangeGroups();
    return QWidget::eventFilter(watched, event);
}

void MorePage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Tiles and icons take the theme's tones when they are made: a new brand colour rebuilds them.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) &&
        m_content && !m_rebuildQueued) {
        // One theme change can send several palette events; the flag folds them into a single
        // rebuild. Queuing it keeps build() from replacing widgets while the event is still being
        // delivered, and the call is dropped if the page is destroyed first.
        m_rebuildQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before build(), so a palette change during the rebuild can queue
                // another.
                m_rebuildQueued = false;
                build();
            },
            Qt::QueuedConnection);
    }
}

void MorePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateActionWord();
}

void MorePage::arrangeGroups()
{
    if (!m_groups)
        return;
    const QMargins padding = morePagePadding();
    // With the 16 px side margins, a viewport of 872 gives 840 and reaches two columns, while 871
    // gives 839 and stays with one.
    const int listWidth = m_scroll->viewport()->width() - padding.left() - padding.right();
    const bool two = listWidth >= kTwoColumnWidth;
    // Resizes come in quick succession; widgets are moved only when the column count flips or
    // build() has made new columns.
    if (two == m_twoColumns && m_arranged)
        return;
    m_twoColumns = two;
    m_arranged = true;

    // Each column stands on its own, so a taller group on one side leaves no gap on the other.
    const auto fill = [](QWidget *column, const QList<QPointer<AppMenuGroup>> &groups) {
        auto *layout = static_cast<QVBoxLayout *>(column->layout());
        // Deletes the layout items only: spacers vanish, but the group widgets behind the items
        // live on and can be placed again.
        while (QLayoutItem *item = layout->takeAt(0))
            delete item;
        for (const auto &menu : groups) {
            if (!menu)
                continue;
            menu->setParent(column);
            layout->addWidget(menu);
            layout->addSpacing(kGroupGap);
            // Needed because setParent() hides a widget, even one that was visible before.
            menu->show();
        }
        layout->addStretch(1);
    };
    // In one column the right groups follow the left ones: work, evaluate, account, help.
    fill(m_leftColumn, two ? m_leftGroups : m_leftGroups + m_rightGroups);
    fill(m_rightColumn, two ? m_rightGroups : QList<QPointer<AppMenuGroup>>());
    // A box layout gives a hidden widget no room, so the left column then has the full width
    // without the gap.
    m_rightColumn->setVisible(two);
}

// Measures the whole window, not the card. A scaled width of exactly kActionWordWidth still shows
// the word.
void MorePage::updateActionWord()
{
    if (!m_actionWord)
        return;
    const double width = DisplaySettings::instance().scaledWidth(window()->width());
    m_actionWord->setVisible(width >= kActionWordWidth);
}

// The page is made at the moment of the tap, not when the menu is built. The builder must be set,
// as calling an empty std::function throws.
void MorePage::open(const std::function<QWidget *()> &buildPage)
{
    push(this, buildPage());
}

} // namespace torvana
