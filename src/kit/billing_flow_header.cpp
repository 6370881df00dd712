/*
 * Builds the header once from its options: a row with the close button and a column of texts, then
 * the step header under both. The optional labels are created only for texts that are not empty,
 * so their pointers stay null otherwise. The close callback moves into the header and decides
 * whether the button is enabled.
 */
#include "kit/billing_flow_header.h"

#include "kit/accessible_button.h"
#include "kit/app_step_header.h"
#include "kit/plain_tooltip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

BillingFlowHeader::BillingFlowHeader(Options options, QWidget *parent)
    : QWidget(parent), m_close(new QToolButton(this)), m_title(new TextLabel(options.title, this)),
      m_onClose(std::move(options.onClose))
{
    setObjectName(QStringLiteral("billing-flow-header"));
    auto *outer = new QVBoxLayout(this);
    // The bottom margin is one pixel larger than the top one because paintEvent draws the closing
    // line in the last row.
    outer->setContentsMargins(8, 8, 16, 9);
    outer->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    outer->addLayout(row);

    m_close->setObjectName(QStringLiteral("billing-flow-close"));
    m_close->setToolTip(plainToolTip(options.closeTooltip));
    m_close->setAccessibleName(options.closeTooltip);
    m_close->setIcon(kitIcon(options.closeIcon, colors::ink));
    m_close->setIconSize(QSize(22, 22));
    m_close->setFixedSize(40, 40);
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    // Ask m_onClose here, not options.onClose, which was moved from in the initialiser list.
    m_close->setEnabled(bool(m_onClose));
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    // Top alignment keeps the button beside the first title line when the texts grow taller than
    // its 40 pixels.
    row->addWidget(m_close, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 2, 0, 0);
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("billing-flow-title"));
    m_title->setTextFont(17, 700);
    m_title->setTextColor(colors::ink);
    m_title->setMaxLines(2);
    setHeadingRole(m_title);
    texts->addWidget(m_title);
    if (!options.subtitle.isEmpty()) {
        m_subtitle = new TextLabel(options.subtitle, this);
        m_subtitle->setObjectName(QStringLiteral("billing-flow-subtitle"));
        m_subtitle->setTextFont(13, 400);
        m_subtitle->setTextColor(colors::muted);
        m_subtitle->setMaxLines(1);
        texts->addWidget(m_subtitle);
    }
    if (!options.highlight.isEmpty()) {
        m_highlight = new TextLabel(options.highlight, this);
        m_highlight->setObjectName(QStringLiteral("billing-flow-highlight"));
        m_highlight->setTextFont(13, 600);
        m_highlight->setTextColor(options.highlightColor.isValid() ? options.highlightColor : colors::red);
        m_highlight->setMaxLines(1);
        texts->addWidget(m_highlight);
    }
    // The stretch of 1 gives the texts all the width the fixed-size button leaves.
    row->addLayout(texts, 1);

    if (options.stepHeader) {
        // From here the header owns the step header and deletes it with itself.
        options.stepHeader->setParent(this);
        outer->addWidget(options.stepHeader);
    }
}

void BillingFlowHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors::line);
}

} // namespace torvana
