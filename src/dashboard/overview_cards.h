#pragma once

#include "dashboard/dashboard_figures.h"
#include "dashboard/dashboard_focus.h"
#include "dashboard/overview_rules.h"
#include "dashboard/start_page_elements.h"
#include "kit/card.h"
#include "kit/icons.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QGridLayout;
class QVBoxLayout;

namespace torvana {

class TextLabel;

// The cards of the overview page: key figures, focus, tasks, quick actions, expected
// payments and the first-use guide. Each shows what it is given; the page decides what
// a tap opens.

// Tiles in rows of equal width; the number per row follows the grid's width by a rule.
// Tiles of a row are as tall as the tallest; a last row that is not full keeps its
// empty slots.
class OverviewTileGrid : public QWidget
{
    Q_OBJECT

public:
    using ColumnRule = std::function<int(double width)>;
    OverviewTileGrid(QList<QWidget *> tiles, ColumnRule columns, int spacing, QWidget *parent = nullptr);

    int columns() const { return m_columns; }
    QList<QWidget *> tiles() const { return m_tiles; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int columns);

    QList<QWidget *> m_tiles;
    ColumnRule m_rule;
    QGridLayout *m_grid;
    int m_columns = 0;
};

// A handset key figure: label, values, hint, detail and the action label with a chevron.
class OverviewKpiTile : public Card
{
    Q_OBJECT

public:
    OverviewKpiTile(const OverviewKpi &kpi, std::function<void()> onTap, QWidget *parent = nullptr);
};

// A desktop metric: the accent square with the icon beside the label, the value, the hint.
class OverviewMetricTile : public Card
{
    Q_OBJECT

public:
    OverviewMetricTile(const OverviewMetric &metric, std::function<void()> onTap, QWidget *parent = nullptr);
};

// One row of the focus card.
struct OverviewFocusItem
{
    Icon icon = IconKind::info;
    DashboardTaskTone tone = DashboardTaskTone::neutral;
    QString title;
    QString detail;
    QString actionLabel;
    std::function<void()> onTap;
};
OverviewFocusItem overviewFocusItem(const DashboardFocus &focus, std::function<void()> onTap);

// Tone tile, title over detail, and the action chip: in one row from 280 wide (divided
// by the text scale), else with the chip below the texts.
class OverviewFocusRow : public Card
{
    Q_OBJECT

public:
    explicit OverviewFocusRow(const OverviewFocusItem &item, QWidget *parent = nullptr);

    bool isSideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool sideBySide);

    QWidget *m_bodyHost;
    QWidget *m_texts;
    QWidget *m_chip;
    bool m_sideBySide = true;
};

// "Als Nächstes wichtig" on the handset: the focus rows, or "Alles erledigt".
class OverviewFocusCard : public Card
{
    Q_OBJECT

public:
    explicit OverviewFocusCard(const QList<OverviewFocusItem> &items, QWidget *parent = nullptr);
};

// "Alles erledigt" above the message, beside a check mark.
QWidget *overviewAllDoneLine(bool toneTile, QWidget *parent);

// A card with a bold title and its rows at full width.
class OverviewPanel : public Card
{
    Q_OBJECT

public:
    OverviewPanel(const QString &title, QWidget *parent = nullptr);
    void addRow(QWidget *row);

private:
    QVBoxLayout *m_column;
};

// One document to look at: tone square, title over subtitle, the amount.
class DashboardTaskRow : public Card
{
    Q_OBJECT

public:
    DashboardTaskRow(const DashboardTask &task, std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A full-width text button with a forward arrow, below the rows of a panel.
class OverviewPanelButton : public Card
{
    Q_OBJECT

public:
    OverviewPanelButton(const QString &label, std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A shortcut of "Schnell erledigt": accent square, label, grey arrow.
class OverviewQuickActionRow : public Card
{
    Q_OBJECT

public:
    OverviewQuickActionRow(const QString &label, Icon icon, const QColor &accent, std::function<void()> onTap,
                           QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "Erwartete Zahlungseingänge": a bar per due period with an amount; a table from 300
// wide (divided by the text scale), else label and amount above each bar.
class OverviewExpectedPaymentsCard : public Card
{
    Q_OBJECT

public:
    OverviewExpectedPaymentsCard(QList<ExpectedPaymentBucket> buckets, QString currency,
                                 std::function<void()> onOpenInvoices, QWidget *parent = nullptr);

    bool isTable() const { return m_table; }
    QList<ExpectedPaymentBucket> shownBuckets() const { return m_shown; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool table);

    QList<ExpectedPaymentBucket> m_shown;
    QString m_currency;
    double m_largest = 0;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_rows;
    bool m_table = true;
};

// The filled part of an expected-payment bar, at least 4 % of the track.
double expectedPaymentFill(double amount, double largest);

// One step of the first-use guide: badge, texts and its action.
class FirstUseStepRow : public QWidget
{
    Q_OBJECT

public:
    FirstUseStepRow(const FirstUseStep &step, int number, bool current, std::function<void()> onAction,
                    QWidget *parent = nullptr);

    bool isSideBySide() const { return m_sideBySide; }
    TextLabel *titleLabel() const { return m_title; }
    QWidget *actionControl() const { return m_action; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void arrange(bool sideBySide);

    QWidget *m_bodyHost = nullptr;
    TextLabel *m_title;
    QWidget *m_texts;
    QWidget *m_action = nullptr;
    bool m_current;
    bool m_sideBySide = true;
};

// "Erste Schritte": the count done, a progress bar and the step rows.
class FirstUseGuide : public Card
{
    Q_OBJECT

public:
    FirstUseGuide(const QList<FirstUseStep> &steps, std::function<void(OverviewTarget)> onAction,
                  QWidget *parent = nullptr);
};

// A heading with a link at the other end of the line; the link wraps below when narrow.
class OverviewSectionHeader : public QWidget
{
    Q_OBJECT

public:
    OverviewSectionHeader(const QString &title, const QString &linkLabel, std::function<void()> onLink,
                          QWidget *parent = nullptr);
};

} // namespace torvana
