/*
 * Builds the cards, tiles and rows of an overview page from plain data and callbacks: key figures,
 * metrics, focus items, tasks, quick actions, expected payments and a first-use guide. The
 * constructors create the child widgets, and taps run the callbacks that were passed in. Widgets
 * whose form depends on their width start with an assumed one; resizeEvent then works out the form
 * for the real width and calls arrange only if it differs. An arrange method ends with
 * overviewRelayout, so that the new form takes effect within the same resize.
 */
#include "dashboard/overview_cards.h"

#include "activity/activity_icons.h"
#include "core/formatting.h"
#include "dashboard/notification_icons.h"
#include "dashboard/overview_icons.h"
#include "kit/button_style.h"
#include "kit/icon_tile.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

const QColor kOverviewCardLine(0xDD, 0xE4, 0xEE);
const QColor kOverviewTrack(0xEE, 0xF2, 0xF8);
const QColor kOverviewDarkRed(0xB8, 0x12, 0x24);
const QColor kOverviewStepCurrent(0xF5, 0xF8, 0xFF);
const QColor kOverviewDoneGround(0xE8, 0xF8, 0xEE);
const QColor kOverviewDoneInk(0x0D, 0x7A, 0x3D);
// This limit and the next are compared with a width divided by the text scale, so larger text
// needs a wider card.
constexpr double kOverviewFocusWide = 280;
constexpr double kOverviewPaymentsWide = 300;
// Compared with the plain width; the text scale does not enter here.
constexpr int kOverviewStepWide = 520;

// Wrapping is on from the start; callers whose text must stay on one line turn it off afterwards.
TextLabel *overviewText(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(size, weight);
    label->setTextColor(color);
    label->setWrapping(true);
    return label;
}

// A plain row surface: no border, no radius, no fill of its own.
void overviewFlatRow(Card *row)
{
    row->setElevated(false);
    // An invalid colour stands for no border.
    row->setBorder(QColor());
    row->setFill(Qt::transparent);
    row->setRadius(0);
}

// A layout changed from a resize handler is laid out again at once: Qt's own request
// does not reach the top when only a nested layout changed.
void overviewRelayout(QWidget *widget)
{
    if (QLayout *layout = widget->layout()) {
        // invalidate drops the cached sizes and activate places the children now instead of at the
        // next event; activate alone would find nothing to do.
        layout->invalidate();
        layout->activate();
    }
    // Tells the parent's layout that the size hint may have changed, for instance when a stacked
    // form needs more height.
    widget->updateGeometry();
}

// Opens a painter of its own on the row, so it may be called only from the row's paintEvent and
// only after the base class has finished painting; a widget takes one active painter at a time.
void overviewTopLine(QWidget *row)
{
    QPainter painter(row);
    painter.fillRect(QRect(0, 0, row->width(), 1), kOverviewCardLine);
}

// The accent colour and icon that stand for a task's tone.
struct OverviewToneLook
{
    QColor color;
    Icon icon;
};

// The neutral tone leaves the switch and gets the muted look at the end, as would a value outside
// the enum.
OverviewToneLook overviewTaskToneLook(DashboardTaskTone tone)
{
    switch (tone) {
    case DashboardTaskTone::error:
        return {colors::red, OverviewIcon::calendarCross};
    case DashboardTaskTone::warning:
        return {colors::amber, OverviewIcon::calendarMonth};
    case DashboardTaskTone::primary:
        return {colors::primary, IconKind::schedule};
    case DashboardTaskTone::neutral:
        break;
    }
    return {colors::muted, IconKind::document};
}

// A square tinted with the accent holding the icon in it.
IconTile *overviewAccentSquare(Icon icon, const QColor &accent, int size, int iconSize, double radius,
                               QWidget *parent)
{
    auto *square = new IconTile(icon, size, iconSize, accent, parent);
    square->setRadius(radius);
    // Fill and border are the accent itself at two strengths, the border stronger, so one colour
    // per caller is enough.
    square->setFill(withAlpha(accent, 20));
    square->setBorder(withAlpha(accent, 50));
    return square;
}

// The filled bar of an expected payment on its track; hidden from assistive technology.
class OverviewPaymentBar : public QWidget
{
public:
    // Takes the filled share of the width, expected between 0 and 1; it is not clamped here. The
    // values passed in come from expectedPaymentFill, which keeps them from 0.04 to 1.
    OverviewPaymentBar(double fill, const QColor &color, QWidget *parent)
        : QWidget(parent), m_fill(fill), m_color(color)
    {
        setObjectName(QStringLiteral("overview-payment-bar"));
        setFixedHeight(8);
        setMinimumWidth(40);
        // Takes whatever width the row has left but keeps its height of 8.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QString());
    }

    double fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(0, 0, width(), height());
        painter.setBrush(kOverviewTrack);
        // The radius of 4 is half the bar's height, which makes the ends half circles.
        painter.drawRoundedRect(track, 4, 4);
        painter.setBrush(m_color);
        const bool leftToRight = layoutDirection() == Qt::LeftToRight;
        // At 200 wide with a fill of 0.25 the bar is 50 long. Left to right it covers 0 to 50;
        // right to left it starts at 150 and ends at the right edge.
        const double filled = width() * m_fill;
        painter.drawRoundedRect(QRectF(leftToRight ? 0 : width() - filled, 0, filled, height()), 4, 4);
    }

private:
    double m_fill;
    QColor m_color;
};

// The guide's progress bar, 8 high with round ends.
class FirstUseProgressBar : public QWidget
{
public:
    // The fraction is expected between 0 and 1; the guide passes the done steps divided by all
    // steps.
    FirstUseProgressBar(double fraction, QWidget *parent) : QWidget(parent), m_fraction(fraction)
    {
        setObjectName(QStringLiteral("first-use-progress"));
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kOverviewTrack);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        // The theme colour is read at each painting rather than stored.
        painter.setBrush(themePrimaryTones(this).primary);
        painter.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 4, 4);
    }

private:
    double m_fraction;
};

// The 36 x 36 badge of a step: a check mark when done, else its number; the number keeps
// its size whatever the text size.
class FirstUseBadge : public QWidget
{
public:
    FirstUseBadge(int number, bool done, bool current, QWidget *parent)
        : QWidget(parent), m_number(number), m_done(done), m_current(current)
    {
        setObjectName(QStringLiteral("first-use-badge"));
        setFixedSize(36, 36);
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const PrimaryTones tones = themePrimaryTones(this);
        // Done wins over current: a finished step is green even if it is also marked as the
        // current one, and only then does current decide between the primary colour and the plain
        // track.
        const QColor ground = m_done ? kOverviewDoneGround : m_current ? tones.primary : kOverviewTrack;
        painter.setBrush(ground);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        if (m_done) {
            // The mark is 20 wide and starts at 8, which leaves 8 on the far side of the 36 as
            // well, so it is centred.
            paintIcon(painter, IconKind::check, QRectF(8, 8, 20, 20), kOverviewDoneInk);
            return;
        }
        QFont font(fontFamily);
        font.setPixelSize(15);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(m_current ? QColor(Qt::white) : colors::muted);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_done;
    bool m_current;
};

} // namespace

// --- Tile grid ---

OverviewTileGrid::OverviewTileGrid(QList<QWidget *> tiles, ColumnRule columns, int spacing, QWidget *parent)
    : QWidget(parent), m_tiles(std::move(tiles)), m_rule(std::move(columns)), m_grid(new QGridLayout(this))
{
    // The tiles are taken over as children of the grid and may grow in height, so the tiles of one
    // row end up equally tall.
    setObjectName(QStringLiteral("overview-tile-grid"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(spacing);
    m_grid->setVerticalSpacing(spacing);
    for (QWidget *tile : m_tiles) {
        tile->setParent(this);
        tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    // A first arrangement for the width the parent is likely to give; the resize corrects it.
    arrange(std::max(1, m_rule(parent ? parent->width() : 0)));
}

void OverviewTileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The rule is the caller's and may return 0 for a narrow grid. At least one column is needed,
    // because arrange divides by the number.
    const int columns = std::max(1, m_rule(event->size().width()));
    if (columns != m_columns)
        arrange(columns);
}

// Places the tiles again, row by row, in the given number of columns, which must be at least 1.
void OverviewTileGrid::arrange(int columns)
{
    // Takes the tiles out of the layout without deleting them; otherwise a tile would be entered
    // in the grid twice.
    for (QWidget *tile : m_tiles)
        m_grid->removeWidget(tile);
    // Covers the old columns as well as the new ones. Going from 4 to 2, columns 0 and 1 get
    // stretch 1 while 2 and 3 go back to 0; left at 1, the empty columns would still take up
    // width.
    for (int column = 0; column < std::max(m_columns, columns); ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    // Set only after the loop above, which needs the old count.
    m_columns = columns;
    // With 5 tiles in 2 columns, the tile at index 4 goes to row 2, column 0, and the place beside
    // it stays empty.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles.at(i), i / columns, i % columns);
    overviewRelayout(this);
}

// --- Key figures ---

OverviewKpiTile::OverviewKpiTile(const OverviewKpi &kpi, std::function<void()> onTap, QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("overview-kpi-") + kpi.key);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(2);
    auto *label = overviewText(kpi.label, 13, 600, colors::muted, this);
    label->setObjectName(QStringLiteral("overview-kpi-label"));
    label->setLineHeight(1.4);
    column->addWidget(label);
    // Collects the texts in the order they are shown; joined at the end, they let the tile be read
    // out as one sentence. Hint, detail and action are added only if they are not empty, so no
    // stray commas arise.
    QStringList spoken{kpi.label};
    for (const QString &value : kpi.values) {
        auto *line = overviewText(value, 20, 700, colors::ink, this);
        // Several values share this object name when the figure has more than one line.
        line->setObjectName(QStringLiteral("overview-kpi-value"));
        line->setWrapping(false);
        // A long amount is drawn smaller rather than cut.
        line->setShrinkToFit(true);
        line->setLineHeight(1.3);
        column->addWidget(line);
        spoken.append(value);
    }
    if (!kpi.hint.isEmpty()) {
        auto *hint = overviewText(kpi.hint, 13, 400, colors::muted, this);
        hint->setObjectName(QStringLiteral("overview-kpi-hint"));
        column->addWidget(hint);
        spoken.append(kpi.hint);
    }
    if (!kpi.detail.isEmpty()) {
        auto *detail = overviewText(kpi.detail, 13, 600, kpi.detailColor, this);
        detail->setObjectName(QStringLiteral("overview-kpi-detail"));
        column->addWidget(detail);
        spoken.append(kpi.detail);
    }
    if (!kpi.actionLabel.isEmpty()) {
        const QColor dark = themePrimaryTones(this).dark;
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        auto *action = overviewText(kpi.actionLabel, 13, 700, dark, this);
        action->setObjectName(QStringLiteral("overview-kpi-action"));
        action->setWrapping(false);
        row->addWidget(action);
        row->addWidget(new IconView(IconKind::chevronRight, 18, dark, this), 0, Qt::AlignVCenter);
        row->addStretch(1);
        column->addLayout(row);
        spoken.append(kpi.actionLabel);
    }
    // In a grid row the tile may be made taller than its content; the stretch takes the surplus,
    // so the texts stay at the top.
    column->addStretch(1);
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    // Without a callback no tap handler is set.
    if (onTap)
        setOnTap(std::move(onTap));
}

OverviewMetricTile::OverviewMetricTile(const OverviewMetric &metric, std::function<void()> onTap,
                                       QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("overview-metric-") + metric.key);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(overviewAccentSquare(metric.icon, metric.accent, 32, 19, 8, this), 0, Qt::AlignVCenter);
    auto *label = overviewText(metric.label, 12.5, 700, colors::muted, this);
    label->setObjectName(QStringLiteral("overview-metric-label"));
    label->setLineHeight(1.2);
    // Limits the label to two lines, so a long one cannot push the value far down in a narrow
    // tile.
    label->setMaxLines(2);
    head->addWidget(label, 1, Qt::AlignVCenter);
    column->addLayout(head);
    column->addSpacing(8);
    auto *value = overviewText(metric.value, 22, 700, colors::ink, this);
    value->setObjectName(QStringLiteral("overview-metric-value"));
    value->setWrapping(false);
    value->setLineHeight(1.1);
    column->addWidget(value);
    // Label and value are always spoken; the hint joins them only if it is shown.
    QStringList spoken{metric.label, metric.value};
    if (!metric.hint.isEmpty()) {
        column->addSpacing(3);
        auto *hint = overviewText(metric.hint, 12, 700, colors::muted, this);
        hint->setObjectName(QStringLiteral("overview-metric-hint"));
        hint->setLineHeight(1.3);
        column->addWidget(hint);
        spoken.append(metric.hint);
    }
    // Keeps the content at the top when the grid makes the tile taller.
    column->addStretch(1);
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    setOnTap(std::move(onTap));
}

// --- Focus ---

OverviewFocusItem overviewFocusItem(const DashboardFocus &focus, std::function<void()> onTap)
{
    OverviewFocusItem item;
    item.title = focus.title;
    item.detail = focus.detail;
    item.onTap = std::move(onTap);
    // There is no default case: a kind not listed here would keep the item's initial icon, tone
    // and label, so a new kind needs its own case.
    switch (focus.kind) {
    case DashboardFocusKind::overdueInvoices:
        item.icon = IconKind::warning;
        item.tone = DashboardTaskTone::error;
        item.actionLabel = QStringLiteral("Mahnen");
        break;
    // Bounced mails look the same for invoices and offers; the title and detail from the focus
    // tell them apart.
    case DashboardFocusKind::bouncedInvoiceEmails:
    case DashboardFocusKind::bouncedOfferEmails:
        item.icon = IconKind::mail;
        item.tone = DashboardTaskTone::error;
        item.actionLabel = QStringLiteral("Prüfen");
        break;
    case DashboardFocusKind::dueInvoices:
        item.icon = OverviewIcon::calendarDay;
        item.tone = DashboardTaskTone::warning;
        item.actionLabel = QStringLiteral("Ansehen");
        break;
    // Drafts are the one kind with the neutral tone, as nothing about them is late or about to
    // expire.
    case DashboardFocusKind::draftInvoices:
        item.icon = ActivityIcon::notePen;
        item.tone = DashboardTaskTone::neutral;
        item.actionLabel = QStringLiteral("Fortsetzen");
        break;
    case DashboardFocusKind::expiringOffers:
        item.icon = IconKind::schedule;
        item.tone = DashboardTaskTone::warning;
        item.actionLabel = QStringLiteral("Ansehen");
        break;
    }
    return item;
}

// Creates the texts and the action chip once, both inside m_bodyHost; arrange only changes the
// layout that holds them. The tone tile lies outside the host and keeps its place in both forms.
OverviewFocusRow::OverviewFocusRow(const OverviewFocusItem &item, QWidget *parent)
    : Card(parent), m_bodyHost(new QWidget(this)), m_texts(new QWidget(m_bodyHost)), m_chip(nullptr)
{
    setObjectName(QStringLiteral("overview-focus-row"));
    overviewFlatRow(this);
    setMinimumHeight(72);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(new StartToneTile(item.icon, startTone(item.tone), this), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout(m_texts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto *title = overviewText(item.title, 15, 700, colors::ink, m_texts);
    title->setObjectName(QStringLiteral("overview-focus-title"));
    texts->addWidget(title);
    auto *detail = overviewText(item.detail, 13, 400, colors::muted, m_texts);
    detail->setObjectName(QStringLiteral("overview-focus-detail"));
    texts->addWidget(detail);
    texts->addStretch(1);

    const PrimaryTones tones = themePrimaryTones(this);
    auto *chip = new Card(m_bodyHost);
    chip->setObjectName(QStringLiteral("overview-focus-action"));
    chip->setElevated(false);
    chip->setBorder(QColor());
    chip->setFill(tones.light);
    chip->setRadius(14);
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(12, 6, 12, 6);
    chipRow->addWidget(overviewText(item.actionLabel, 13, 700, tones.dark, chip));
    // The chip is never stretched beyond the width its label needs.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Must be set before the arrange call at the end, which adds it to the layout.
    m_chip = chip;

    row->addWidget(m_bodyHost, 1);
    // The whole row is the tap target, so the chip's label is spoken as part of the row.
    setAccessibleName(item.title + QStringLiteral(", ") + item.detail + QStringLiteral(", ") +
                      item.actionLabel);
    setOnTap(item.onTap);
    // A first form without knowing the width; resizeEvent corrects it.
    arrange(true);
}

void OverviewFocusRow::resizeEvent(QResizeEvent *event)
{
    Card::resizeEvent(event);
    const double scaled = event->size().width() / startTextScale();
    // At text scale 1.5 a row 420 wide counts as 280 and is side by side, while one of 400 counts
    // as about 267 and is stacked. Zero divided by zero gives NaN, which would fail the
    // comparison, so it is tested first and treated as wide.
    const bool sideBySide = std::isnan(scaled) || scaled >= kOverviewFocusWide;
    if (sideBySide != m_sideBySide)
        arrange(sideBySide);
}

void OverviewFocusRow::arrange(bool sideBySide)
{
    m_sideBySide = sideBySide;
    // The host accepts a new layout only once the old one is gone. Texts and chip survive, since
    // they belong to the host and not to the layout.
    delete m_bodyHost->layout();
    QBoxLayout *body = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(m_bodyHost))
                                  : static_cast<QBoxLayout *>(new QVBoxLayout(m_bodyHost));
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(sideBySide ? 12 : 6);
    // Side by side the texts take the free width and push the chip to the far edge; stacked, the
    // chip stands below them at the left.
    body->addWidget(m_texts, sideBySide ? 1 : 0, sideBySide ? Qt::AlignVCenter : Qt::Alignment());
    body->addWidget(m_chip, 0, sideBySide ? Qt::AlignVCenter : Qt::AlignLeft);
    overviewRelayout(this);
}

// The line shown when nothing is open, in two forms: with a tone tile and margins of its own, or
// with a bare icon and no side margins.
QWidget *overviewAllDoneLine(bool toneTile, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("overview-all-done"));
    auto *row = new QHBoxLayout(line);
    // The focus card has no side margins, so there the line brings its own 16; the other form
    // relies on its container for them.
    row->setContentsMargins(toneTile ? 16 : 0, 12, toneTile ? 16 : 0, 12);
    row->setSpacing(12);
    if (toneTile)
        row->addWidget(new StartToneTile(IconKind::check, startSuccessTone(), line), 0, Qt::AlignVCenter);
    else
        row->addWidget(new IconView(IconKind::checkCircle, 24, colors::green, line), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(overviewText(QStringLiteral("Alles erledigt"), 15, 700, colors::ink, line));
    texts->addWidget(
        overviewText(QStringLiteral("Keine fälligen Rechnungen, Entwürfe oder ablaufenden Angebote."), 13,
                     400, colors::muted, line));
    row->addLayout(texts, 1);
    return line;
}

OverviewFocusCard::OverviewFocusCard(const QList<OverviewFocusItem> &items, QWidget *parent) : Card(parent)
{
    setObjectName(QStringLiteral("overview-focus-card"));
    auto *column = new QVBoxLayout(this);
    // No margins at the sides, so that rows and dividers reach the card's edges; the heading and
    // the rows bring their own 16.
    column->setContentsMargins(0, 16, 0, 4);
    column->setSpacing(0);
    auto *heading = new OverviewHeading(QStringLiteral("Als Nächstes wichtig"), this);
    heading->setContentsMargins(16, 0, 16, 8);
    column->addWidget(heading);
    // An empty list still gives a card, with the heading over the all-done line.
    if (items.isEmpty()) {
        column->addWidget(overviewAllDoneLine(true, this));
        return;
    }
    for (int i = 0; i < items.size(); ++i) {
        // Dividers stand between rows only: two items get one line.
        if (i > 0) {
            auto *divider = new QWidget(this);
            divider->setFixedHeight(1);
            divider->setAutoFillBackground(true);
            QPalette palette = divider->palette();
            palette.setColor(QPalette::Window, kOverviewCardLine);
            divider->setPalette(palette);
            column->addWidget(divider);
        }
        column->addWidget(new OverviewFocusRow(items.at(i), this));
    }
}

// --- Panels, tasks and quick actions ---

OverviewPanel::OverviewPanel(const QString &title, QWidget *parent)
    : Card(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("overview-panel"));
    // Rows fill the panel from edge to edge; the heading has its own side margins instead.
    m_column->setContentsMargins(0, 16, 0, 4);
    m_column->setSpacing(0);
    auto *heading = overviewText(title, 17, 700, colors::ink, this);
    heading->setObjectName(QStringLiteral("overview-panel-title"));
    // Lets a screen reader announce the label as a heading, which its look alone does not convey.
    heading->setAccessibleDescription(QStringLiteral("Überschrift"));
    heading->setContentsMargins(16, 0, 16, 10);
    m_column->addWidget(heading);
}

// Appends the row below those already added and makes the panel its owner.
void OverviewPanel::addRow(QWidget *row)
{
    row->setParent(this);
    m_column->addWidget(row);
}

// The row of a task, with the accent square, the texts and the amount. One look, chosen by the
// task's tone, supplies the square's icon and colour as well as the colour of the subtitle.
DashboardTaskRow::DashboardTaskRow(const DashboardTask &task, std::function<void()> onTap, QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("overview-task-%1").arg(task.documentId));
    overviewFlatRow(this);
    setMinimumHeight(60);
    const OverviewToneLook look = overviewTaskToneLook(task.tone);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(overviewAccentSquare(look.icon, look.color, 36, 20, 10, this), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = overviewText(task.title, 14, 700, colors::ink, this);
    title->setObjectName(QStringLiteral("overview-task-title"));
    // Title and amount share the row's width; the title is held to one line and the amount is not
    // wrapped.
    title->setMaxLines(1);
    texts->addWidget(title);
    auto *subtitle = overviewText(task.subtitle, 13, 700,
                                  task.tone == DashboardTaskTone::neutral ? colors::muted : look.color, this);
    subtitle->setObjectName(QStringLiteral("overview-task-subtitle"));
    texts->addWidget(subtitle);
    // Only the text column has a stretch, so it takes the free width and the amounts line up at
    // the right edge.
    row->addLayout(texts, 1);
    auto *amount = overviewText(task.amount, 14, 700, colors::ink, this);
    amount->setObjectName(QStringLiteral("overview-task-amount"));
    amount->setWrapping(false);
    row->addWidget(amount, 0, Qt::AlignVCenter);
    setAccessibleName(task.title + QStringLiteral(", ") + task.subtitle + QStringLiteral(", ") + task.amount);
    setOnTap(std::move(onTap));
}

void DashboardTaskRow::paintEvent(QPaintEvent *event)
{
    // The base class paints first; the separating line then lies on top of whatever the card
    // draws.
    Card::paintEvent(event);
    overviewTopLine(this);
}

OverviewPanelButton::OverviewPanelButton(const QString &label, std::function<void()> onTap, QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("overview-panel-button"));
    overviewFlatRow(this);
    setMinimumHeight(48);
    const QColor dark = themePrimaryTones(this).dark;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    // This stretch and the one after the label share the free width equally, which centres the
    // arrow and the text as a pair.
    row->addStretch(1);
    row->addWidget(new IconView(IconKind::arrowForward, 18, dark, this), 0, Qt::AlignVCenter);
    auto *text = overviewText(label, 14, 700, dark, this);
    text->setWrapping(false);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setAccessibleName(label);
    setOnTap(std::move(onTap));
}

void OverviewPanelButton::paintEvent(QPaintEvent *event)
{
    Card::paintEvent(event);
    overviewTopLine(this);
}

OverviewQuickActionRow::OverviewQuickActionRow(const QString &label, Icon icon, const QColor &accent,
                                               std::function<void()> onTap, QWidget *parent)
    : Card(parent)
{
    // The name ends in the label's first word in lower case: "Rechnung schreiben" would give
    // "overview-quick-rechnung". Labels that begin with the same word therefore share a name.
    setObjectName(QStringLiteral("overview-quick-") + label.section(QLatin1Char(' '), 0, 0).toLower());
    overviewFlatRow(this);
    setMinimumHeight(62);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(overviewAccentSquare(icon, accent, 36, 20, 10, this), 0, Qt::AlignVCenter);
    // The stretch of 1 on the label pushes the arrow to the right edge.
    row->addWidget(overviewText(label, 14, 700, colors::ink, this), 1, Qt::AlignVCenter);
    row->addWidget(new IconView(IconKind::arrowForward, 18, colors::muted, this), 0, Qt::AlignVCenter);
    setAccessibleName(label);
    setOnTap(std::move(onTap));
}

void OverviewQuickActionRow::paintEvent(QPaintEvent *event)
{
    Card::paintEvent(event);
    overviewTopLine(this);
}

// --- Expected payments ---

double expectedPaymentFill(double amount, double largest)
{
    // Written as a negation so that NaN is caught as well as zero and negative values; none of
    // them may reach the division.
    if (!(largest > 0))
        return 0.04;
    return std::clamp(amount / largest, 0.04, 1.0);
}

// Keeps the buckets with a positive amount and their maximum, which arrange needs again whenever
// the form changes. Of the amounts 0, 500 and 2000, two are shown and the bars are scaled to 2000.
OverviewExpectedPaymentsCard::OverviewExpectedPaymentsCard(QList<ExpectedPaymentBucket> buckets,
                                                           QString currency,
                                                           std::function<void()> onOpenInvoices,
                                                           QWidget *parent)
    : Card(parent), m_currency(std::move(currency)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("overview-expected-payments"));
    for (const ExpectedPaymentBucket &bucket : buckets) {
        if (bucket.amount > 0) {
            m_shown.append(bucket);
            m_largest = std::max(m_largest, bucket.amount);
        }
    }
    m_column->setContentsMargins(16, 16, 16, 12);
    m_column->setSpacing(12);
    m_column->addWidget(new OverviewHeading(QStringLiteral("Erwartete Zahlungseingänge"), this));
    if (m_shown.isEmpty()) {
        auto *none = overviewText(QStringLiteral("Keine offenen Rechnungen."), 14, 400, colors::muted, this);
        none->setObjectName(QStringLiteral("overview-payments-none"));
        m_column->addWidget(none);
        // Without buckets there are neither rows nor a link, and resizeEvent leaves the card as it
        // is.
        return;
    }
    // The rows are inserted right below the heading; the link is appended after them and stays
    // last.
    arrange(true);
    m_column->addWidget(
        new StartArrowLink(QStringLiteral("Offene Rechnungen ansehen"), std::move(onOpenInvoices), this));
}

void OverviewExpectedPaymentsCard::resizeEvent(QResizeEvent *event)
{
    Card::resizeEvent(event);
    if (m_shown.isEmpty())
        return;
    // The 32 are the side margins of 16 each. A card 332 wide leaves 300 and shows the table at
    // text scale 1; at 331 it is stacked.
    const double content = event->size().width() - 32;
    const double scaled = content / startTextScale();
    const bool table = std::isnan(scaled) || scaled >= kOverviewPaymentsWide;
    if (table != m_table)
        arrange(table);
}

// Builds the rows anew in a widget of their own instead of moving the old labels and bars into
// another layout, because the two forms nest them differently.
void OverviewExpectedPaymentsCard::arrange(bool table)
{
    m_table = table;
    if (m_rows) {
        // The old rows remain in the column until the event loop deletes them; hidden, they take
        // no space there.
        m_rows->hide();
        m_rows->deleteLater();
    }
    auto *rows = new QWidget(this);
    rows->setObjectName(QStringLiteral("overview-payment-rows"));
    const PrimaryTones tones = themePrimaryTones(this);
    // This helper and the two after it create widgets for either form as children of the new rows
    // widget. They are used only within this call, which is why bar may refer to the local tones.
    const auto label = [rows](const ExpectedPaymentBucket &bucket) {
        auto *text = overviewText(bucket.label, 14, bucket.overdue ? 700 : 400,
                                  bucket.overdue ? kOverviewDarkRed : colors::ink, rows);
        text->setObjectName(QStringLiteral("overview-payment-label"));
        return text;
    };
    const auto amount = [this, rows](const ExpectedPaymentBucket &bucket) {
        auto *text =
            overviewText(formatMoney(QJsonValue(bucket.amount), m_currency), 14, 700, colors::ink, rows);
        text->setObjectName(QStringLiteral("overview-payment-amount"));
        text->setWrapping(false);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return text;
    };
    const auto bar = [this, rows, &tones](const ExpectedPaymentBucket &bucket) {
        // Overdue amounts get the dark red that their label has too; the others get the theme's
        // primary colour.
        return new OverviewPaymentBar(expectedPaymentFill(bucket.amount, m_largest),
                                      bucket.overdue ? kOverviewDarkRed : tones.primary, rows);
    };
    if (table) {
        auto *grid = new QGridLayout(rows);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(10);
        // Only the bar column grows. Labels and amounts keep their natural widths, so the bars
        // start at the same x and have the same track length, which makes them comparable.
        grid->setColumnStretch(1, 1);
        for (int i = 0; i < m_shown.size(); ++i) {
            TextLabel *name = label(m_shown.at(i));
            // A table row is one line high; in the stacked form the label may wrap.
            name->setWrapping(false);
            grid->addWidget(name, i, 0, Qt::AlignVCenter);
            grid->addWidget(bar(m_shown.at(i)), i, 1, Qt::AlignVCenter);
            grid->addWidget(amount(m_shown.at(i)), i, 2, Qt::AlignRight | Qt::AlignVCenter);
        }
    } else {
        auto *column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        for (int i = 0; i < m_shown.size(); ++i) {
            // Extra space between buckets, so that a bar stands closer to its own label than to
            // the next one.
            if (i > 0)
                column->addSpacing(6);
            auto *line = new QHBoxLayout;
            line->setSpacing(8);
            line->addWidget(label(m_shown.at(i)), 1);
            line->addWidget(amount(m_shown.at(i)), 0, Qt::AlignRight);
            column->addLayout(line);
            column->addWidget(bar(m_shown.at(i)));
        }
    }
    // Index 1 is directly below the heading, both on the first call and later, when the link and
    // perhaps the hidden old rows follow.
    m_column->insertWidget(1, rows);
    m_rows = rows;
    overviewRelayout(this);
}

// --- First-use guide ---

FirstUseStepRow::FirstUseStepRow(const FirstUseStep &step, int number, bool current,
                                 std::function<void()> onAction, QWidget *parent)
    : QWidget(parent), m_title(nullptr), m_texts(new QWidget(this)), m_current(current)
{
    setObjectName(QStringLiteral("first-use-step-%1").arg(number));
    // Both are required: a label without a callback would give a button that does nothing, and a
    // callback without a label an empty one.
    const bool hasAction = !step.actionLabel.isEmpty() && onAction;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, hasAction ? 8 : 12);
    row->setSpacing(12);
    row->addWidget(new FirstUseBadge(number, step.done, current, this), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout(m_texts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title = overviewText(step.title, 15, 700, step.locked() ? colors::muted : colors::ink, m_texts);
    m_title->setObjectName(QStringLiteral("first-use-step-title"));
    m_title->setLineHeight(1.35);
    texts->addWidget(m_title);
    auto *message = overviewText(step.message, 13, 400, colors::muted, m_texts);
    message->setObjectName(QStringLiteral("first-use-step-message"));
    message->setLineHeight(1.4);
    texts->addWidget(message);
    texts->addStretch(1);

    if (!hasAction) {
        // Without an action the texts go straight into the row and no body host is created;
        // resizeEvent takes its absence as the sign that there is nothing to arrange.
        row->addWidget(m_texts, 1, Qt::AlignTop);
        return;
    }
    // The current step gets a filled button and stands out; the others get a plain link to the
    // same kind of callback.
    if (current) {
        QPushButton *button = createButton(step.actionLabel, ButtonVariant::filled, std::nullopt, this);
        button->setObjectName(QStringLiteral("first-use-action"));
        connect(button, &QPushButton::clicked, this, [onAction] { onAction(); });
        m_action = button;
    } else {
        auto *link = new StartArrowLink(step.actionLabel, onAction, this);
        link->setObjectName(QStringLiteral("first-use-link"));
        m_action = link;
    }
    m_bodyHost = new QWidget(this);
    // The texts were created on the row before it was clear that a host is needed. They move into
    // it now, so that one layout on the host can hold texts and action.
    m_texts->setParent(m_bodyHost);
    m_action->setParent(m_bodyHost);
    row->addWidget(m_bodyHost, 1);
    arrange(true);
}

void FirstUseStepRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_bodyHost)
        return;
    // From 520 on the action stands beside the texts; at 519 it goes below them.
    const bool sideBySide = event->size().width() >= kOverviewStepWide;
    if (sideBySide != m_sideBySide)
        arrange(sideBySide);
}

// Requires the host and the action, so it is called only for steps that have one.
void FirstUseStepRow::arrange(bool sideBySide)
{
    m_sideBySide = sideBySide;
    // The texts and the action stay children of the host; only the layout is replaced.
    delete m_bodyHost->layout();
    QBoxLayout *body = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(m_bodyHost))
                                  : static_cast<QBoxLayout *>(new QVBoxLayout(m_bodyHost));
    // The extra 4 at the bottom are for the filled button when stacked; a link gets none.
    body->setContentsMargins(0, 0, 0, !sideBySide && m_current ? 4 : 0);
    // The gap is 12 side by side. Stacked it is 10 above the current step's button and 0 above a
    // link.
    body->setSpacing(sideBySide ? 12 : (m_current ? 10 : 0));
    body->addWidget(m_texts, sideBySide ? 1 : 0, sideBySide ? Qt::AlignVCenter : Qt::Alignment());
    body->addWidget(m_action, 0, sideBySide ? Qt::AlignVCenter : Qt::Alignment());
    overviewRelayout(this);
}

void FirstUseStepRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The ground comes first, as painted later it would cover the line at the top.
    if (m_current)
        painter.fillRect(rect(), kOverviewStepCurrent);
    painter.fillRect(QRect(0, 0, width(), 1), kOverviewCardLine);
}

// Puts a head with count and progress bar over one row per step. Which step is current and how
// many are done is worked out once here, so a change in progress needs a new guide.
FirstUseGuide::FirstUseGuide(const QList<FirstUseStep> &steps, std::function<void(OverviewTarget)> onAction,
                             QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("first-use-guide"));
    const int done = firstUseDoneCount(steps);
    const int current = firstUseCurrentStep(steps);
    auto *column = new QVBoxLayout(this);
    // The step rows' surfaces stay inside the card's border line.
    column->setContentsMargins(1, 0, 1, 1);
    column->setSpacing(0);

    auto *head = new QWidget(this);
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(16, 16, 16, 14);
    headColumn->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *title = overviewText(QStringLiteral("Erste Schritte"), 17, 700, colors::ink, head);
    title->setObjectName(QStringLiteral("first-use-title"));
    title->setLineHeight(1.25);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    titleRow->addWidget(title, 1);
    const QString countText = QString::number(done) + QStringLiteral(" von ") +
                              QString::number(steps.size()) + QStringLiteral(" erledigt");
    auto *count = overviewText(countText, 13, 600, colors::muted, head);
    count->setObjectName(QStringLiteral("first-use-count"));
    count->setWrapping(false);
    titleRow->addWidget(count, 0, Qt::AlignVCenter);
    headColumn->addLayout(titleRow);
    // One of 4 steps gives 0.25. The cast keeps the division from being an integer one, which
    // would give 0 until all are done, and an empty list counts as complete instead of dividing by
    // zero.
    auto *progress = new FirstUseProgressBar(steps.isEmpty() ? 1.0 : double(done) / steps.size(), head);
    // The bar is only painted, so the progress is put into words for a screen reader.
    progress->setAccessibleName(QStringLiteral("Einrichtungsfortschritt: ") + QString::number(done) +
                                QStringLiteral(" von ") + QString::number(steps.size()) +
                                QStringLiteral(" Schritten erledigt"));
    headColumn->addWidget(progress);
    column->addWidget(head);

    for (int i = 0; i < steps.size(); ++i) {
        const FirstUseStep &step = steps.at(i);
        std::function<void()> action;
        // A step without a target, or a guide without a handler, passes an empty action, and the
        // row then leaves out its button or link.
        if (step.action != OverviewTarget::none && onAction) {
            // Copied out of the step, because the lambda outlives the caller's list.
            const OverviewTarget target = step.action;
            action = [onAction, target] { onAction(target); };
        }
        // Numbers shown to the user start at 1, while the current step is compared by its index
        // from 0. An index that matches no step highlights none.
        column->addWidget(new FirstUseStepRow(step, i + 1, i == current, std::move(action), this));
    }
}

OverviewSectionHeader::OverviewSectionHeader(const QString &title, const QString &linkLabel,
                                             std::function<void()> onLink, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overview-section-header"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The title takes the free width, which keeps the link at the right edge.
    row->addWidget(new OverviewHeading(title, this), 1, Qt::AlignVCenter);
    auto *link = new StartArrowLink(linkLabel, std::move(onLink), this);
    link->setObjectName(QStringLiteral("overview-section-link"));
    row->addWidget(link, 0, Qt::AlignVCenter);
}

} // namespace torvana
