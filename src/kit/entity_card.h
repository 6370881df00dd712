#pragma once

#include "kit/card.h"
#include "kit/detail_line.h"
#include "kit/icons.h"

#include <QList>
#include <QPointer>

class QHBoxLayout;
class QVBoxLayout;

namespace torvana {

class FlowLayout;
class IconTile;
class TextLabel;
class ViewportTracker;

// The list card of one document, customer or template: icon, title and subtitle, an
// optional warning and trailing control, label/value lines and a row of actions.
// With a tap callback the whole card opens what it shows.
class EntityCard : public Card
{
    Q_OBJECT

public:
    EntityCard(const QString &title, const QString &subtitle, IconKind icon, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    // The control at the right end of the header, taken over; nullptr removes it.
    void setTrailing(QWidget *trailing);
    void setDetailLines(const QList<DetailLine> &lines);
    // The action controls, taken over.
    void setActions(const QList<QWidget *> &actions);
    // A blank warning shows no warning line.
    void setWarning(const QString &warning);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }
    TextLabel *warningLabel() const { return m_warning; }
    QWidget *warningRow() const { return m_warningRow; }
    QWidget *detailsBox() const { return m_details; }
    QWidget *actionsBox() const { return m_actions; }
    IconTile *iconTile() const { return m_icon; }
    QWidget *trailing() const { return m_trailing; }
    // The label and value of each shown line, in order.
    QList<QPair<TextLabel *, TextLabel *>> detailLabels() const { return m_detailLabels; }

private:
    void applyViewport();

    IconTile *m_icon;
    TextLabel *m_title;
    TextLabel *m_subtitle;
    QWidget *m_warningRow;
    IconTile *m_warningIcon;
    TextLabel *m_warning;
    QHBoxLayout *m_header;
    QVBoxLayout *m_texts;
    QPointer<QWidget> m_trailing;
    QWidget *m_details;
    QVBoxLayout *m_detailRows;
    QList<QPair<TextLabel *, TextLabel *>> m_detailLabels;
    QList<DetailLine> m_lines;
    QWidget *m_actions;
    QWidget *m_divider;
    FlowLayout *m_actionFlow;
    QVBoxLayout *m_column;
    ViewportTracker *m_viewport;
};

} // namespace torvana
