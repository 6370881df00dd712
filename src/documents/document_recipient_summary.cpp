/*
 * Builds the recipient view once in the constructor and afterwards only moves its change button.
 * An outer column holds a row with avatar, texts and button; each resize compares the scaled width
 * with a threshold and puts the button either at the row's end or below the row. The flag for the
 * current place must match the layout that really holds the button, because a move is skipped when
 * the flag already agrees.
 */
#include "documents/document_recipient_summary.h"

#include "kit/button_style.h"
#include "kit/initials_avatar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QPushButton>

namespace torvana {

namespace {

// The limit itself still counts as wide: at a scaled width of 260 the button stays in the row, at
// 259 it goes below.
constexpr int kNarrow = 260;

} // namespace

DocumentRecipientSummary::DocumentRecipientSummary(const QString &name, const QStringList &detailLines,
                                                   const QString &actionLabel, std::function<void()> onAction,
                                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("document-recipient-summary"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    m_row = new QHBoxLayout;
    m_row->setSpacing(12);
    m_row->addWidget(new InitialsAvatar(name, 40, this), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameLabel = new TextLabel(name, this);
    nameLabel->setObjectName(QStringLiteral("document-recipient-name"));
    nameLabel->setTextFont(15, 700);
    nameLabel->setTextColor(colors::ink);
    nameLabel->setWrapping(true);
    texts->addWidget(nameLabel);
    for (const QString &line : detailLines) {
        // Blank lines get no label, so they leave no gap and are missing from the recorded lines
        // too.
        if (line.trimmed().isEmpty())
            continue;
        auto *detail = new TextLabel(line, this);
        detail->setTextFont(13, 400);
        detail->setTextColor(colors::muted);
        detail->setWrapping(true);
        texts->addWidget(detail);
        m_shownLines.append(line);
    }
    // The stretch gives the texts the spare width and so pushes the button to the end.
    m_row->addLayout(texts, 1);
    m_column->addLayout(m_row);

    if (onAction && !actionLabel.isEmpty()) {
        m_change = createButton(actionLabel, ButtonVariant::outlined, std::nullopt, this);
        m_change->setObjectName(QStringLiteral("document-recipient-change"));
        m_change->setMinimumSize(48, 48);
        connect(m_change, &QPushButton::clicked, this, [onAction = std::move(onAction)] { onAction(); });
        m_row->addWidget(m_change, 0, Qt::AlignVCenter);
    }
}

void DocumentRecipientSummary::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void DocumentRecipientSummary::arrange()
{
    if (!m_change)
        return;
    const bool below = DisplaySettings::instance().scaledWidth(width()) < kNarrow;
    if (below == m_below)
        return;
    m_below = below;
    // Only one of the two layouts holds the button, and removing it from the other does nothing,
    // so no case distinction is needed.
    m_row->removeWidget(m_change);
    m_column->removeWidget(m_change);
    if (below)
        m_column->addWidget(m_change);
    else
        m_row->addWidget(m_change, 0, Qt::AlignVCenter);
}

} // namespace torvana
