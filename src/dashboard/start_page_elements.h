#pragma once

#include "dashboard/dashboard_focus.h"
#include "kit/icons.h"
#include "kit/viewport.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace torvana {

class TextLabel;

// The small elements the start pages share (overview, notifications): tone tiles,
// the empty state, the page padding and the text scale their width rules divide by.

struct StartTone
{
    QColor background;
    QColor border;
    QColor foreground;
};

// Red, amber, blue and slate for the four task tones.
StartTone startTone(DashboardTaskTone tone);
// Green, for "all done".
StartTone startSuccessTone();

// Desktop layouts take the kit's page padding; narrower ones 16 around and 24 below.
QMargins startPagePadding(AppViewportClass viewport);
// The user's text size as a factor (1.0 at normal size).
double startTextScale();

// A 40 x 40 rounded square in the tone with the icon in its middle; hidden from
// assistive technology.
class StartToneTile : public QWidget
{
    Q_OBJECT

public:
    StartToneTile(Icon icon, StartTone tone, QWidget *parent = nullptr);

    Icon icon() const { return m_icon; }
    const StartTone &tone() const { return m_tone; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon m_icon;
    StartTone m_tone;
};

// A card or section heading: 17 bold dark ink, announced as a heading.
class OverviewHeading : public QWidget
{
    Q_OBJECT

public:
    explicit OverviewHeading(const QString &text, QWidget *parent = nullptr);

    TextLabel *label() const { return m_label; }

private:
    TextLabel *m_label;
};

// A text button in the primary's dark shade: the label and a forward arrow, at least
// 48 x 48 for touch and only as wide as its content.
class StartArrowLink : public QWidget
{
    Q_OBJECT

public:
    StartArrowLink(const QString &label, std::function<void()> onPress, QWidget *parent = nullptr);

    QString text() const;
    QAbstractButton *button() const { return m_button; }

private:
    QAbstractButton *m_button;
};

// A centred column: the icon in a circle of the primary tint, the title and the message.
class StartEmptyState : public QWidget
{
    Q_OBJECT

public:
    StartEmptyState(Icon icon, const QString &title, const QString &message, QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *messageLabel() const { return m_message; }

private:
    TextLabel *m_title;
    TextLabel *m_message;
};

} // namespace torvana
