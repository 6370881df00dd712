#include "shell/more_page.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "kit/adaptive_content_frame.h"
#include "kit/app_count_badge.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/icon_tile.h"
#include "kit/icons.h"
#include "kit/navigation.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"
#include "shell/page_factory.h"
#include "shell/shell_icons.h"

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

constexpr int kGroupGap = 20;
constexpr int kColumnGap = 16;

// The More page's own icons in the kit's catalogue.
enum class MoreIcon {
    calendarRepeat,
    list,
    ruler,
    chartSearch,
    calculator,
    headset,
    feedback,
    flag,
    signOut
};

using namespace glyph;

void drawCalendarRepeat(QPainter &p)
{
    p.drawPath(polyline({{4, 20}, {4, 5.5}, {20, 5.5}, {20, 11}}));
    p.drawLine(QPointF(4, 10), QPointF(20, 10));
    p.drawLine(QPointF(8, 3.5), QPointF(8, 7));
    p.drawLine(QPointF(16, 3.5), QPointF(16, 7));
    p.drawLine(QPointF(4, 20), QPointF(11, 20));
    QPainterPath arc;
    arc.arcMoveTo(QRectF(13, 13, 7, 7), 90);
    arc.arcTo(QRectF(13, 13, 7, 7), 90, 270);
    p.drawPath(arc);
    p.drawPath(polyline({{14.6, 12.2}, {16.5, 13}, {15.6, 14.8}}));
}

void drawList(QPainter &p)
{
    for (double y : {6.5, 12.0, 17.5}) {
        dot(p, 5, y, 1.2);
        p.drawLine(QPointF(9, y), QPointF(20, y));
    }
}

void drawRuler(QPainter &p)
{
    p.drawPath(polyline({{3, 15}, {15, 3}, {21, 9}, {9, 21}}, true));
    p.drawLine(QPointF(7, 11), QPointF(9, 13));
    p.drawLine(QPointF(10, 8), QPointF(13, 11));
    p.drawLine(QPointF(13, 5), QPointF(15, 7));
}

void drawChartSearch(QPainter &p)
{
    p.drawLine(QPointF(4, 20), QPointF(4, 12));
    p.drawLine(QPointF(8, 20), QPointF(8, 8));
    p.drawLine(QPointF(12, 20), QPointF(12, 13));
    p.drawPath(circle(16.5, 8.5, 3.5));
    p.drawLine(QPointF(19, 11), QPointF(21, 13));
}

void drawCalculator(QPainter &p)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
    p.drawPath(body);
    p.drawPath(polyline({{8, 6.5}, {16, 6.5}, {16, 9.5}, {8, 9.5}}, true));
    for (double y : {13.5, 17.0})
        for (double x : {9.0, 12.0, 15.0})
            dot(p, x, y, 0.9);
}

void drawHeadset(QPainter &p)
{
    p.drawPath(circle(12, 9.5, 3.2));
    QPainterPath body;
    body.moveTo(5.5, 20.5);
    body.cubicTo(6, 17, 8.6, 15.2, 12, 15.2);
    body.cubicTo(15.4, 15.2, 18, 17, 18.5, 20.5);
    p.drawPath(body);
    QPainterPath band;
    band.arcMoveTo(QRectF(5.5, 3, 13, 13), 180);
    band.arcTo(QRectF(5.5, 3, 13, 13), 180, -180);
    p.drawPath(band);
    p.drawLine(QPointF(18.5, 9.5), QPointF(18.5, 11.5));
    p.drawPath(polyline({{18.5, 11.5}, {17, 13}, {14.5, 13}}));
}

void drawFeedback(QPainter &p)
{
    QPainterPath bubble;
    bubble.moveTo(4, 18.5);
    bubble.lineTo(4, 6);
    bubble.quadTo(4, 4, 6, 4);
    bubble.lineTo(18, 4);
    bubble.quadTo(20, 4, 20, 6);
    bubble.lineTo(20, 14);
    bubble.quadTo(20, 16, 18, 16);
    bubble.lineTo(7.5, 16);
    bubble.closeSubpath();
    p.drawPath(bubble);
    p.drawLine(QPointF(12, 7), QPointF(12, 10.5));
    dot(p, 12, 13, 1.1);
}

void drawFlag(QPainter &p)
{
    p.drawLine(QPointF(5, 21), QPointF(5, 4));
    QPainterPath cloth;
    cloth.moveTo(5, 4.5);
    cloth.cubicTo(9, 2.5, 11, 6.5, 15, 4.5);
    cloth.lineTo(19, 4.5);
    cloth.lineTo(19, 13.5);
    cloth.cubicTo(15, 15.5, 11, 11.5, 5, 13.5);
    p.drawPath(cloth);
}

void drawSignOut(QPainter &p)
{
    p.drawPath(polyline({{10, 4}, {5, 4}, {5, 20}, {10, 20}}));
    p.drawLine(QPointF(9.5, 12), QPointF(20, 12));
    p.drawPath(polyline({{16, 8}, {20, 12}, {16, 16}}));
}

void drawIcon(QPainter &p, MoreIcon icon)
{
    switch (icon) {
    case MoreIcon::calendarRepeat:
        return drawCalendarRepeat(p);
    case MoreIcon::list:
        return drawList(p);
    case MoreIcon::ruler:
        return drawRuler(p);
    case MoreIcon::chartSearch:
        return drawChartSearch(p);
    case MoreIcon::calculator:
        return drawCalculator(p);
    case MoreIcon::headset:
        return drawHeadset(p);
    case MoreIcon::feedback:
        return drawFeedback(p);
    case MoreIcon::flag:
        return drawFlag(p);
    case MoreIcon::signOut:
        return drawSignOut(p);
    }
}

// The company card's leading tile: the company's initials, or a building without one.
class CompanyTile : public QWidget
{
public:
    CompanyTile(const QString &initials, const PrimaryTones &tones, QWidget *parent)
        : QWidget(parent), m_initials(initials), m_tones(tones)
    {
        setObjectName(QStringLiteral("more-company-tile"));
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
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        if (m_initials.isEmpty()) {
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

QString trimmedName(const std::optional<QJsonObject> &company)
{
    return company ? asString(company->value(QStringLiteral("name"))).trimmed() : QString();
}

} // namespace

MorePage::MorePage(AppController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("more-page"));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("more-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AdaptiveContentFrame(m_scroll, kMaxWidth, this));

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
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] { updateActionWord(); });
    build();
}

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
    if (QWidget *old = m_scroll->takeWidget()) {
        // A row's own click may have caused this rebuild; it goes once that click is done.
        old->hide();
        old->deleteLater();
    }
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

    const auto group = [](const QString &title, const QList<AppMenuRow *> &rows) -> AppMenuGroup * {
        if (rows.isEmpty())
            return nullptr;
        auto *menu = new AppMenuGroup(title, rows);
        menu->setObjectName(QStringLiteral("more-group-") + title);
        return menu;
    };
    for (AppMenuGroup *menu : {group(QStringLiteral("Arbeiten"), workRows()),
                               group(QStringLiteral("Auswerten"), evaluateRows())}) {
        if (menu)
            m_leftGroups.append(menu);
    }
    m_rightGroups.append(group(QStringLiteral("Konto"), accountRows()));
    m_rightGroups.append(group(QStringLiteral("Hilfe"), helpRows()));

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
        m_groups->addWidget(side, 1, Qt::AlignTop);
    }
    m_column->addWidget(groups);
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

    m_scroll->setWidget(content);
    updateActionWord();
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QMargins MorePage::morePagePadding() const
{
    if (m_viewport->isDesktop())
        return adaptivePagePadding(AppViewportClass::desktop);
    return {16, 16, 16, 24};
}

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
    for (QWidget *child : card->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return card;
}

QList<AppMenuRow *> MorePage::workRows()
{
    AppController &c = m_controller;
    QList<AppMenuRow *> rows;
    const qint64 customers = c.customerCount();
    const QString customerText =
        customers == 1 ? QStringLiteral("1 Kunde") : QString::number(customers) + QStringLiteral(" Kunden");
    rows << menuRow(
        IconKind::people, QStringLiteral("Kunden"), customerText,
        [this] { return createCustomerListPage(m_controller, false); }, QStringLiteral("more-customers"));

    QWidget *badge = nullptr;
    const qint64 overdue = c.overdueInvoiceCount();
    if (overdue >= 1) {
        const QString label = overdue == 1
                                  ? QStringLiteral("1 überfällige Rechnung")
                                  : QString::number(overdue) + QStringLiteral(" überfällige Rechnungen");
        // The badge caps its text at "99+"; a huge count must not overflow the int.
        badge = new AppCountBadge(int(std::min<qint64>(overdue, 1000)), label);
        badge->setObjectName(QStringLiteral("more-dunning-badge"));
    }
    rows << menuRow(
        ShellIcon::notificationImportant, QStringLiteral("Mahnungen"),
        QStringLiteral("Überfällige Rechnungen mahnen"),
        [this] { return createDunningPage(m_controller, false); }, QStringLiteral("more-dunning"), badge);
    rows << menuRow(
        MoreIcon::calendarRepeat, QStringLiteral("Wiederkehrende Rechnungen"),
        QStringLiteral("Vorlagen mit festem Rhythmus"),
        [this] { return createRecurringInvoiceListPage(m_controller); }, QStringLiteral("more-recurring"));
    rows << menuRow(MoreIcon::list, QStringLiteral("Leistungsvorlagen"),
                    QStringLiteral("Wiederverwendbare Positionen"),
                    [this] { return createServiceTemplatesPage(m_controller); });
    if (c.selectedCompany()) {
        rows << menuRow(MoreIcon::ruler, QStringLiteral("Eigene Einheiten"),
                        QStringLiteral("Für Positionen und Vorlagen"),
                        [this] { return createCustomUnitsPage(m_controller); });
    }
    return rows;
}

QList<AppMenuRow *> MorePage::evaluateRows()
{
    QList<AppMenuRow *> rows;
    rows << menuRow(MoreIcon::chartSearch, QStringLiteral("Transaktionsanalyse"),
                    QStringLiteral("George-JSON als PDF auswerten"),
                    [this] { return createTransactionAnalysisPage(m_controller); });
    rows << menuRow(MoreIcon::calculator, QStringLiteral("Rechner"),
                    QStringLiteral("SVS, Kleinunternehmer, UID und USt."),
                    [this] { return createToolsPage(m_controller); });
    rows << menuRow(IconKind::download, QStringLiteral("Export"),
                    QStringLiteral("Rechnungs-ZIP und Kunden-VCF"),
                    [this] { return createExportPage(m_controller); });
    return rows;
}

QList<AppMenuRow *> MorePage::accountRows()
{
    AppController &c = m_controller;
    QList<AppMenuRow *> rows;
    rows << menuRow(IconKind::business, QStringLiteral("Unternehmen"),
                    QStringLiteral("Firmendaten, Bankdaten und Branding"),
                    [this] { return createCompaniesPage(m_controller); });
    if (const std::optional<QJsonObject> company = c.selectedCompany()) {
        const qint64 id = asInt(company->value(QStringLiteral("id")));
        const QString name = asString(company->value(QStringLiteral("name")));
        rows << menuRow(IconKind::people, QStringLiteral("Team & Rollen"),
                        QStringLiteral("Benutzer und Zugriffe verwalten"),
                        [this, id, name] { return createCompanyTeamPage(m_controller, id, name); });
    }
    rows << menuRow(ShellIcon::designTools, QStringLiteral("Rechnungsdesigner"),
                    QStringLiteral("Vorlagen auswählen und JRXML pflegen"),
                    [this] { return createInvoiceDesignerPage(m_controller); });

    const QString displayName =
        c.user() ? asString(c.user()->value(QStringLiteral("displayName"))).trimmed() : QString();
    rows << menuRow(
        IconKind::person, QStringLiteral("Profil"),
        displayName.isEmpty() ? QStringLiteral("Benutzer") : displayName,
        [this] { return createProfileSecurityPage(m_controller, ProfileSecuritySection::profile); },
        QStringLiteral("more-profile"));
    rows << menuRow(
        IconKind::shield, QStringLiteral("Sicherheit"), QStringLiteral("Passwort, 2FA und Passkeys"),
        [this] { return createProfileSecurityPage(m_controller, ProfileSecuritySection::security); },
        QStringLiteral("more-security"));
    return rows;
}

QList<AppMenuRow *> MorePage::helpRows()
{
    QList<AppMenuRow *> rows;
    // The unread badge of the support chat goes into this slot once it exists; until then
    // the slot is empty and takes no room.
    auto *slot = new QWidget;
    slot->setObjectName(QStringLiteral("more-live-chat-badge-slot"));
    auto *slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_liveChatBadgeSlot = slot;
    rows << menuRow(
        MoreIcon::headset, QStringLiteral("Live-Chat"), QStringLiteral("Mit dem Support schreiben"),
        [this] { return createLiveChatPage(m_controller); }, QStringLiteral("more-live-chat"), slot);
    rows << menuRow(MoreIcon::feedback, QStringLiteral("Feedback"),
                    QStringLiteral("Feedback oder Fehler melden"),
                    [this] { return createFeedbackPage(m_controller); });
    rows << menuRow(MoreIcon::flag, QStringLiteral("Einrichtung"),
                    QStringLiteral("Geführter Start für dein Unternehmen"),
                    [this] { return createOnboardingPage(m_controller); });
    return rows;
}

AppMenuRow *MorePage::menuRow(Icon icon, const QString &title, const QString &subtitle,
                              std::function<QWidget *()> buildPage, const QString &key, QWidget *trailing)
{
    AppMenuRow::Options options;
    options.subtitle = subtitle;
    options.onTap = [this, buildPage = std::move(buildPage)] { open(buildPage); };
    options.trailing = trailing;
    options.key = key;
    return new AppMenuRow(icon, title, std::move(options));
}

QWidget *MorePage::legalLinks()
{
    auto *links = new QWidget;
    links->setObjectName(QStringLiteral("more-legal-links"));
    auto *row = new QHBoxLayout(links);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch(1);
    const QList<std::pair<QString, QString>> pages{
        {QStringLiteral("AGB"), kTermsUrl},
        {QStringLiteral("Impressum"), kImprintUrl},
        {QStringLiteral("Datenschutz"), kPrivacyUrl},
    };
    for (const auto &[label, url] : pages) {
        QPushButton *button = createButton(label, ButtonVariant::text, std::nullopt, links);
        button->setObjectName(QStringLiteral("more-legal-") + label.toLower());
        connect(button, &QPushButton::clicked, this, [this, url] { launchExternalUrl(this, url); });
        row->addWidget(button);
    }
    row->addStretch(1);
    return links;
}

QWidget *MorePage::signOutButton()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    QPushButton *button = createButton(QStringLiteral("Abmelden"), ButtonVariant::outlined);
    button->setObjectName(QStringLiteral("more-logout"));
    button->setIcon(kitIcon(MoreIcon::signOut, colors::destructiveRed));
    button->setIconSize(QSize(18, 18));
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
    row->addWidget(button, 1000);
    row->addStretch(1);
    return box;
}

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
        m_rebuildQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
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
    const int listWidth = m_scroll->viewport()->width() - padding.left() - padding.right();
    const bool two = listWidth >= kTwoColumnWidth;
    if (two == m_twoColumns && m_arranged)
        return;
    m_twoColumns = two;
    m_arranged = true;

    // Each column stands on its own, so a taller group on one side leaves no gap on the other.
    const auto fill = [](QWidget *column, const QList<QPointer<AppMenuGroup>> &groups) {
        auto *layout = static_cast<QVBoxLayout *>(column->layout());
        while (QLayoutItem *item = layout->takeAt(0))
            delete item;
        for (const auto &menu : groups) {
            if (!menu)
                continue;
            menu->setParent(column);
            layout->addWidget(menu);
            layout->addSpacing(kGroupGap);
            menu->show();
        }
        layout->addStretch(1);
    };
    fill(m_leftColumn, two ? m_leftGroups : m_leftGroups + m_rightGroups);
    fill(m_rightColumn, two ? m_rightGroups : QList<QPointer<AppMenuGroup>>());
    m_rightColumn->setVisible(two);
}

void MorePage::updateActionWord()
{
    if (!m_actionWord)
        return;
    const double width = DisplaySettings::instance().scaledWidth(window()->width());
    m_actionWord->setVisible(width >= kActionWordWidth);
}

void MorePage::open(const std::function<QWidget *()> &buildPage)
{
    push(this, buildPage());
}

} // namespace torvana
