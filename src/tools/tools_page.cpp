/*
 * Builds a page that shows one of five calculators at a time under a chip bar and lists the others
 * as menu rows. A tool is built when it is first chosen, kept in m_tools and afterwards only
 * hidden, so its inputs survive switching. Each tool pairs a build method, which creates inputs
 * and a result card, with a refresh method, which reads inputs and member state and fills the
 * card. Input callbacks store their state first and then call refresh. The UID check also waits
 * for a service in a coroutine, with m_uidBusy and m_uidResult carrying its state.
 */
#include "tools/tools_page.h"

#include "core/api_error.h"
#include "core/formatting.h"
#include "customers/customer_api.h"
#include "customers/vat_id.h"
#include "kit/adaptive_content_frame.h"
#include "kit/app_combo_box.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/app_segmented.h"
#include "kit/app_text_field.h"
#include "kit/area_glyphs.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/decimal_text_field.h"
#include "kit/feedback.h"
#include "kit/flow_layout.h"
#include "kit/icons.h"
#include "kit/list_filter_chip_bar.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/sheet_choice_chip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/tools_icons.h"
#include "kit/tools_panel.h"
#include "kit/tools_status_note.h"
#include "platform/display_settings.h"
#include "tools/tool_parts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVariantAnimation>

namespace torvana {

namespace {

// Shows under each field why its number cannot be used; true when all can.
bool toolsFieldsUsable(std::initializer_list<DecimalTextField *> fields)
{
    bool usable = true;
    // The loop does not stop at the first problem, so with two bad fields both show their message.
    for (DecimalTextField *field : fields) {
        const QString problem = calculatorNumberProblem(field->text());
        // An empty problem is written too, which removes the message left from an earlier input.
        field->field()->setErrorText(problem);
        usable = usable && problem.isEmpty();
    }
    return usable;
}

constexpr int kToolsMaxWidth = 760;
constexpr int kToolsScrollMs = 220;
constexpr int kUidCountryWidth = 112;
// At exactly 300 the drop-down takes 112 and the gap 12, which leaves 300 - 112 - 12 = 176 for the
// number field.
constexpr int kUidSideBySideWidth = 300;

// One entry feeds both ways to a tool: the chip uses key and shortLabel, the menu row uses key,
// title, subtitle and icon.
struct ToolDefinition
{
    QString key;
    QString shortLabel;
    QString title;
    QString subtitle;
    Icon icon;
};

// The list is built on the first call and then shared. Its order is the order of the chips and
// menu rows. A new key also needs a branch in buildToolControls and in activeResultCard, otherwise
// it falls through to the "sv" tool there.
const QList<ToolDefinition> &toolDefinitions()
{
    static const QList<ToolDefinition> definitions = {
        {QStringLiteral("sv"), QStringLiteral("SVS"), QStringLiteral("SVS- und Steuer-Schätzung"),
         QStringLiteral("Sozialversicherung und Einkommensteuer"), Icon(AreaIcon::calculator)},
        {QStringLiteral("small"), QStringLiteral("Kleinunternehmer"),
         QStringLiteral("Kleinunternehmer-Rechner"),
         QStringLiteral("Umsatzgrenze ") + formatWholeMoney(kSmallBusinessLimit) + QStringLiteral(" brutto"),
         Icon(ToolsIcon::gavel)},
        {QStringLiteral("uid"), QStringLiteral("UID"), QStringLiteral("UID-Nummer prüfen"),
         QStringLiteral("Gültigkeit über VIES abfragen"), Icon(ToolsIcon::verifiedBadge)},
        {QStringLiteral("vat"), QStringLiteral("Netto-Brutto"), QStringLiteral("Netto-Brutto-Rechner"),
         QStringLiteral("Netto, USt. und Brutto berechnen"), Icon(IconKind::euro)},
        {QStringLiteral("check"), QStringLiteral("Rechnungs-Check"), QStringLiteral("Rechnungs-Check"),
         QStringLiteral("Pflichtangaben nach § 11 UStG"), Icon(ToolsIcon::checklist)},
    };
    return definitions;
}

// An en dash and a blank before what is taken off.
QString toolsMinus(double amount)
{
    return QStringLiteral("\u2013 ") + formatMoney(amount);
}

// Missing, empty and blank-only values all end as "-", so the row never shows an empty value.
QString uidRowText(const QJsonValue &value)
{
    const QString text = asString(value).trimmed();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The country drop-down and the number field: side by side when the width allows it,
// else the field under the drop-down.
class ToolsUidInputRow : public QWidget
{
public:
    ToolsUidInputRow(QWidget *country, QWidget *number, QWidget *parent) : QWidget(parent)
    {
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(12);
        // When the two are stacked, the fixed-width drop-down is narrower than the row. AlignLeft
        // keeps it at the left edge, where it would otherwise be centred.
        m_layout->addWidget(country, 0, Qt::AlignTop | Qt::AlignLeft);
        m_layout->addWidget(number, 1, Qt::AlignTop);
    }

    bool isSideBySide() const { return m_layout->direction() == QBoxLayout::LeftToRight; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The limit is compared with the width as DisplaySettings scales it, not with the raw
        // width, so the display settings can also decide when the row stacks.
        const bool wide = DisplaySettings::instance().scaledWidth(width()) >= kUidSideBySideWidth;
        const QBoxLayout::Direction direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_layout->direction() != direction)
            m_layout->setDirection(direction);
    }

private:
    QBoxLayout *m_layout;
};

// Gives back two things: the host widget as return value and its layout through the reference. The
// build methods add an input panel and then a result card, 16 apart.
QWidget *toolsColumn(QWidget *parent, QVBoxLayout *&column)
{
    auto *host = new QWidget(parent);
    column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    return host;
}

} // namespace

// The order matters. The build methods parent their widgets to the scroll area's widget, so
// m_scroll must be set first, and both slots must exist before the first tool and the menu rows
// are put into them.
ToolsPage::ToolsPage(AppController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("tools-page"));
    setAccessibleName(QStringLiteral("Rechner"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new PageTopBar(QStringLiteral("Rechner"),
                               QStringLiteral("SVS, Kleinunternehmer, UID und USt."), this);
    bar->setObjectName(QStringLiteral("tools-app-bar"));
    bar->addBackButton(this);
    column->addWidget(bar);

    auto *scroll = new PageScrollArea(nullptr, &toolsPagePadding);
    scroll->setObjectName(QStringLiteral("tools-scroll"));
    m_scroll = scroll;
    QWidget *content = scroll->content();
    QVBoxLayout *contentColumn = scroll->contentLayout();

    QList<ListFilterChipData> chips;
    for (const ToolDefinition &tool : toolDefinitions())
        chips.append(ListFilterChipData{tool.key, tool.shortLabel, std::nullopt});
    // A chip and a menu row both go through selectTool, which keeps the chip bar, the visible tool
    // and the list of other tools in step.
    m_switcher = new ListFilterChipBar(
        chips, m_activeTool, [this](const QString &key) { selectTool(key); },
        QStringLiteral("Rechner wählen"), QMargins(), content);
    m_switcher->setObjectName(QStringLiteral("tools-switcher"));
    contentColumn->addWidget(m_switcher);
    contentColumn->addSpacing(16);

    // The two slots are layouts that keep a fixed place between switcher and disclaimer. Tools and
    // the menu group are added to them later without disturbing the order of the page.
    m_toolSlot = new QVBoxLayout;
    m_toolSlot->setContentsMargins(0, 0, 0, 0);
    m_toolSlot->setSpacing(0);
    contentColumn->addLayout(m_toolSlot);
    contentColumn->addSpacing(16);

    m_moreSlot = new QVBoxLayout;
    m_moreSlot->setContentsMargins(0, 0, 0, 0);
    contentColumn->addLayout(m_moreSlot);
    contentColumn->addSpacing(16);

    auto *note = new ToolsStatusNote(
        ToolsNoteTone::info, QString(),
        QStringLiteral("Die Rechner liefern Schätzungen und ersetzen keine steuerliche Beratung."), false,
        content);
    note->setObjectName(QStringLiteral("tools-disclaimer"));
    contentColumn->addWidget(note);
    contentColumn->addStretch(1);

    column->addWidget(new AdaptiveContentFrame(scroll, kToolsMaxWidth, this), 1);

    // Only the active tool is built here; the others wait until selectTool asks for them.
    QWidget *first = buildToolControls(m_activeTool);
    m_toolSlot->addWidget(first);
    rebuildMoreTools();
}

// Ends a scroll that is still running before the page's child widgets, among them the scroll bar
// it moves, are destroyed.
ToolsPage::~ToolsPage()
{
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
}

// The branches mirror those of buildToolControls, including the fallback to the "sv" card. The
// pointer is null when the card is not built yet or is hidden, for instance after a number that
// cannot be used or before a UID result.
ToolResultCard *ToolsPage::activeResultCard() const
{
    ToolResultCard *card = nullptr;
    if (m_activeTool == QLatin1String("small"))
        card = m_smallResult;
    else if (m_activeTool == QLatin1String("uid"))
        card = m_uidResultCard;
    else if (m_activeTool == QLatin1String("vat"))
        card = m_vatResult;
    else if (m_activeTool == QLatin1String("check"))
        card = m_checkResult;
    else
        card = m_svResult;
    // isHidden looks at the card's own state, not at its ancestors, so a card counts as present
    // even while the page itself is not on screen.
    return card && !card->isHidden() ? card : nullptr;
}

// Swaps the visible tool. Choosing the active tool again does nothing, so neither the focus nor
// the scroll position changes then.
void ToolsPage::selectTool(const QString &key)
{
    if (key == m_activeTool)
        return;
    // Leaving a tool closes the keyboard.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // The old tool must be looked up while m_activeTool still holds its key. It is hidden, not
    // deleted, and keeps its texts and its result.
    if (QWidget *current = m_tools.value(m_activeTool))
        current->hide();
    // Set before rebuildMoreTools runs, because that method leaves out the tool named here.
    m_activeTool = key;
    m_switcher->setSelectedValue(key);
    QWidget *next = buildToolControls(key);
    // A tool built on an earlier visit is still in the layout, so only a new one is added.
    if (m_toolSlot->indexOf(next) < 0)
        m_toolSlot->addWidget(next);
    next->show();
    rebuildMoreTools();
    scrollToTop();
}

void ToolsPage::scrollToTop()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->value() <= 0)
        return;
    // An earlier scroll must end first, or two animations would write different values to the same
    // bar.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    if (DisplaySettings::instance().reduceMotion()) {
        bar->setValue(0);
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(bar->value());
    animation->setEndValue(0);
    animation->setDuration(kToolsScrollMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    // The bar is the context object, so the connection ends with it and the callback cannot touch
    // a destroyed bar.
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    m_scrollAnimation = animation;
    // The animation deletes itself once it ends or is stopped. The member was set just before, so
    // that a later call or the destructor can stop it.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Replaces the whole group instead of changing rows, since each switch makes one row appear and
// another go.
void ToolsPage::rebuildMoreTools()
{
    if (m_moreTools) {
        // The tapped row may be the one going away: let its click finish first.
        m_moreTools->hide();
        // The old group lives on until the event loop deletes it. Without its name, a search for
        // "tools-more" finds only the new group.
        m_moreTools->setObjectName(QString());
        m_moreTools->deleteLater();
    }
    m_moreTools = new AppMenuGroup(QStringLiteral("Weitere Rechner"), m_scroll->widget());
    m_moreTools->setObjectName(QStringLiteral("tools-more"));
    for (const ToolDefinition &tool : toolDefinitions()) {
        if (tool.key == m_activeTool)
            continue;
        AppMenuRow::Options options;
        options.subtitle = tool.subtitle;
        options.key = QStringLiteral("tools-open-") + tool.key;
        // The callback owns a copy of the key, and selectTool takes it by reference. The row must
        // therefore outlive the call, which the delayed deletion above ensures.
        options.onTap = [this, key = tool.key] { selectTool(key); };
        m_moreTools->addRow(new AppMenuRow(tool.icon, tool.title, options, m_moreTools));
    }
    m_moreSlot->addWidget(m_moreTools);
}

// Returns the widget for a key and builds it at most once per known key. The key is first matched
// against the definitions: "vat" stays "vat", while a key that is not listed becomes "sv".
QWidget *ToolsPage::buildToolControls(const QString &key)
{
    QString known = QStringLiteral("sv");
    for (const ToolDefinition &tool : toolDefinitions()) {
        if (tool.key == key)
            known = key;
    }
    // Building again would create a second set of inputs and overwrite the members that point to
    // the first.
    if (QWidget *built = m_tools.value(known))
        return built;
    QWidget *tool = nullptr;
    if (known == QLatin1String("small"))
        tool = buildSmallBusinessTool();
    else if (known == QLatin1String("uid"))
        tool = buildUidTool();
    else if (known == QLatin1String("vat"))
        tool = buildVatTool();
    else if (known == QLatin1String("check"))
        tool = buildInvoiceCheckTool();
    else
        tool = buildSvTool();
    tool->setObjectName(QStringLiteral("tools-tool-") + known);
    // selectTool finds the widget to hide through this map, so a tool has to be stored under the
    // key by which it was chosen.
    m_tools.insert(known, tool);
    // An unknown key shows the first tool under its own name.
    if (known != key)
        m_tools.insert(key, tool);
    return tool;
}

// --- Social insurance and income tax ---

QWidget *ToolsPage::buildSvTool()
{
    // The inputs are created before the card. refreshSv returns while m_svResult is null, so a
    // change reported during building does no harm, and the call at the end fills the card for the
    // first time.
    QVBoxLayout *column = nullptr;
    QWidget *host = toolsColumn(m_scroll->widget(), column);
    auto *panel = new ToolsPanel(12, QMargins(16, 16, 16, 8), host);
    panel->addWidget(
        new ToolsPanelTitle(QStringLiteral("SVS- und Steuer-Schätzung 2026"), QString(), QString(), panel));
    m_profit = createToolAmountField(
        QStringLiteral("Jahresgewinn"), QStringLiteral("Gewinn vor Sozialversicherung und Einkommensteuer."),
        QStringLiteral("tools-profit"), QStringLiteral("30000"), [this] { refreshSv(); }, panel);
    panel->addWidget(m_profit);
    m_allowanceRow = new ToolSwitchRow(
        QStringLiteral("Gewinnfreibetrag einberechnen"),
        QStringLiteral("15 % des Gewinns, höchstens ") + formatMoney(kProfitAllowanceCap), m_withAllowance,
        [this](bool value) {
            // The member is the source of truth: refreshSv reads it for the estimate and also sets
            // the switch from it.
            m_withAllowance = value;
            refreshSv();
        },
        panel);
    m_allowanceRow->setObjectName(QStringLiteral("tools-profit-allowance"));
    panel->addWidget(m_allowanceRow);
    column->addWidget(panel);
    m_svResult = new ToolResultCard(host);
    column->addWidget(m_svResult);
    refreshSv();
    return host;
}

// Runs after every change of the profit or the switch and replaces the card's data as a whole, so
// no row of an earlier estimate remains.
void ToolsPage::refreshSv()
{
    if (!m_svResult)
        return;
    // A click does not flip the row by itself, because ToolSwitchRow overrides nextCheckState with
    // an empty body. This call is what moves the switch.
    m_allowanceRow->setValue(m_withAllowance);
    // A number the calculator cannot use is not silently counted as 0.
    m_svResult->setVisible(toolsFieldsUsable({m_profit}));
    // The estimate is computed even when the card has just been hidden. The card then holds data
    // that nobody sees until the number can be used again.
    const SvEstimate e = computeSvEstimate(m_profit->text(), m_withAllowance);
    ToolResultCardData data;
    data.title = QStringLiteral("Dir bleibt netto");
    data.headline = formatMoney(e.net);
    // The monthly figure is a plain twelfth of the year: a net of 24000 gives 2000.
    data.message = formatMoney(e.net / 12) + QStringLiteral(" pro Monat");
    data.rowsHeading = QStringLiteral("Rechenweg");
    // After label and value come emphasised, subRow and the tone of the pill. The two deductions
    // are emphasised and carry the minus; the sub-rows under them break the amounts down and carry
    // none.
    data.rows = {
        {QStringLiteral("Jahresgewinn"), formatMoney(e.profit)},
        {QStringLiteral("SVS gesamt"), toolsMinus(e.contributions), true},
        {QStringLiteral("Pensionsversicherung (18,5 %)"), formatMoney(e.pension), false, true},
        {QStringLiteral("Krankenversicherung (6,8 %)"), formatMoney(e.health), false, true},
        {QStringLiteral("Selbstständigenvorsorge (1,53 %)"), formatMoney(e.provision), false, true},
        {QStringLiteral("Unfallversicherung"), formatMoney(e.accident), false, true},
        {QStringLiteral("Einkommensteuer"), toolsMinus(e.incomeTax), true},
        {QStringLiteral("Gewinnfreibetrag"), formatMoney(e.allowance), false, true},
        {QStringLiteral("Zu versteuern"), formatMoney(e.taxable), false, true},
        {QStringLiteral("Belastungsquote"), percentLabel(e.burden), false, false, e.burdenTone},
    };
    m_svResult->setData(data);
}

// --- Small-business limit ---

QWidget *ToolsPage::buildSmallBusinessTool()
{
    // Field and slider edit the same revenue, and the field's text is the value that counts. Both
    // end in refreshSmallBusiness, which moves the slider to match the text.
    QVBoxLayout *column = nullptr;
    QWidget *host = toolsColumn(m_scroll->widget(), column);
    auto *panel = new ToolsPanel(12, QMargins(16, 16, 16, 16), host);
    panel->addWidget(
        new ToolsPanelTitle(QStringLiteral("Kleinunternehmer-Rechner"), QString(), QString(), panel));
    m_revenue = createToolAmountField(
        QStringLiteral("Jahresumsatz brutto"), QStringLiteral("Umsatz im Kalenderjahr."),
        QStringLiteral("tools-revenue"), QStringLiteral("42000"), [this] { refreshSmallBusiness(); }, panel);
    panel->addWidget(m_revenue);

    auto *sliderLine = new QWidget(panel);
    auto *sliderRow = new QHBoxLayout(sliderLine);
    sliderRow->setContentsMargins(0, 0, 0, 0);
    sliderRow->setSpacing(12);
    m_revenueSlider = new QSlider(Qt::Horizontal, sliderLine);
    m_revenueSlider->setObjectName(QStringLiteral("tools-revenue-slider"));
    // The slider counts steps, not euros. If a step were 500, position 84 would stand for 84 * 500
    // = 42000. Reading or setting its value therefore needs kRevenueSliderStep.
    m_revenueSlider->setRange(0, kRevenueSliderMaximum / kRevenueSliderStep);
    m_revenueSlider->setSingleStep(1);
    m_revenueSlider->setPageStep(10);
    m_revenueSlider->setMinimumHeight(32);
    m_revenueSlider->setAccessibleName(QStringLiteral("Jahresumsatz brutto"));
    const QString primary = themePrimaryTones(this).primary.name();
    // The handle is 20 high on a groove of 4, so a margin of -8 above and below centres it: 4 + 8
    // + 8 = 20. The radius of 10 makes it round, and the minimum height of 32 leaves room for it.
    m_revenueSlider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                       "QSlider::sub-page:horizontal { height: 4px; background: %2; border-radius: 2px; }"
                       "QSlider::handle:horizontal { background: %2; width: 20px; height: 20px;"
                       " margin: -8px 0; border-radius: 10px; }")
            .arg(colors::line.name(), primary));
    // Only moves by the user pass the flag. Without it, a typed amount between two steps would
    // move the slider, and the slider would then overwrite the text with its rounded amount.
    connect(m_revenueSlider, &QSlider::valueChanged, this, [this](int steps) {
        if (m_movingSlider)
            return;
        m_revenue->setText(revenueTextForSlider(double(steps) * kRevenueSliderStep));
        // Called directly, so the result follows the slider whether or not setText reports a
        // change. A second run would only set the same data again.
        refreshSmallBusiness();
    });
    sliderRow->addWidget(m_revenueSlider, 1);
    m_revenueSliderLabel = new TextLabel(QString(), sliderLine);
    m_revenueSliderLabel->setObjectName(QStringLiteral("tools-revenue-slider-label"));
    m_revenueSliderLabel->setTextFont(13, 600);
    m_revenueSliderLabel->setTextColor(colors::ink);
    sliderRow->addWidget(m_revenueSliderLabel);
    panel->addWidget(sliderLine);
    column->addWidget(panel);

    m_smallResult = new ToolResultCard(host);
    column->addWidget(m_smallResult);
    refreshSmallBusiness();
    return host;
}

// Brings slider, label and card in line with the text of the revenue field. The null check covers
// changes reported before the card exists.
void ToolsPage::refreshSmallBusiness()
{
    if (!m_smallResult)
        return;
    m_smallResult->setVisible(toolsFieldsUsable({m_revenue}));
    const SmallBusinessCheck check = computeSmallBusiness(m_revenue->text());
    // setValue emits valueChanged at once when the position changes, so the flag has to be raised
    // before it and lowered right after it.
    m_movingSlider = true;
    // Rounds to the nearest step, since the slider cannot stand between two: 83.6 steps become 84.
    m_revenueSlider->setValue(qRound(check.sliderPosition / kRevenueSliderStep));
    m_movingSlider = false;
    m_revenueSlider->setAccessibleDescription(formatMoney(check.sliderPosition));
    // The label shows the revenue itself, not the rounded slider position, so the exact amount
    // stays readable beside the slider.
    m_revenueSliderLabel->setText(formatMoney(check.revenue));

    ToolResultCardData data;
    data.title = QStringLiteral("Ergebnis");
    data.headline = check.headline;
    data.compactHeadline = true;
    data.message = check.message;
    data.badgeText = check.badge;
    data.badgeTone = check.tone;
    data.rows.append({QStringLiteral("Jahresumsatz"), formatMoney(check.revenue)});
    // Without a value for the room the row is left out, so the number of rows in this card varies.
    if (check.room)
        data.rows.append({QStringLiteral("Spielraum bis zur Grenze"), formatMoney(*check.room)});
    data.rows.append(
        {QStringLiteral("Grenze"), formatMoney(kSmallBusinessLimit) + QStringLiteral(" brutto")});
    data.rows.append(
        {QStringLiteral("Toleranz"), formatMoney(kSmallBusinessTolerance) + QStringLiteral(" einmalig")});
    data.rows.append({QStringLiteral("Basis"), QStringLiteral("Kalenderjahr")});
    m_smallResult->setData(data);
}

// --- Net and gross ---

QWidget *ToolsPage::buildVatTool()
{
    // Creates both amount fields and shows the one for the chosen direction. Each keeps its own
    // text when the direction changes.
    QVBoxLayout *column = nullptr;
    QWidget *host = toolsColumn(m_scroll->widget(), column);
    auto *panel = new ToolsPanel(12, QMargins(16, 16, 16, 16), host);
    panel->addWidget(
        new ToolsPanelTitle(QStringLiteral("Netto-Brutto-Rechner"), QString(), QString(), panel));
    const AppSegmented::Options directions = {{QVariant(true), QStringLiteral("Netto zu Brutto")},
                                              {QVariant(false), QStringLiteral("Brutto zu Netto")}};
    // The callback uses m_direction, m_net and m_gross, which are assigned only after this
    // constructor returns. It must not run before the tool is fully built.
    m_direction = new AppSegmented(
        directions, QVariant(m_netToGross),
        [this](const QVariant &value) {
            // Stored first, because the visibility of the fields and refreshVat both depend on it.
            m_netToGross = value.toBool();
            m_direction->setCurrent(value);
            m_net->setVisible(m_netToGross);
            m_gross->setVisible(!m_netToGross);
            refreshVat();
        },
        QStringLiteral("Rechenrichtung"), panel);
    m_direction->setObjectName(QStringLiteral("tools-vat-direction"));
    panel->addWidget(m_direction);
    m_net = createToolAmountField(
        QStringLiteral("Netto-Betrag"), QString(), QStringLiteral("tools-net"), QStringLiteral("1000"),
        [this] { refreshVat(); }, panel);
    panel->addWidget(m_net);
    // The preset fits the other two: 1000 plus 20 % is 1200, so both directions start from the
    // same figures.
    m_gross = createToolAmountField(
        QStringLiteral("Brutto-Betrag"), QString(), QStringLiteral("tools-gross"), QStringLiteral("1200"),
        [this] { refreshVat(); }, panel);
    m_gross->setVisible(!m_netToGross);
    panel->addWidget(m_gross);

    DecimalTextFieldOptions rateOptions;
    rateOptions.label = QStringLiteral("USt.-Satz");
    rateOptions.suffix = QStringLiteral("%");
    rateOptions.key = QStringLiteral("tools-vat-rate");
    rateOptions.maxFractionDigits = 8;
    // The new text is ignored here because refreshVat reads all the fields itself.
    rateOptions.onChanged = [this](const QString &) { refreshVat(); };
    m_rate = new DecimalTextField(std::move(rateOptions), panel);
    m_rate->setText(QStringLiteral("20"));
    panel->addWidget(m_rate);

    auto *chips = new QWidget(panel);
    chips->setObjectName(QStringLiteral("tools-vat-rate-chips"));
    chips->setAccessibleName(QStringLiteral("USt.-Satz wählen"));
    auto *flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const double rate : kVatRateChoices) {
        // Gives the short form without trailing zeros: 20.0 becomes "20", used for the chip's
        // label, its object name and the text put into the field.
        const QString plain = QString::number(rate);
        auto *chip = new SheetChoiceChip(
            plain + QStringLiteral(" %"), false,
            [this, plain] {
                m_rate->setText(plain);
                refreshVat();
            },
            QString(), true, chips);
        chip->setObjectName(QStringLiteral("tools-vat-chip-") + plain);
        // Kept as a number so that refreshVat can compare it with the calculated rate. The chips
        // start unchosen and are marked there.
        chip->setProperty("rate", rate);
        flow->addWidget(chip);
        m_rateChips.append(chip);
    }
    panel->addWidget(chips);
    column->addWidget(panel);

    m_vatResult = new ToolResultCard(host);
    column->addWidget(m_vatResult);
    refreshVat();
    return host;
}

// Works out the amounts for the chosen direction and marks the matching rate chip. It serves the
// fields, the chips and the direction switch alike.
void ToolsPage::refreshVat()
{
    if (!m_vatResult)
        return;
    // Only the amount of the chosen direction counts; the other keeps its text quietly.
    (m_netToGross ? m_gross : m_net)->field()->setErrorText(QString());
    // Checks only the visible amount and the rate. An unusable text in the hidden field therefore
    // cannot hide the result.
    m_vatResult->setVisible(toolsFieldsUsable({m_netToGross ? m_net : m_gross, m_rate}));
    // Both amounts are passed on, and the last argument tells which of them is the input.
    const VatCalculation vat = computeVat(m_net->text(), m_gross->text(), m_rate->text(), m_netToGross);
    // The mark follows the rate and not the last tap: typing 20 by hand marks a 20 % chip, and a
    // rate that equals none of the choices leaves them all unmarked.
    for (SheetChoiceChip *chip : std::as_const(m_rateChips))
        chip->setChosen(chip->property("rate").toDouble() == vat.rate);
    ToolResultCardData data;
    // Title and headline name the amount being looked for: from net to gross that is the gross
    // amount, otherwise the net amount.
    data.title = m_netToGross ? QStringLiteral("Brutto") : QStringLiteral("Netto");
    data.headline = formatMoney(m_netToGross ? vat.gross : vat.net);
    data.message = QStringLiteral("Umsatzsteuer ") + percentLabel(vat.rate);
    data.rows = {
        {QStringLiteral("Netto"), formatMoney(vat.net)},
        {QStringLiteral("USt. (") + percentLabel(vat.rate) + QStringLiteral(")"), formatMoney(vat.tax)},
        {QStringLiteral("Brutto"), formatMoney(vat.gross), true},
    };
    m_vatResult->setData(data);
}

// --- Invoice check ---

QWidget *ToolsPage::buildInvoiceCheckTool()
{
    QVBoxLayout *column = nullptr;
    QWidget *host = toolsColumn(m_scroll->widget(), column);
    auto *panel = new ToolsPanel(8, QMargins(16, 16, 16, 8), host);
    panel->addWidget(new ToolsPanelTitle(QStringLiteral("Rechnungs-Check"),
                                         QStringLiteral("Hake ab, was deine Rechnung enthält."), QString(),
                                         panel));
    // The callback keeps the index, not a reference to the item. That holds as long as
    // m_checkItems is neither resized nor reordered after the rows are built.
    for (qsizetype i = 0; i < m_checkItems.size(); ++i) {
        auto *row = new ToolSwitchRow(
            m_checkItems.at(i).label, QString(), m_checkItems.at(i).ticked,
            [this, i](bool value) {
                m_checkItems[i].ticked = value;
                refreshInvoiceCheck();
            },
            panel);
        row->setObjectName(QStringLiteral("tools-check-") + m_checkItems.at(i).label);
        panel->addWidget(row);
        // Rows are appended in the order of the items, so the same index means the same entry in
        // both lists.
        m_checkRows.append(row);
    }
    column->addWidget(panel);
    m_checkResult = new ToolResultCard(host);
    column->addWidget(m_checkResult);
    refreshInvoiceCheck();
    return host;
}

// Sets the switches from m_checkItems and summarises the same list, so card and switches show the
// same state. There is no number to reject here, so the card is not hidden.
void ToolsPage::refreshInvoiceCheck()
{
    if (!m_checkResult)
        return;
    // As in refreshSv, a tap only reports the wanted value, and the switch moves here. The loop
    // relies on an item existing for each row.
    for (qsizetype i = 0; i < m_checkRows.size(); ++i)
        m_checkRows.at(i)->setValue(m_checkItems.at(i).ticked);
    const InvoiceCheckSummary summary = summarizeInvoiceCheck(m_checkItems);
    ToolResultCardData data;
    data.title = QStringLiteral("Ergebnis");
    data.headline = summary.headline;
    data.compactHeadline = true;
    data.message = summary.message;
    data.badgeText = summary.badge;
    data.badgeTone = summary.tone;
    data.rows = {
        {QStringLiteral("Prüfung"), QStringLiteral("§ 11 UStG Basis-Check")},
        {QStringLiteral("Hinweis"), QStringLiteral("Kein Ersatz für Rechtsberatung")},
    };
    m_checkResult->setData(data);
}

// --- VAT-number check ---

QWidget *ToolsPage::buildUidTool()
{
    // Unlike the other tools, this one computes nothing while the user types. The button or the
    // Enter key starts checkUid, and refreshUid shows the state it leaves behind.
    QVBoxLayout *column = nullptr;
    QWidget *host = toolsColumn(m_scroll->widget(), column);
    auto *panel = new ToolsPanel(12, QMargins(16, 16, 16, 16), host);
    panel->addWidget(new ToolsPanelTitle(QStringLiteral("UID-Nummer prüfen"),
                                         QStringLiteral("Gültigkeit über VIES abfragen."), QString(), panel));

    auto *country = new QWidget(panel);
    country->setFixedWidth(kUidCountryWidth);
    auto *countryColumn = new QVBoxLayout(country);
    countryColumn->setContentsMargins(0, 0, 0, 0);
    countryColumn->setSpacing(0);
    auto *countryLabel = new TextLabel(QStringLiteral("Land"), country);
    countryLabel->setTextFont(13, 600);
    countryLabel->setTextColor(colors::caption);
    countryLabel->setLineHeight(1.3);
    countryLabel->setContentsMargins(2, 0, 2, 6);
    // The drop-down names itself.
    countryLabel->setAccessibleName(QString());
    countryColumn->addWidget(countryLabel);
    m_uidCountryBox = new AppComboBox(country);
    m_uidCountryBox->setObjectName(QStringLiteral("tools-uid-country"));
    m_uidCountryBox->setAccessibleName(QStringLiteral("Land"));
    m_uidCountryBox->setMinimumHeight(48);
    // The items and the current country are set before the signal is connected, so filling the box
    // does not overwrite m_uidCountry.
    m_uidCountryBox->addItems(kUidCountries);
    m_uidCountryBox->setCurrentText(m_uidCountry);
    connect(m_uidCountryBox, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        // The shown result stays: it belongs to the number that was sent.
        m_uidCountry = text.isEmpty() ? QStringLiteral("AT") : text;
    });
    countryColumn->addWidget(m_uidCountryBox);

    AppTextFieldOptions numberOptions;
    numberOptions.label = QStringLiteral("UID-Nummer");
    numberOptions.key = QStringLiteral("tools-uid");
    numberOptions.capitalization = FieldCapitalization::characters;
    // An edited number no longer fits the shown result, so the card goes away. While a request
    // runs there is no result to drop, and its answer still appears for the number that was sent.
    numberOptions.onChanged = [this](const QString &) {
        if (m_uidResult) {
            m_uidResult.reset();
            refreshUid();
        }
    };
    m_uidNumber = new AppTextField(std::move(numberOptions), panel);
    // No result exists yet, so this preset passes the callback above without a refresh.
    m_uidNumber->setText(QStringLiteral("ATU"));
    connect(m_uidNumber->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (!m_uidBusy)
            checkUid();
    });
    auto *inputs = new ToolsUidInputRow(country, m_uidNumber, panel);
    inputs->setObjectName(QStringLiteral("tools-uid-inputs"));
    panel->addWidget(inputs);

    m_uidButton = createButton(QStringLiteral("UID prüfen"), ButtonVariant::filled, IconKind::search, panel);
    m_uidButton->setObjectName(QStringLiteral("tools-uid-check"));
    m_uidButton->setMinimumHeight(48);
    m_uidButtonBusy = new ButtonBusyState(m_uidButton);
    m_uidButtonBusy->setIdleIcon(m_uidButton->icon());
    connect(m_uidButton, &QPushButton::clicked, this, [this] {
        if (!m_uidBusy)
            checkUid();
    });
    panel->addWidget(m_uidButton);
    column->addWidget(panel);

    // There is nothing to show until a check has finished, so the card starts hidden.
    m_uidResultCard = new ToolResultCard(host);
    m_uidResultCard->hide();
    column->addWidget(m_uidResultCard);
    refreshUid();
    return host;
}

// Turns m_uidBusy and m_uidResult into what the user sees. It must be called after each change of
// either, as nothing else updates the button and the card.
void ToolsPage::refreshUid()
{
    if (!m_uidButton)
        return;
    m_uidButtonBusy->setBusy(m_uidBusy);
    m_uidButton->setText(m_uidBusy ? QStringLiteral("Wird geprüft …") : QStringLiteral("UID prüfen"));
    // Covers three cases: no check so far, a number edited since the last one, and a request still
    // running.
    if (!m_uidResult) {
        m_uidResultCard->hide();
        return;
    }
    const UidCheckResult &result = *m_uidResult;
    ToolResultCardData data;
    data.title = QStringLiteral("VIES-Abfrage");
    data.headline = uidCheckHeadline(result);
    data.compactHeadline = true;
    data.message = result.message;
    data.badgeText = result.valid ? QStringLiteral("Gültig") : QStringLiteral("Prüfen");
    // Two outcomes are shown: a result that is not valid gets the red badge whatever the reason,
    // and the message tells more.
    data.badgeTone = result.valid ? StatusTone::success : StatusTone::danger;
    data.rows = {
        {QStringLiteral("UID"), result.vatNumber},
        {QStringLiteral("Name"), uidRowText(result.name)},
        {QStringLiteral("Adresse"), uidRowText(result.address)},
        {QStringLiteral("Datum"), uidRequestDate(result.requestDate)},
    };
    // The data is set before the card is shown, so it does not appear with the rows of an earlier
    // check.
    m_uidResultCard->setData(data);
    m_uidResultCard->show();
}

// Reads the input, marks the page as busy, waits for the service and stores either its answer or a
// failure result. Everything up to the co_await runs before the caller gets control back.
QCoro::Task<void> ToolsPage::checkUid()
{
    // The page can be destroyed while the request is under way. After the wait this pointer must
    // be tested before any member is used.
    QPointer<ToolsPage> self(this);
    if (m_uidBusy)
        co_return;
    // Brings the country into one form before it is used: " at " becomes "AT".
    const QString country = m_uidCountry.trimmed().toUpper();
    const QString number = vatNumberForCountry(country, m_uidNumber->text());
    // No usable number means no request. The busy flag is still unset here, and a result already
    // shown stays.
    if (number.isEmpty()) {
        snack(this, QStringLiteral("Bitte UID-Nummer eingeben."));
        co_return;
    }
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Set before the wait, so that a second click or Enter during the request finds the flag and
    // does nothing.
    m_uidBusy = true;
    // Dropping the old result makes refreshUid hide the card while the button shows that the check
    // is running.
    m_uidResult.reset();
    refreshUid();

    std::optional<UidCheckResult> result;
    try {
        // Country and number are local copies, so edits made during the wait do not change what
        // the answer is matched with.
        const QJsonValue answer = co_await checkVatIdAtService(m_controller, country, number);
        if (!self)
            co_return;
        // This stands inside the try block, so a std::exception thrown while reading the answer
        // also ends as a failure result.
        result = uidCheckResultFromAnswer(answer, country, number);
    } catch (const std::exception &) {
        // An error can arrive after the page is gone as well, so this path needs the same test.
        if (!self)
            co_return;
        // The service's own words stay out: the register could not be asked.
        result = uidCheckFailure(country, number);
    }
    // Answer and failure meet here. The result is stored and the flag cleared before one refresh,
    // so the button becomes idle and the card appears together.
    m_uidResult = result;
    m_uidBusy = false;
    refreshUid();
}

} // namespace torvana
