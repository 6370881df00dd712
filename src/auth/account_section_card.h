#pragma once

#include "kit/card.h"

#include <QList>

class QVBoxLayout;

namespace torvana {

class StatusPill;
class TextLabel;

struct AccountSectionCardOptions
{
    QString title;
    // Shown beside the title, wrapping under it when the row is too narrow.
    StatusPill *statusPill = nullptr;
    // Left out only when empty; a text of blanks still takes its place.
    QString description;
    QList<QWidget *> children;
    // Invalid colours keep the ink title and the theme's card border.
    QColor titleColor;
    QColor borderColor;
    // Room between the header and each child.
    int gap = 16;
};

// The card of one topic on the handset account pages: a bold title, optionally with a
// status pill and a grey description, and the controls below it at full width.
class AccountSectionCard : public Card
{
    Q_OBJECT

public:
    explicit AccountSectionCard(AccountSectionCardOptions options, QWidget *parent = nullptr);

    void addChild(QWidget *child);

    TextLabel *titleLabel() const { return m_title; }
    StatusPill *statusPill() const { return m_pill; }
    // Absent when the card has no description.
    TextLabel *descriptionLabel() const { return m_description; }
    QList<QWidget *> childWidgets() const { return m_children; }

private:
    TextLabel *m_title;
    StatusPill *m_pill;
    TextLabel *m_description = nullptr;
    QList<QWidget *> m_children;
    QVBoxLayout *m_column;
    int m_gap;
};

} // namespace torvana
