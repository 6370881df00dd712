#pragma once

#include "core/status_tone.h"
#include "kit/card.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace torvana {

class DecimalTextField;
class LiveAnnouncer;
class StatusPill;
class TextLabel;

// One line of a result card.
struct ToolResultRow
{
    QString label;
    QString value;
    bool emphasised = false;
    bool subRow = false;
    // Shows the value as a pill in the tone's colour.
    std::optional<StatusTone> valueTone = std::nullopt;
};

struct ToolResultCardData
{
    QString title;
    QString headline;
    // A wrapping bold sentence instead of one line of large digits.
    bool compactHeadline = false;
    QString message;
    // The badge shows only with both text and tone.
    QString badgeText;
    std::optional<StatusTone> badgeTone;
    QString rowsHeading;
    QList<ToolResultRow> rows;
};

// The colour of a calculator's status (green, amber, red).
QColor toolStatusColor(StatusTone tone);

// Two texts at both ends of one line that move under each other when the line is too
// narrow for both.
class ToolEndsLine : public QWidget
{
    Q_OBJECT

public:
    ToolEndsLine(QWidget *start, QWidget *end, int gap, QWidget *parent = nullptr);

    bool isWrapped() const { return wraps(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool wraps(int width) const;
    int arrange(int width, bool apply);

    QWidget *m_start;
    QWidget *m_end;
    int m_gap;
};

// The result of a tool: a tinted header with title, optional badge, headline and message,
// announced as it changes, over the rows of the calculation.
class ToolResultCard : public Card
{
    Q_OBJECT

public:
    explicit ToolResultCard(QWidget *parent = nullptr);

    void setData(const ToolResultCardData &data);
    const ToolResultCardData &data() const { return m_data; }

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *headlineLabel() const { return m_headline; }
    TextLabel *messageLabel() const { return m_message; }
    // Absent without badge.
    StatusPill *badge() const { return m_badge; }
    // Absent without rows heading.
    TextLabel *rowsHeadingLabel() const { return m_rowsHeading; }
    // The shown value of the row with the label, empty when there is none.
    QString rowValue(const QString &label) const;
    QStringList rowLabels() const;
    // The pill that shows a row's value, absent for a plain row.
    StatusPill *rowPill(const QString &label) const;
    // Whether the first row has a divider above it.
    bool firstRowHasDivider() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildRows();

    ToolResultCardData m_data;
    QWidget *m_header;
    QWidget *m_titleLine;
    TextLabel *m_title;
    StatusPill *m_badge = nullptr;
    TextLabel *m_headline;
    TextLabel *m_message;
    LiveAnnouncer *m_announcer;
    QWidget *m_rowsBlock;
    QVBoxLayout *m_rowsColumn;
    TextLabel *m_rowsHeading = nullptr;
    QList<QWidget *> m_rowWidgets;
    QString m_announced;
};

// A switch row of the tools: title and optional subtitle, the switch at the right end, a
// thin divider on top; a tap anywhere toggles.
class ToolSwitchRow : public QAbstractButton
{
    Q_OBJECT

public:
    ToolSwitchRow(const QString &title, const QString &subtitle, bool value,
                  std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    void setValue(bool value);
    bool value() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int textHeight(int textWidth) const;

    TextLabel *m_title;
    TextLabel *m_subtitle;
    std::function<void(bool)> m_onChanged;
};

// An amount field of the tools: label, "€" after the input, large digits, and an
// explanation of at most three lines under it. Every change calls the callback.
DecimalTextField *createToolAmountField(const QString &label, const QString &explanation, const QString &key,
                                        const QString &text, std::function<void()> onChanged,
                                        QWidget *parent = nullptr);

} // namespace torvana
