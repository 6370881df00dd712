/*
 * Shows one document line as a tappable card and moves the net amount to suit the width. The
 * constructor builds the labels once from Content, gives the card a single spoken name and ends
 * with placeAmount(); resizeEvent() calls that again after a size change. m_placed and m_under
 * remember where the amount sits, so the grid is touched only when it has to move.
 */
#include "documents/document_line_list_row.h"

#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace torvana {

DocumentLineListRow::DocumentLineListRow(const Content &content, std::function<void()> onTap, QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("document-line-list-row"));
    setElevated(false);
    setRadius(12);
    setBorder(colors::line);
    setMinimumHeight(64);
    setOnTap(std::move(onTap));
    setProperty("kitButton", true);

    const QString description = content.description.trimmed();
    // An issue that is present but empty counts as none: the row then shows the quantity and no
    // icon.
    const bool hasIssue = content.issue && !content.issue->isEmpty();
    // Joined into one spoken sentence: position 3 with no description and the quantity "2 × 5" is
    // read as "Position 3 bearbeiten: ohne Leistung, 2 zu 5, netto …", with an issue at the end.
    QStringList announced{
        QStringLiteral("Position ") + QString::number(content.position) + QStringLiteral(" bearbeiten: ") +
            (description.isEmpty() ? QStringLiteral("ohne Leistung") : description),
        QString(content.quantityLabel).replace(QStringLiteral(" × "), QStringLiteral(" zu ")),
        QStringLiteral("netto ") + content.netAmount};
    if (hasIssue)
        announced.append(*content.issue);
    setAccessibleName(announced.join(QStringLiteral(", ")));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(10);
    if (hasIssue) {
        m_issueIcon = new IconTile(IconKind::errorOutline, 20, 20, colors::red, this);
        m_issueIcon->setObjectName(QStringLiteral("document-line-list-row-issue-icon"));
        row->addWidget(m_issueIcon, 0, Qt::AlignVCenter);
    }

    m_grid = new QGridLayout();
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(2);
    m_description = new TextLabel(
        description.isEmpty() ? QStringLiteral("Position ") + QString::number(content.position) : description,
        this);
    m_description->setObjectName(QStringLiteral("document-line-list-row-description"));
    m_description->setTextFont(15, 600);
    m_description->setTextColor(description.isEmpty() ? colors::muted : colors::ink);
    m_description->setMaxLines(2);
    m_detail = new TextLabel(hasIssue ? *content.issue : content.quantityLabel, this);
    m_detail->setObjectName(QStringLiteral("document-line-list-row-detail"));
    m_detail->setTextFont(13, hasIssue ? 600 : 400);
    m_detail->setTextColor(hasIssue ? colors::red : colors::muted);
    m_detail->setMaxLines(2);
    m_amount = new TextLabel(content.netAmount, this);
    m_amount->setObjectName(QStringLiteral("document-line-list-row-amount"));
    m_amount->setTextFont(15, 700);
    m_amount->setTextColor(colors::ink);
    m_amount->setWrapping(false);
    m_amount->setMaxLines(1);
    m_grid->addWidget(m_description, 0, 0);
    m_grid->addWidget(m_detail, 1, 0);
    m_grid->setColumnStretch(0, 1);
    row->addLayout(m_grid, 1);
    row->addWidget(new IconTile(IconKind::chevronRight, 20, 20, colors::muted, this), 0, Qt::AlignVCenter);
    placeAmount();
}

void DocumentLineListRow::placeAmount()
{
    // The limit applies to the width after scaledWidth(), not to raw pixels; a result of exactly
    // 260 still counts as wide.
    const bool under = width() > 0 && DisplaySettings::instance().scaledWidth(width()) < 260;
    // m_placed lets the first call through even when the amount belongs at the right, because
    // m_under already starts as false.
    if (m_placed && under == m_under)
        return;
    m_placed = true;
    m_under = under;
    // Takes the label out of its old cell before it gets a new one; removeWidget() does not delete
    // it.
    m_grid->removeWidget(m_amount);
    if (under) {
        m_amount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(m_amount, 2, 0);
    } else {
        m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Spans rows 0 and 1, so the amount is centred beside description and detail together.
        m_grid->addWidget(m_amount, 0, 1, 2, 1, Qt::AlignVCenter);
    }
    // The amount's old column stays empty rather than keeping its width.
    m_grid->setColumnMinimumWidth(1, 0);
    m_grid->invalidate();
    updateGeometry();
}

void DocumentLineListRow::resizeEvent(QResizeEvent *event)
{
    Card::resizeEvent(event);
    placeAmount();
}

} // namespace torvana
