#include "invoices/invoice_filter_sheet.h"

#include "invoices/invoice_list_rules.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/button_style.h"
#include "kit/flow_layout.h"
#include "kit/sheet_choice_chip.h"
#include "kit/sideways_scroll_row.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

namespace {

struct SortGroup
{
    QString label;
    QList<std::pair<QString, QString>> options; // value, short label
};

const QList<SortGroup> &sortGroups()
{
    static const QList<SortGroup> groups{
        {QStringLiteral("Datum"),
         {{QStringLiteral("invoiceDate,desc"), QStringLiteral("Neueste")},
          {QStringLiteral("invoiceDate,asc"), QStringLiteral("Älteste")}}},
        {QStringLiteral("Fälligkeit"), {{QStringLiteral("dueDate,asc"), QStringLiteral("Nächste zuerst")}}},
        {QStringLiteral("Nummer"),
         {{QStringLiteral("invoiceNumber,desc"), QStringLiteral("Absteigend")},
          {QStringLiteral("invoiceNumber,asc"), QStringLiteral("Aufsteigend")}}},
        {QStringLiteral("Betrag"),
         {{QStringLiteral("grossAmount,desc"), QStringLiteral("Höchster")},
          {QStringLiteral("grossAmount,asc"), QStringLiteral("Niedrigster")}}},
        {QStringLiteral("Kunde"),
         {{QStringLiteral("customerName,asc"), QStringLiteral("A–Z")},
          {QStringLiteral("customerName,desc"), QStringLiteral("Z–A")}}},
    };
    return groups;
}

const QList<std::pair<QString, QString>> &statusChips()
{
    static const QList<std::pair<QString, QString>> chips{
        {QStringLiteral("ALL"), QStringLiteral("Alle")},
        {QStringLiteral("DRAFT"), QStringLiteral("Entwürfe")},
        {QStringLiteral("OPEN"), QStringLiteral("Offen")},
        {QStringLiteral("OVERDUE"), QStringLiteral("Überfällig")},
        {QStringLiteral("PAID"), QStringLiteral("Bezahlt")},
        {QStringLiteral("FINALIZED"), QStringLiteral("Finalisiert")},
        {QStringLiteral("SENT"), QStringLiteral("Versendet")},
        {QStringLiteral("CANCELLED"), QStringLiteral("Storniert")},
    };
    return chips;
}

TextLabel *sectionLabel(const QString &text)
{
    auto *label = new TextLabel(text);
    label->setTextFont(13, 600);
    label->setTextColor(colors::caption);
    label->setAccessibleDescription(QStringLiteral("Überschrift"));
    return label;
}

bool isNarrow(const QWidget *widget)
{
    const QWidget *window = widget->window();
    const double width = window ? window->width() : widget->width();
    return DisplaySettings::instance().scaledWidth(width) < 300;
}

} // namespace

QVariantMap InvoiceFilterChoice::toVariant() const
{
    return QVariantMap{
        {QStringLiteral("sort"), sort}, {QStringLiteral("status"), status}, {QStringLiteral("year"), year}};
}

InvoiceFilterChoice InvoiceFilterChoice::fromVariant(const QVariantMap &map)
{
    return InvoiceFilterChoice{map.value(QStringLiteral("sort")).toString(),
                               map.value(QStringLiteral("status")).toString(),
                               map.value(QStringLiteral("year")).toString()};
}

InvoiceFilterSheet::InvoiceFilterSheet(AppBottomSheet *sheet, InvoiceFilterChoice initial, QList<int> years,
                                       QWidget *parent)
    : QWidget(parent), m_sheet(sheet), m_choice(std::move(initial))
{
    setObjectName(QStringLiteral("invoice-filter-sheet"));
    const bool narrow = isNarrow(sheet ? static_cast<QWidget *>(sheet) : this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto makeChip = [this](const QString &group, const QString &value, const QString &label, bool pill,
                           const QString &semantic = QString()) {
        auto *chip = new SheetChoiceChip(
            label, false,
            [this, group, value] {
                if (group == QLatin1String("year"))
                    m_choice.year = value;
                else if (group == QLatin1String("status"))
                    m_choice.status = value;
                else
                    m_choice.sort = value;
                refreshChips();
            },
            semantic, pill);
        chip->setObjectName(QStringLiteral("invoice-filter-%1-%2").arg(group, value));
        m_chips[group].insert(value, chip);
        return chip;
    };

    // Year: one scrolling row, "Alle Jahre" last.
    auto *yearSection = new QVBoxLayout;
    yearSection->setSpacing(8);
    yearSection->addWidget(sectionLabel(QStringLiteral("Jahr")));
    auto *yearStrip = new QWidget;
    auto *yearLine = new QHBoxLayout(yearStrip);
    yearLine->setContentsMargins(0, 0, 0, 0);
    yearLine->setSpacing(8);
    for (int year : years)
        yearLine->addWidget(
            makeChip(QStringLiteral("year"), QString::number(year), QString::number(year), true));
    yearLine->addWidget(
        makeChip(QStringLiteral("year"), QStringLiteral("ALL"), QStringLiteral("Alle Jahre"), true));
    yearLine->addStretch(1);
    m_yearRow = new SidewaysScrollRow(yearStrip);
    m_yearRow->setObjectName(QStringLiteral("invoice-filter-years"));
    yearSection->addWidget(m_yearRow);
    column->addLayout(yearSection);

    // Status: wrapped pills.
    auto *statusSection = new QVBoxLayout;
    statusSection->setSpacing(8);
    statusSection->addWidget(sectionLabel(QStringLiteral("Status")));
    auto *statusBox = new QWidget;
    auto *flow = new FlowLayout(8, 8, statusBox);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto &[value, label] : statusChips())
        flow->addWidget(makeChip(QStringLiteral("status"), value, label, true));
    statusSection->addWidget(statusBox);
    column->addLayout(statusSection);

    // Sort: one row per group.
    auto *sortSection = new QVBoxLayout;
    sortSection->setSpacing(8);
    sortSection->addWidget(sectionLabel(QStringLiteral("Sortierung")));
    for (const SortGroup &group : sortGroups()) {
        auto *groupLabel = new TextLabel(group.label);
        groupLabel->setTextFont(14, 600);
        groupLabel->setTextColor(colors::ink);
        groupLabel->setAccessibleName(QString());
        QBoxLayout *row = narrow ? static_cast<QBoxLayout *>(new QVBoxLayout) : new QHBoxLayout;
        row->setSpacing(narrow ? 6 : 8);
        if (narrow) {
            row->addWidget(groupLabel);
        } else {
            groupLabel->setFixedWidth(84);
            row->addWidget(groupLabel);
        }
        for (const auto &[value, shortLabel] : group.options)
            row->addWidget(
                makeChip(QStringLiteral("sort"), value, shortLabel, false, invoiceSortLabel(value)), 1);
        sortSection->addLayout(row);
    }
    column->addLayout(sortSection);

    auto *footer = new QWidget;
    QBoxLayout *buttons =
        narrow ? static_cast<QBoxLayout *>(new QVBoxLayout(footer)) : new QHBoxLayout(footer);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(narrow ? 8 : 12);
    QPushButton *resetButton = createButton(QStringLiteral("Zurücksetzen"), ButtonVariant::outlined);
    resetButton->setObjectName(QStringLiteral("invoice-filter-reset"));
    QPushButton *applyButton = createButton(QStringLiteral("Anwenden"), ButtonVariant::filled);
    applyButton->setObjectName(QStringLiteral("invoice-filter-apply"));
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
}

SheetChoiceChip *InvoiceFilterSheet::chip(const QString &group, const QString &value) const
{
    return m_chips.value(group).value(value);
}

void InvoiceFilterSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    // After the first frame, when the row has its width.
    QTimer::singleShot(0, this, [this] { centreChosenYear(); });
}

void InvoiceFilterSheet::centreChosenYear()
{
    SheetChoiceChip *chosen = chip(QStringLiteral("year"), m_choice.year);
    if (!chosen)
        return;
    QScrollBar *bar = m_yearRow->horizontalScrollBar();
    const int centre = chosen->geometry().center().x();
    bar->setValue(std::clamp(centre - m_yearRow->viewport()->width() / 2, bar->minimum(), bar->maximum()));
}

void InvoiceFilterSheet::apply()
{
    if (m_sheet)
        m_sheet->close(m_choice.toVariant());
}

void InvoiceFilterSheet::reset()
{
    m_choice.status = QStringLiteral("ALL");
    m_choice.year = currentInvoiceYearFilter();
    m_choice.sort = QStringLiteral("invoiceDate,desc");
    refreshChips();
}

void InvoiceFilterSheet::refreshChips()
{
    const QMap<QString, QString> chosen{{QStringLiteral("year"), m_choice.year},
                                        {QStringLiteral("status"), m_choice.status},
                                        {QStringLiteral("sort"), m_choice.sort}};
    for (auto group = m_chips.cbegin(); group != m_chips.cend(); ++group)
        for (auto entry = group.value().cbegin(); entry != group.value().cend(); ++entry)
            entry.value()->setChosen(entry.key() == chosen.value(group.key()));
}

} // namespace torvana
