/*
 * Builds a tappable card for one document from a Content value and keeps its lower line fitted to
 * the card's width. The constructor creates the child widgets and ends with arrange, which fills
 * the row holding the date line and the status pill. Each resize calls arrange again, and it
 * rebuilds that row only when the card crosses between narrow and wide.
 */
#include "customers/customer_document_card.h"

#include "kit/document_title_amount.h"
#include "kit/icon_view.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor warningRed{0xB8, 0x12, 0x24};

} // namespace

CustomerDocumentCard::CustomerDocumentCard(const Content &content, std::function<void()> onTap,
                                           const QString &key, QWidget *parent)
    : Card(parent)
{
    setObjectName(key);
    setMinimumHeight(72);
    setOnTap(std::move(onTap));
    setAccessibleName(
        QStringList{content.title, content.amountText, content.dateLine, content.statusLabel}.join(
            QStringLiteral(", ")));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(0);
    m_titleAmount = new DocumentTitleAmount(content.title, content.amountText, false, this);
    column->addWidget(m_titleAmount);
    column->addSpacing(4);

    m_dateLine = new TextLabel(content.dateLine, this);
    m_dateLine->setObjectName(QStringLiteral("customer-document-date-line"));
    m_dateLine->setTextFont(13, content.dateLineColor ? 600 : 400);
    m_dateLine->setTextColor(content.dateLineColor.value_or(colors::muted));
    m_dateLine->setMaxLines(1);
    m_pill = new StatusPill(content.statusLabel, accentPillTone(content.statusColor), this);
    m_pill->setMaximumWidth(150);
    // The row starts without items: arrange places the date line and the pill in it, once at the
    // end of the constructor and again on a change of width.
    m_meta = new QWidget(this);
    new QBoxLayout(QBoxLayout::LeftToRight, m_meta);
    m_meta->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_meta);

    // A warning made of blanks only counts as none; m_warning then stays null, and warningLabel
    // returns null.
    if (content.warning && !content.warning->trimmed().isEmpty()) {
        column->addSpacing(6);
        auto *row = new QHBoxLayout();
        row->setSpacing(6);
        row->addWidget(new IconView(IconKind::errorOutline, 16, warningRed, this), 0, Qt::AlignTop);
        m_warning = new TextLabel(*content.warning, this);
        m_warning->setTextFont(13, 600);
        m_warning->setTextColor(warningRed);
        m_warning->setWrapping(true);
        row->addWidget(m_warning, 1);
        column->addLayout(row);
    }
    arrange();
}

void CustomerDocumentCard::resizeEvent(QResizeEvent *event)
{
    Card::resizeEvent(event);
    arrange();
}

void CustomerDocumentCard::arrange()
{
    // 28 is the left plus the right margin of 14 set in the constructor, so a card 300 wide is
    // judged by 272. A width of 0 counts as wide.
    const bool narrow = width() > 0 && documentCardIsNarrow(width() - 28);
    // m_arranged lets the first call through even when the result equals the initial false of
    // m_narrow.
    if (m_arranged && narrow == m_narrow)
        return;
    m_arranged = true;
    m_narrow = narrow;
    m_titleAmount->setNarrow(narrow);
    auto *layout = static_cast<QBoxLayout *>(m_meta->layout());
    // Taking a widget out of the layout does not delete it, so only the placement is rebuilt.
    layout->removeWidget(m_dateLine);
    layout->removeWidget(m_pill);
    while (layout->count() > 0)
        delete layout->takeAt(0);
    if (narrow) {
        layout->setDirection(QBoxLayout::TopToBottom);
        layout->setSpacing(6);
        layout->addWidget(m_dateLine);
        layout->addWidget(m_pill, 0, Qt::AlignLeft);
    } else {
        layout->setDirection(QBoxLayout::LeftToRight);
        layout->setSpacing(12);
        layout->addWidget(m_dateLine, 1, Qt::AlignVCenter);
        layout->addWidget(m_pill, 0, Qt::AlignVCenter);
    }
}

} // namespace torvana
