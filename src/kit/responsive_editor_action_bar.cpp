/*
 * Lays out up to two actions and a summary of label and value in a bar that adapts to the window's
 * width class, the on-screen keyboard and the text scale. Signals from these sources, like a new
 * summary, lead to `arrange`, which empties the outer layout and fills it again with the same
 * widgets. An open keyboard outside the desktop class leaves only the primary action; otherwise
 * tablet and desktop get one row, and narrower windows put the summary above the buttons.
 */
#include "kit/responsive_editor_action_bar.h"

#include "kit/on_screen_keyboard.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kButtonWidth = 180;
constexpr int kButtonHeight = 48;

// Empties a layout but keeps its widgets: deleting a layout item does not delete the widget it
// manages, so the boxes and the summary stay children of the bar and can be added again.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // A nested layout is its own layout item, so deleting `inner` also disposes of `item`; the
        // `continue` prevents a second delete.
        if (QLayout *inner = item->layout()) {
            clearLayout(inner);
            delete inner;
            continue;
        }
        delete item;
    }
}

// The box an action sits in; the box, not the action, gets the width, so that a style
// that sets the action's own size limits cannot undo it.
QWidget *boxFor(QWidget *action, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *fill = new QVBoxLayout(box);
    fill->setContentsMargins(0, 0, 0, 0);
    action->setParent(box);
    action->setMinimumHeight(kButtonHeight);
    action->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    fill->addWidget(action);
    return box;
}

// Undoes the fixed width of the one-row arrangement. Without this, a box would stay 180 pixels
// wide after the window changes to a narrower class.
void relax(QWidget *box)
{
    box->setMinimumSize(0, kButtonHeight);
    box->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace

ResponsiveEditorActionBar::ResponsiveEditorActionBar(QWidget *primary, QWidget *secondary,
                                                     const QString &label, const QString &value,
                                                     QWidget *parent)
    : QWidget(parent), m_primary(primary), m_secondary(secondary)
{
    setObjectName(QStringLiteral("responsive-editor-action-bar"));
    if (primary)
        m_primaryBox = boxFor(primary, this);
    if (secondary)
        m_secondaryBox = boxFor(secondary, this);

    m_summary = new QWidget(this);
    m_summary->setObjectName(QStringLiteral("editor-action-bar-summary"));
    auto *summaryColumn = new QVBoxLayout(m_summary);
    summaryColumn->setContentsMargins(0, 0, 0, 0);
    summaryColumn->setSpacing(2);
    m_label = new TextLabel(label, m_summary);
    m_label->setObjectName(QStringLiteral("editor-action-bar-label"));
    m_label->setTextFont(11, 700);
    m_label->setTextColor(colors::muted);
    m_label->setWrapping(false);
    m_value = new TextLabel(value, m_summary);
    m_value->setObjectName(QStringLiteral("editor-action-bar-value"));
    m_value->setTextFont(17, 700);
    m_value->setTextColor(colors::ink);
    m_value->setLineHeight(1.05);
    m_value->setMaxLines(2);
    summaryColumn->addWidget(m_label);
    summaryColumn->addWidget(m_value);

    m_outer = new QVBoxLayout(this);
    m_outer->setSpacing(0);
    m_viewport = new ViewportTracker(this, [this] { arrange(); });
    connect(&OnScreenKeyboard::instance(), &OnScreenKeyboard::changed, this,
            &ResponsiveEditorActionBar::arrange);
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this,
            &ResponsiveEditorActionBar::arrange);
    // The first arrangement needs the boxes, the summary labels, the outer layout and the tracker,
    // so it comes last.
    arrange();
}

void ResponsiveEditorActionBar::setSummary(const QString &label, const QString &value)
{
    m_label->setText(label);
    m_value->setText(value);
    // Whether the summary gets a place depends on its texts, so new texts can change the layout
    // and not just the labels.
    arrange();
}

// Both texts are needed; a label without a value, or the reverse, hides the whole summary.
bool ResponsiveEditorActionBar::hasSummary() const
{
    return !m_label->text().isEmpty() && !m_value->text().isEmpty();
}

// Measures the window, not the bar, and is asked only after the one-row case has returned. A width
// of 359 stacks the buttons; 360 at a text scale of 1 does not.
bool ResponsiveEditorActionBar::isStacked() const
{
    // Very narrow windows and large text leave no room for two buttons side by side.
    return window()->width() < 360 || DisplaySettings::instance().textScale() >= 1.5;
}

void ResponsiveEditorActionBar::arrange()
{
    const AppViewportClass viewport = m_viewport->current();
    const bool desktop = viewport == AppViewportClass::desktop;
    const bool wide = desktop || viewport == AppViewportClass::tablet;
    const bool summary = hasSummary();
    clearLayout(m_outer);
    m_outer->setContentsMargins(viewport == AppViewportClass::compact ? 10 : 12, 10, // 1 of them is the line
                                viewport == AppViewportClass::compact ? 10 : 12, 9);

    // Visibility is set for every arrangement, because a widget left out of the layout is still a
    // child of the bar and would otherwise stay on screen.
    m_onlyPrimary = OnScreenKeyboard::instance().isOpen() && !desktop;
    m_summary->setVisible(summary && !m_onlyPrimary);
    if (m_secondaryBox)
        m_secondaryBox->setVisible(!m_onlyPrimary);
    for (QWidget *action : {m_primaryBox, m_secondaryBox}) {
        if (action)
            relax(action);
    }

    if (m_onlyPrimary) {
        if (m_primaryBox)
            m_outer->addWidget(m_primaryBox);
        return;
    }
    if (wide) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        // Either the summary or an empty stretch takes the spare width, so the buttons end up at
        // the right edge in both cases.
        if (summary) {
            row->addWidget(m_summary, 1, Qt::AlignVCenter);
            row->addSpacing(16);
        } else {
            row->addStretch(1);
        }
        if (m_secondaryBox) {
            m_secondaryBox->setFixedWidth(kButtonWidth);
            row->addWidget(m_secondaryBox);
            row->addSpacing(8);
        }
        if (m_primaryBox) {
            m_primaryBox->setFixedWidth(kButtonWidth);
            row->addWidget(m_primaryBox);
        }
        m_outer->addLayout(row);
        return;
    }
    if (summary) {
        m_outer->addWidget(m_summary);
        m_outer->addSpacing(8);
    }
    if (isStacked()) {
        if (m_secondaryBox) {
            m_outer->addWidget(m_secondaryBox);
            m_outer->addSpacing(8);
        }
        if (m_primaryBox)
            m_outer->addWidget(m_primaryBox);
        return;
    }
    // Equal stretch shares the width: in a compact window of 360 pixels, margins of 10 and the gap
    // of 8 leave about (360 - 20 - 8) / 2 = 166 for each button. A lone button gets the full row.
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    if (m_secondaryBox)
        row->addWidget(m_secondaryBox, 1);
    if (m_primaryBox)
        row->addWidget(m_primaryBox, 1);
    m_outer->addLayout(row);
}

void ResponsiveEditorActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A white surface raised over the page, with a line along its top.
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

} // namespace torvana
