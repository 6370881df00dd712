/*
 * Builds a heading followed by one row per entry, with a painted number badge beside the entry's
 * text. The rows are created once in the constructor; the stored copy of the entries only answers
 * items() and does not drive the display afterwards.
 */
#include "auth/auth_step_list.h"

#include "auth/auth_accessibility.h"
#include "auth/auth_palette.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {

// The round number badge of one step; its figure keeps its size at every text scale.
class StepNumber : public QWidget
{
public:
    StepNumber(int number, QWidget *parent) : QWidget(parent), m_number(number) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(authColors::stepBadge);
        painter.drawEllipse(QRectF(rect()));
        painter.setFont(kitFont(13, 700, false));
        painter.setPen(authColors::link);
        // The badge is a fixed 24 × 24, and the figure is centred on the same rectangle that the
        // circle fills.
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

} // namespace

AuthStepList::AuthStepList(const QString &title, const QStringList &items, QWidget *parent)
    : QWidget(parent), m_title(new TextLabel(title, this)), m_items(items)
{
    m_title->setTextFont(13, 700);
    m_title->setTextColor(authColors::muted);
    markAsHeading(m_title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_title);
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QWidget(this);
        // The index starts at 0 but names and badges count from 1: the first entry "A" becomes
        // "auth-step-item-1" and is read as "1. A".
        item->setObjectName(QStringLiteral("auth-step-item-%1").arg(i + 1));
        // Read as one unit: the number and its text.
        item->setAccessibleName(QStringLiteral("%1. %2").arg(i + 1).arg(items[i]));
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        // Top alignment keeps the badge beside the first line when the text is taller than 24;
        // shorter text is centred against it.
        row->addWidget(new StepNumber(i + 1, item), 0, Qt::AlignTop);
        auto *text = new TextLabel(items[i], item);
        text->setTextFont(15, 400);
        text->setTextColor(authColors::ink);
        row->addWidget(text, 1, Qt::AlignVCenter);
        column->addWidget(item);
    }
}

} // namespace torvana
