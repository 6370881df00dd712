/*
 * Builds a white top bar with a close button and a title, and runs the given callback when the
 * button is clicked. The callback's presence limits the button's state both at construction and in
 * later changes, so a bar without one cannot be made closable.
 */
#include "kit/document_flow_app_bar.h"

#include "kit/app_bar_title.h"
#include "kit/icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace torvana {

DocumentFlowAppBar::DocumentFlowAppBar(const QString &title, const QString &subtitle,
                                       std::function<void()> onClose, bool primary, QWidget *parent)
    : QWidget(parent), m_close(new QToolButton(this)), m_title(new AppBarTitle(title, subtitle, this)),
      m_onClose(std::move(onClose)), m_primary(primary)
{
    setObjectName(QStringLiteral("document-flow-app-bar"));
    setMinimumHeight(60);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 16, 7);
    row->setSpacing(0);

    m_close->setObjectName(QStringLiteral("document-flow-close"));
    m_close->setToolTip(QStringLiteral("Schließen"));
    // The button shows only an icon, so this name is what a screen reader has to read.
    m_close->setAccessibleName(QStringLiteral("Schließen"));
    m_close->setIcon(kitIcon(IconKind::close, colors::ink));
    m_close->setIconSize(QSize(22, 22));
    m_close->setFixedSize(40, 40);
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    // The member is tested because the parameter has already been moved from.
    m_close->setEnabled(bool(m_onClose));
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    m_title->titleLabel()->setAccessibleDescription(QStringLiteral("Überschrift"));
    row->addWidget(m_title, 1, Qt::AlignVCenter);
}

// Passing true enables the button only if there is a callback; passing false disables it in either
// case.
void DocumentFlowAppBar::setCloseEnabled(bool enabled)
{
    m_close->setEnabled(enabled && m_onClose);
}

void DocumentFlowAppBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    // The line takes the bottom pixel row, which the bottom margin of 7 keeps clear of the
    // contents.
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors::line);
}

} // namespace torvana
