#pragma once

#include "kit/page_directory.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;

namespace torvana {

// One chip of the section navigation: the section, its label and whether it still has
// open completeness items.
struct CompanySectionNavItem
{
    CompanyEditorSection section = CompanyEditorSection::identity;
    QString label;
    bool open = false;
    bool operator==(const CompanySectionNavItem &) const = default;
};

// One section chip; painted, keyed "company-section-" and the section's name.
class CompanySectionChip : public QAbstractButton
{
    Q_OBJECT

public:
    CompanySectionChip(const CompanySectionNavItem &item, QWidget *parent = nullptr);
    void setItem(const CompanySectionNavItem &item);
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    bool isOpen() const { return m_item.open; }
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;

private:
    CompanySectionNavItem m_item;
    bool m_current = false;
};

// The row of section chips under the company editor's top bar. Tapping a chip reports
// its section (the current one too); a new current section scrolls its chip to the middle.
class CompanySectionNav : public QWidget
{
    Q_OBJECT

public:
    CompanySectionNav(QList<CompanySectionNavItem> items, CompanyEditorSection current,
                      std::function<void(CompanyEditorSection)> onSelected, QWidget *parent = nullptr);
    void setItems(const QList<CompanySectionNavItem> &items);
    void setCurrent(CompanyEditorSection current);
    CompanyEditorSection current() const { return m_current; }
    CompanySectionChip *chip(CompanyEditorSection section) const;
    // The height of a chip's row at the current text scale, and the bar's.
    static double chipRowHeight();
    static int barHeight();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void scrollToCurrent();

    QList<CompanySectionNavItem> m_items;
    CompanyEditorSection m_current;
    std::function<void(CompanyEditorSection)> m_onSelected;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
    QList<CompanySectionChip *> m_chips;
};

} // namespace torvana
