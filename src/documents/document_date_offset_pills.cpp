/*
 * Builds a row of choice pills from a list of day offsets and keeps it in step with two date
 * fields. A tap runs select, which writes the base date plus the offset into the target field;
 * that write fires textChanged, and refresh then marks the matching pill. The fields belong to
 * someone else and are held as QPointer, so either may be missing or destroyed first.
 */
#include "documents/document_date_offset_pills.h"

#include "core/formatting.h"
#include "documents/document_choice_pill.h"
#include "kit/date_input_arithmetic.h"
#include "kit/flow_layout.h"

#include <QLineEdit>

#include <algorithm>

namespace torvana {

DocumentDateOffsetPills::DocumentDateOffsetPills(const QString &label, QLineEdit *baseController,
                                                 QLineEdit *targetController, const QList<int> &offsets,
                                                 const QString &zeroLabel,
                                                 std::function<void(int)> onSelected, bool enabled,
                                                 QWidget *parent)
    : QWidget(parent), m_base(baseController), m_target(targetController), m_offsets(offsets),
      m_onSelected(std::move(onSelected)), m_enabled(enabled)
{
    setAccessibleName(label);
    // Sorted first because std::unique drops only neighbouring duplicates: {14, 0, 14} becomes 0,
    // 14. m_pills is filled in this order, and refresh relies on both lists sharing their indexes.
    std::sort(m_offsets.begin(), m_offsets.end());
    m_offsets.erase(std::unique(m_offsets.begin(), m_offsets.end()), m_offsets.end());

    auto *flow = new FlowLayout(8, 8, this);
    flow->setContentsMargins(0, 0, 0, 0);
    // The pills stay for the widget's life; only their state follows the fields, so a
    // tap that writes the target never deletes the pill being clicked.
    for (int offset : std::as_const(m_offsets)) {
        const QString text = offset == 0 ? zeroLabel : QString::number(offset) + QStringLiteral(" Tage");
        auto *pill = new DocumentChoicePill(
            text, false, [this, offset] { select(offset); }, true, this);
        pill->setObjectName(QStringLiteral("date-offset-") + QString::number(offset));
        flow->addWidget(pill);
        m_pills.append(pill);
    }
    if (m_base)
        connect(m_base, &QLineEdit::textChanged, this, &DocumentDateOffsetPills::refresh);
    if (m_target)
        connect(m_target, &QLineEdit::textChanged, this, &DocumentDateOffsetPills::refresh);
    refresh();
}

void DocumentDateOffsetPills::select(int offset)
{
    if (!m_base || !m_target)
        return;
    // Without a readable base date the target keeps its text and no callback runs.
    const std::optional<QString> date = addDaysToDateInput(m_base->text(), offset);
    if (!date)
        return;
    m_target->setText(*date);
    m_target->setCursorPosition(int(date->size()));
    // Called after the write, so the callback already finds the new date in the target field.
    if (m_onSelected)
        m_onSelected(offset);
}

void DocumentDateOffsetPills::refresh()
{
    const QString base = m_base ? m_base->text() : QString();
    const bool usable = m_enabled && m_base && m_target && parseFlexibleDate(base).has_value();
    // A distance that has no pill, such as 10 with the offsets 0 and 14, leaves all pills
    // unselected.
    const std::optional<int> current =
        m_base && m_target ? dateOffsetDays(base, m_target->text()) : std::optional<int>();
    for (qsizetype i = 0; i < m_pills.size(); ++i) {
        DocumentChoicePill *pill = m_pills.at(i);
        pill->setEnabled(usable);
        const bool selected = current && *current == m_offsets.at(i);
        if (pill->isChecked() != selected) {
            pill->setChecked(selected);
            pill->updateGeometry(); // the check mark widens the pill
        }
    }
}

} // namespace torvana
