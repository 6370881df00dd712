#pragma once

#include <QList>
#include <QMap>
#include <QMargins>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QScrollArea;

namespace torvana {

class AppBottomSheet;
class SheetChoiceChip;

// One chip of a filter sheet: the value it chooses and its label.
struct ListFilterChipOption
{
    QString value;
    QString label;
};

// A section of pills below the year row ("Status", "Frist"), chosen under `group`.
struct ListFilterChipSection
{
    QString group;
    QString title;
    QList<ListFilterChipOption> chips;
};

// A row of sort chips ("Datum": "Neueste", "Älteste"); each chip is announced with the
// full label of its sort.
struct ListFilterSortChip
{
    QString sort;
    QString shortLabel;
    QString fullLabel;
};

struct ListFilterSortGroup
{
    QString title;
    QList<ListFilterSortChip> chips;
};

// What a list's filter sheet offers. Chips are named "<keyPrefix>-filter-<group>-<value>"
// and the choice is kept by group: "year", the sections' groups and "sort".
struct ListFilterSheetContents
{
    QString keyPrefix;
    QList<int> years;
    QList<ListFilterChipSection> sections;
    QList<ListFilterSortGroup> sortGroups;
    // The values "Zurücksetzen" brings back, by group.
    QMap<QString, QString> defaults;
    // The width of the sort groups' title column beside their chips.
    int sortTitleWidth = 84;
    // Around the sections, inside the sheet's own padding.
    QMargins bodyMargins;
};

// A handset list's sheet to choose year, filters and sort as drafts. Only "Anwenden"
// hands the choice back (a QVariantMap by group); closing it any other way leaves the list
// as it was.
class ListFilterSheet : public QWidget
{
    Q_OBJECT

public:
    ListFilterSheet(AppBottomSheet *sheet, ListFilterSheetContents contents, QMap<QString, QString> initial,
                    QWidget *parent = nullptr);

    QMap<QString, QString> choiceValues() const { return m_choice; }
    QScrollArea *yearRow() const { return m_yearRow; }
    SheetChoiceChip *chip(const QString &group, const QString &value) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void apply();
    void reset();
    void refreshChips();
    void centreChosenYear();

    AppBottomSheet *m_sheet;
    ListFilterSheetContents m_contents;
    QMap<QString, QString> m_choice;
    QScrollArea *m_yearRow = nullptr;
    // Chips by group and value.
    QMap<QString, QMap<QString, SheetChoiceChip *>> m_chips;
    bool m_centred = false;
};

} // namespace torvana
