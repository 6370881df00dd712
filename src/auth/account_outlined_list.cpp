/*
 * Stacks row widgets in a column and paints a rounded outline round them. Rows given at
 * construction and rows added later both go through addRow, which places the dividers.
 */
#include "auth/account_outlined_list.h"

#include "kit/accessible_button.h"
#include "kit/horizontal_divider.h"
#include "kit/theme_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr double kOutlinedListRadius = 10;

} // namespace

AccountOutlinedList::AccountOutlinedList(const QList<QWidget *> &rows, const QString &semanticLabel,
                                         QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("account-outlined-list"));
    // Announced as a group of its rows, never as a button.
    installKitAccessibility();
    setProperty("kitButton", false);
    setAccessibleName(semanticLabel);
    // The border takes the outer pixel; rows sit inside it.
    m_column->setContentsMargins(1, 1, 1, 1);
    m_column->setSpacing(0);
    for (QWidget *row : rows)
        addRow(row);
}

// A null row is dropped before the divider is added, so it leaves no stray line. The divider goes
// in front of every row but the first: three rows get two lines.
void AccountOutlinedList::addRow(QWidget *row)
{
    if (!row)
        return;
    if (!m_rows.isEmpty())
        m_column->addWidget(new HorizontalDivider(1, this));
    m_column->addWidget(row);
    m_rows.append(row);
}

void AccountOutlinedList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::line, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the stroke within the one-pixel margin that the layout leaves
    // free.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kOutlinedListRadius - 0.5,
                            kOutlinedListRadius - 0.5);
}

} // namespace torvana
