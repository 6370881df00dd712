/*
 * Shows a count of hits and a button that calls the given function. The line resets nothing itself
 * and leaves the count alone on a tap; the owner passes a new one with setCount.
 */
#include "kit/list_result_line.h"

#include "kit/button_style.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace torvana {

ListResultLine::ListResultLine(int count, std::function<void()> onReset, QWidget *parent)
    : QWidget(parent), m_onReset(std::move(onReset))
{
    setObjectName(QStringLiteral("list-result-line"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    m_count = new TextLabel(QString(), this);
    m_count->setObjectName(QStringLiteral("list-result-count"));
    m_count->setTextFont(13, 700);
    m_count->setTextColor(colors::muted);
    m_count->setWrapping(false);
    // The count takes all spare width, which pushes the button to the end of the row.
    row->addWidget(m_count, 1, Qt::AlignVCenter);
    m_reset = createButton(QStringLiteral("Zurücksetzen"), ButtonVariant::text, std::nullopt, this);
    m_reset->setObjectName(QStringLiteral("list-result-reset"));
    m_reset->setMinimumHeight(44);
    row->addWidget(m_reset, 0, Qt::AlignVCenter);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (m_onReset) {
            // A copy is called, so that the function outlives this widget if the callback destroys
            // it.
            const auto callback = m_onReset;
            callback();
        }
    });
    setCount(count);
}

void ListResultLine::setCount(int count)
{
    m_count->setText(QString::number(count) + QStringLiteral(" Treffer"));
}

} // namespace torvana
