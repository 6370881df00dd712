#pragma once

#include "core/status_tone.h"
#include "kit/card.h"

#include <QColor>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;

namespace torvana {

class DocumentTitleAmount;
class StatusPill;
class TextLabel;

// What a document card shows. Selection mode is on when selected is given (true or
// false); an entry that is not selectable is then locked.
struct DocumentListCardData
{
    QString title;
    QString amount;
    QString primaryMeta;
    QString secondaryMeta;
    std::optional<QColor> metaColor;
    QString statusLabel;
    StatusTone statusTone = StatusTone::neutral;
    std::function<void()> onTap;
    QWidget *footer = nullptr;
    std::optional<bool> selected;
    bool selectable = true;
    QString unselectableReason;
};

// The meta line of a document card: "primary · secondary" on one line when it fits,
// else the two texts one under the other.
class DocumentMetaLine : public QWidget
{
    Q_OBJECT

public:
    DocumentMetaLine(const QString &primary, const QString &secondary, const QFont &font, const QColor &color,
                     QWidget *parent = nullptr);

    // Whether the texts stand on two lines at the width.
    bool isSplitAt(int width) const;
    // What is shown, lines joined by a line break.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_primaryText;
    QString m_secondaryText;
    TextLabel *m_first;
    TextLabel *m_second;
    TextLabel *m_joined;
};

// A document in a handset list: title and amount, meta line, status pill and an optional
// footer; in selection mode with a check box, dimmed and with its reason when it cannot
// be selected.
class DocumentListCard : public Card
{
    Q_OBJECT

public:
    explicit DocumentListCard(DocumentListCardData data, QWidget *parent = nullptr);

    bool isSelectionMode() const { return m_data.selected.has_value(); }
    bool isLocked() const { return isSelectionMode() && !m_data.selectable; }
    bool isSelected() const { return m_data.selected.value_or(false); }

    DocumentTitleAmount *titleAmount() const { return m_titleAmount; }
    DocumentMetaLine *metaLine() const { return m_meta; }
    StatusPill *statusPill() const { return m_pill; }
    // Present in selection mode only.
    QAbstractButton *checkBox() const { return m_check; }
    // Present only for a locked entry with a reason.
    TextLabel *reasonLabel() const { return m_reason; }
    // Whether the pill stands on its own line under the meta line.
    bool isPillStacked() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QMargins padding() const;
    int contentHeight(int width) const;
    void placeContent(const QRect &area);
    int minimumHeight() const;

    DocumentListCardData m_data;
    QWidget *m_content;
    DocumentTitleAmount *m_titleAmount;
    DocumentMetaLine *m_meta;
    StatusPill *m_pill;
    QAbstractButton *m_check = nullptr;
    QWidget *m_reasonRow = nullptr;
    TextLabel *m_reason = nullptr;
};

} // namespace torvana
