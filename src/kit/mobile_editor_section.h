#pragma once

#include "kit/icons.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;
class QVBoxLayout;

namespace torvana {

class Card;
class SectionCard;
class StatusBadge;
class TextLabel;
class ViewportTracker;

// A section of an editor. On the desktop a titled card; below it a card that folds its
// content away behind a header with icon, title, summary and state (errors or complete).
// Folded content keeps what was typed. The caller keeps the expanded flag: a tap on the
// header reports the opposite, and the caller passes it back with setExpanded.
class MobileEditorSection : public QWidget
{
    Q_OBJECT

public:
    struct State
    {
        bool expanded = true;
        QString summary;
        bool complete = false;
        int errorCount = 0;
    };

    MobileEditorSection(const QString &title, IconKind icon, QWidget *child, State state,
                        std::function<void(bool)> onExpandedChanged, QWidget *parent = nullptr);

    void setState(const State &state);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_state.expanded; }
    bool isDesktopLook() const;

    QWidget *child() const { return m_child; }
    // The handset header, a button; absent from view on the desktop.
    QWidget *header() const { return m_header; }
    TextLabel *summaryLabel() const { return m_summary; }
    // Present while the error count is above 0.
    StatusBadge *errorBadge() const { return m_errorBadge; }
    QWidget *completeMark() const { return m_complete; }
    QWidget *body() const { return m_body; }
    SectionCard *desktopCard() const { return m_desktopCard; }

private:
    void applyViewport();
    void refreshHeader();
    void applyExpanded(bool animate);

    QString m_title;
    State m_state;
    std::function<void(bool)> m_onExpandedChanged;
    QPointer<QWidget> m_child;
    SectionCard *m_desktopCard;
    Card *m_handsetCard;
    QWidget *m_header;
    TextLabel *m_titleLabel;
    TextLabel *m_summary;
    StatusBadge *m_errorBadge = nullptr;
    QWidget *m_badgeSlot;
    QWidget *m_complete;
    QWidget *m_chevron;
    QWidget *m_body;
    QVBoxLayout *m_bodyColumn;
    QVariantAnimation *m_heightAnimation = nullptr;
    ViewportTracker *m_viewport;
};

} // namespace torvana
