/*
 * Builds a card for one saved document line and switches its measures between a desktop and a
 * smaller set. The constructor creates the widgets from Content and leaves fonts, badge size and
 * margins to applySizes(), which it calls last. resizeEvent() calls that again, so a change of
 * layout is noticed when the tile is resized. m_sized and m_desktop record what was applied last.
 */
#include "documents/document_line_tile.h"

#include "kit/flow_layout.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace torvana {

DocumentLineTile::DocumentLineTile(const Content &content, QWidget *parent) : Card(parent)
{
    setObjectName(QStringLiteral("document-line-tile"));
    setElevated(false);
    setRadius(12);
    setFill(colors::tile);
    setBorder(colors::line);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(8);
    auto *top = new QHBoxLayout();
    top->setSpacing(10);
    column->addLayout(top);

    m_badge = new QLabel(QString::number(content.position), this);
    m_badge->setObjectName(QStringLiteral("document-line-tile-badge"));
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 10px;")
            .arg(themePrimaryTones(this).light.name(), themePrimaryTones(this).dark.name()));
    top->addWidget(m_badge, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    // A title of spaces only gets the fallback word; a real title is shown as it came, untrimmed.
    const QString title = content.title.trimmed().isEmpty() ? QStringLiteral("Position") : content.title;
    m_title = new TextLabel(title, this);
    m_title->setObjectName(QStringLiteral("document-line-tile-title"));
    m_title->setTextColor(colors::ink);
    m_title->setMaxLines(2);
    texts->addWidget(m_title);
    m_subtitle = new TextLabel(content.subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("document-line-tile-subtitle"));
    m_subtitle->setTextColor(colors::muted);
    m_subtitle->setMaxLines(2);
    // A hidden widget takes no room in a Qt layout, so a missing subtitle leaves no blank line
    // under the title.
    m_subtitle->setVisible(!content.subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    top->addLayout(texts, 1);

    m_amount = new TextLabel(content.amount, this);
    m_amount->setObjectName(QStringLiteral("document-line-tile-amount"));
    m_amount->setTextColor(colors::ink);
    m_amount->setWrapping(false);
    m_amount->setMaxLines(1);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
    top->addWidget(m_amount, 0, Qt::AlignTop);

    m_summaryRow = new QHBoxLayout();
    m_summary = new TextLabel(content.summary, this);
    m_summary->setObjectName(QStringLiteral("document-line-tile-summary"));
    m_summary->setTextColor(colors::muted);
    m_summaryRow->addWidget(m_summary, 1);
    column->addLayout(m_summaryRow);

    // Without actions this row is not built and actionsRow() returns null.
    if (!content.actions.isEmpty()) {
        auto *row = new QHBoxLayout();
        row->addStretch(1);
        m_actions = new QWidget(this);
        m_actions->setObjectName(QStringLiteral("document-line-tile-actions"));
        auto *flow = new FlowLayout(8, 8, m_actions);
        flow->setContentsMargins(0, 0, 0, 0);
        // Adding the widgets to this layout makes them children of m_actions, so they are deleted
        // with the tile.
        for (QWidget *action : content.actions)
            flow->addWidget(action);
        row->addWidget(m_actions, 0);
        column->addLayout(row);
    }
    // Comes last because it writes to the labels, to m_summaryRow and to the outer layout, which
    // must exist by then.
    applySizes();
}

void DocumentLineTile::applySizes()
{
    const bool desktop = isDesktopLayout(this);
    // m_sized forces the first pass: m_desktop starts as false, so a first call in the smaller
    // layout would otherwise look already done.
    if (m_sized && desktop == m_desktop)
        return;
    m_sized = true;
    m_desktop = desktop;
    const int badge = desktop ? 38 : 34;
    m_badge->setFixedSize(badge, badge);
    m_badge->setFont(kitFont(desktop ? 15 : 14, 700));
    m_title->setTextFont(desktop ? 15 : 14, 700);
    m_subtitle->setTextFont(desktop ? 13 : 12, 400);
    m_amount->setTextFont(desktop ? 15 : 14, 700);
    // The amount does not wrap, so this limit keeps a long one from taking the title's room.
    m_amount->setMaximumWidth(desktop ? 160 : 112);
    m_summary->setTextFont(desktop ? 13 : 12, 400);
    // The summary lines up with the title: badge plus the gap.
    m_summaryRow->setContentsMargins(desktop ? 48 : 42, 0, 0, 0);
    layout()->setContentsMargins(desktop ? QMargins(14, 12, 14, 12) : QMargins(12, 10, 12, 10));
}

void DocumentLineTile::resizeEvent(QResizeEvent *event)
{
    Card::resizeEvent(event);
    applySizes();
}

} // namespace torvana
