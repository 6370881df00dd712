/*
 * Builds a sheet of filter and sort chips over one draft, m_choice, which maps each group to its
 * value. A tap writes to the draft and refreshChips then marks the chips from it, so the draft
 * alone decides which are chosen. The apply button hands the draft to the bottom sheet, while the
 * reset button only writes the defaults into it. Apart from this, arrange sets directions and
 * widths for the window: when the sheet is built or shown, when the watched window is resized and
 * when the display settings change.
 */
#include "kit/list_filter_sheet.h"

#include "kit/app_bottom_sheet.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/button_style.h"
#include "kit/flow_layout.h"
#include "kit/sheet_choice_chip.h"
#include "kit/sideways_scroll_row.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

namespace {

TextLabel *filterSheetSectionLabel(const QString &text)
{
    auto *label = new TextLabel(text);
    label->setTextFont(13, 600);
    label->setTextColor(colors::caption);
    label->setAccessibleDescription(QStringLiteral("Überschrift"));
    return label;
}

// Drafts and chips are filed by group, so a section must not use either of these names as its
// group, or its chips would share one value with the year or the sort.
const QString kFilterYearGroup = QStringLiteral("year");
const QString kFilterSortGroup = QStringLiteral("sort");

} // namespace

ListFilterSheet::ListFilterSheet(AppBottomSheet *sheet, ListFilterSheetContents contents,
                                 QMap<QString, QString> initial, QWidget *parent)
    : QWidget(parent), m_sheet(sheet), m_contents(std::move(contents)), m_choice(std::move(initial))
{
    setObjectName(m_contents.keyPrefix + QStringLiteral("-filter-sheet"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(m_contents.bodyMargins);
    column->setSpacing(16);

    // The key captures are copies because the callback runs long after the strings passed in here
    // are gone. Values must differ within a group: a second chip with the same value would replace
    // the first in m_chips, and refreshChips would no longer reach the first.
    auto makeChip = [this](const QString &group, const QString &value, const QString &label, bool pill,
                           const QString &semantic = QString()) {
        auto *chip = new SheetChoiceChip(
            label, false,
            [this, group, value] {
                m_choice.insert(group, value);
                refreshChips();
            },
            semantic, pill);
        chip->setObjectName(QStringLiteral("%1-filter-%2-%3").arg(m_contents.keyPrefix, group, value));
        m_chips[group].insert(value, chip);
        return chip;
    };

    // Year: one scrolling row, "Alle Jahre" last.
    auto *yearSection = new QVBoxLayout;
    yearSection->setSpacing(8);
    yearSection->addWidget(filterSheetSectionLabel(QStringLiteral("Jahr")));
    auto *yearStrip = new QWidget;
    auto *yearLine = new QHBoxLayout(yearStrip);
    yearLine->setContentsMargins(0, 0, 0, 0);
    yearLine->setSpacing(8);
    for (int year : m_contents.years)
        yearLine->addWidget(makeChip(kFilterYearGroup, QString::number(year), QString::number(year), true));
    yearLine->addWidget(
        makeChip(kFilterYearGroup, QStringLiteral("ALL"), QStringLiteral("Alle Jahre"), true));
    yearLine->addStretch(1);
    m_yearRow = new SidewaysScrollRow(yearStrip);
    m_yearRow->setObjectName(m_contents.keyPrefix + QStringLiteral("-filter-years"));
    yearSection->addWidget(m_yearRow);
    column->addLayout(yearSection);

    // The chip sections: wrapped pills.
    for (const ListFilterChipSection &section : m_contents.sections) {
        auto *box = new QVBoxLayout;
        box->setSpacing(8);
        box->addWidget(filterSheetSectionLabel(section.title));
        auto *pills = new QWidget;
        auto *flow = new FlowLayout(8, 8, pills);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const ListFilterChipOption &option : section.chips)
            flow->addWidget(makeChip(section.group, option.value, option.label, true));
        box->addWidget(pills);
        column->addLayout(box);
    }

    // Sort: one row per group.
    auto *sortSection = new QVBoxLayout;
    sortSection->setSpacing(8);
    sortSection->addWidget(filterSheetSectionLabel(QStringLiteral("Sortierung")));
    for (const ListFilterSortGroup &group : m_contents.sortGroups) {
        auto *groupLabel = new TextLabel(group.title);
        groupLabel->setTextFont(14, 600);
        groupLabel->setTextColor(colors::ink);
        groupLabel->setAccessibleName(QString());
        auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
        row->addWidget(groupLabel);
        // The chips of every row go into the one sort group, so a choice in one row clears the
        // choice in another. The equal stretch divides the room beside the title among them.
        for (const ListFilterSortChip &option : group.chips)
            row->addWidget(
                makeChip(kFilterSortGroup, option.sort, option.shortLabel, false, option.fullLabel), 1);
        sortSection->addLayout(row);
        m_sortRows.append(row);
        m_sortTitles.append(groupLabel);
    }
    column->addLayout(sortSection);

    auto *footer = new QWidget;
    auto *buttons = new QBoxLayout(QBoxLayout::LeftToRight, footer);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_footerButtons = buttons;
    QPushButton *resetButton = createButton(QStringLiteral("Zurücksetzen"), ButtonVariant::outlined);
    resetButton->setObjectName(m_contents.keyPrefix + QStringLiteral("-filter-reset"));
    QPushButton *applyButton = createButton(QStringLiteral("Anwenden"), ButtonVariant::filled);
    applyButton->setObjectName(m_contents.keyPrefix + QStringLiteral("-filter-apply"));
    for (QPushButton *button : {resetButton, applyButton})
        button->setMinimumHeight(48);
    buttons->addWidget(resetButton, 1);
    buttons->addWidget(applyButton, 1);
    connect(resetButton, &QPushButton::clicked, this, [this] { reset(); });
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });

    auto *scaffold = new AppSheetScaffold(QStringLiteral("Filtern und sortieren"), QString(), body, footer);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
    refreshChips();
    // No window is watched yet, so this measures the window() of the moment; showEvent repeats it
    // once the sheet is in place.
    arrange();
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] { arrange(); });
}

// Null for an unknown group or value, since both lookups fall back to an empty default.
SheetChoiceChip *ListFilterSheet::chip(const QString &group, const QString &value) const
{
    return m_chips.value(group).value(value);
}

void ListFilterSheet::showEvent(QShowEvent *event)
{
    // Only now is the sheet in the window whose width counts.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    arrange();
    QWidget::showEvent(event);
    // Only the first show centres the year; later ones keep the row where it was scrolled to.
    if (m_centred)
        return;
    m_centred = true;
    // After the first frame, when the row has its width.
    QTimer::singleShot(0, this, [this] { centreChosenYear(); });
}

bool ListFilterSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The window already has its new width when this event comes. The event is only watched: the
    // base class returns false, so the window still handles it.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        arrange();
    return QWidget::eventFilter(watched, event);
}

void ListFilterSheet::arrange()
{
    const QWidget *frame = m_watchedWindow ? m_watchedWindow.data() : window();
    // The limit applies to the scaled width: 299 stacks the rows and the footer, 300 still lines
    // them up.
    const bool narrow = DisplaySettings::instance().scaledWidth(frame->width()) < 300;
    m_narrow = narrow;
    const QBoxLayout::Direction direction = narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    for (QBoxLayout *row : std::as_const(m_sortRows)) {
        row->setDirection(direction);
        row->setSpacing(narrow ? 6 : 8);
    }
    for (QWidget *title : std::as_const(m_sortTitles)) {
        if (narrow) {
            // setFixedWidth sets the minimum and the maximum alike, so both must be undone for a
            // title to use the full width after a change from wide to narrow.
            title->setMinimumWidth(0);
            title->setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            title->setFixedWidth(m_contents.sortTitleWidth);
        }
    }
    m_footerButtons->setDirection(direction);
    m_footerButtons->setSpacing(narrow ? 8 : 12);
}

void ListFilterSheet::centreChosenYear()
{
    // Null when the drafted year has no chip, such as one not in the contents' years; the row then
    // stays where it is.
    SheetChoiceChip *chosen = chip(kFilterYearGroup, m_choice.value(kFilterYearGroup));
    if (!chosen)
        return;
    QScrollBar *bar = m_yearRow->horizontalScrollBar();
    // The chip's position counts from the left of the year strip. With a centre at 400 and a
    // viewport 300 wide the row scrolls to 400 - 150 = 250, or to the bar's maximum if that is
    // less.
    const int centre = chosen->geometry().center().x();
    bar->setValue(std::clamp(centre - m_yearRow->viewport()->width() / 2, bar->minimum(), bar->maximum()));
}

void ListFilterSheet::apply()
{
    if (!m_sheet)
        return;
    QVariantMap result;
    for (auto entry = m_choice.cbegin(); entry != m_choice.cend(); ++entry)
        result.insert(entry.key(), entry.value());
    m_sheet->close(result);
}

// Defaults are merged in, so a group without a default keeps its drafted value. The sheet stays
// open, and the new draft is handed back only through apply.
void ListFilterSheet::reset()
{
    for (auto entry = m_contents.defaults.cbegin(); entry != m_contents.defaults.cend(); ++entry)
        m_choice.insert(entry.key(), entry.value());
    refreshChips();
}

// Goes through all chips, since choosing one must also clear its neighbours. A drafted value that
// no chip has leaves its group with none chosen.
void ListFilterSheet::refreshChips()
{
    for (auto group = m_chips.cbegin(); group != m_chips.cend(); ++group)
        for (auto entry = group.value().cbegin(); entry != group.value().cend(); ++entry)
            entry.value()->setChosen(entry.key() == m_choice.value(group.key()));
}

} // namespace torvana
