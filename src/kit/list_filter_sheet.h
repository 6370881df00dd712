#pragma once

#include <QList>
#include <QMap>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QBoxLayout;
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
// as it was. Below 300 logical pixels of window width (divided by the text scale) the sort
// groups put their title above their chips and the footer stacks its buttons; the sheet
// follows the window's width and the text scale while it is open.
class ListFilterSheet : public QWidget
{
    Q_OBJECT

public:
    ListFilterSheet(AppBottomSheet *sheet, ListFilterSheetContents contents, QMap<QString, QString> initial,
                    QWidget *parent = nullptr);

    QMap<QString, QString> choiceValues() const { return m_choice; }
    QScrollArea *yearRow() const { return m_yearRow; }
    SheetChoiceChip *chip(const QString &group, const QString &value) const;
    bool isNarrow() const { return m_narrow; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    void reset();
    void refreshChips();
    void centreChosenYear();
    // Stacks or lines up the sort groups and the footer for the window's width.
    void arrange();

    AppBottomSheet *m_sheet;
    ListFilterSheetContents m_contents;
    QMap<QString, QString> m_choice;
    QScrollArea *m_yearRow = nullptr;
    // Chips by group and value.
    QMap<QString, QMap<QString, SheetChoiceChip *>> m_chips;
    bool m_centred = false;
    // The sort groups (title, then chips) and the footer's two buttons.
    QList<QBoxLayout *> m_sortRows;
    QList<QWidget *> m_sortTitles;
    QBoxLayout *m_footerButtons = nullptr;
    // The window whose width decides; the sheet is built before it is placed in one.
    QPointer<QWidget> m_watchedWindow;
    bool m_narrow = false;
};

} // namespace torvana
