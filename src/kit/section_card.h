#pragma once

#include "kit/card.h"

#include <QList>

class QHBoxLayout;
class QVBoxLayout;

namespace torvana {

class TextLabel;
class ViewportTracker;

// A titled card that groups the controls of one topic.
class SectionCard : public Card
{
    Q_OBJECT

public:
    SectionCard(const QString &title, const QList<QWidget *> &children = {}, QWidget *parent = nullptr);

    void addWidget(QWidget *child);
    // The column below the title that holds the children.
    QVBoxLayout *contentLayout() const { return m_children; }

    TextLabel *titleLabel() const { return m_title; }
    // The blue bar before the title, shown below desktop width.
    QWidget *accentBar() const { return m_accent; }

private:
    void applyViewport();

    TextLabel *m_title;
    QWidget *m_accent;
    QHBoxLayout *m_header;
    QVBoxLayout *m_column;
    QVBoxLayout *m_children;
    ViewportTracker *m_viewport;
};

} // namespace torvana
