/*
 * Offers two quick picks for a date field and keeps their chosen state in line with its text.
 * Typing and picking both lead to `refresh`, which parses the field and compares the result with
 * the clock's date.
 */
#include "kit/relative_date_quick_select.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "kit/date_input_arithmetic.h"
#include "kit/date_offset_option.h"
#include "kit/flow_layout.h"

#include <QLineEdit>

namespace torvana {

RelativeDateQuickSelect::RelativeDateQuickSelect(QLineEdit *field, const QString &label,
                                                 std::function<void(const QString &)> onChanged,
                                                 const QString &key, QWidget *parent)
    : QWidget(parent), m_field(field), m_onChanged(std::move(onChanged))
{
    setObjectName(key.isEmpty() ? QStringLiteral("relative-date-quick-select") : key);
    setAccessibleName(label + QStringLiteral(": Schnellwahl"));
    auto *flow = new FlowLayout(0, 0, this);
    flow->setContentsMargins(0, 0, 0, 0);
    m_today = new DateOffsetOption(
        QStringLiteral("Heute"), false, [this] { pick(0); }, QStringLiteral("relative-date-heute"), this);
    m_yesterday = new DateOffsetOption(
        QStringLiteral("Gestern"), false, [this] { pick(1); }, QStringLiteral("relative-date-gestern"), this);
    flow->addWidget(m_today);
    flow->addWidget(m_yesterday);
    if (field)
        connect(field, &QLineEdit::textChanged, this, &RelativeDateQuickSelect::refresh);
    refresh();
}

// A missing field or unreadable text gives no date, which equals neither day, so both options are
// unchosen.
void RelativeDateQuickSelect::refresh()
{
    const QDate today = Clock::today();
    const std::optional<QDate> shown = m_field ? parseFlexibleDate(m_field->text()) : std::nullopt;
    m_today->setChosen(shown == today);
    m_yesterday->setChosen(shown == today.addDays(-1));
}

void RelativeDateQuickSelect::pick(int daysBack)
{
    if (!m_field)
        return;
    const QString text = dateInputText(Clock::today().addDays(-daysBack));
    // `textChanged` already triggers a refresh, but it isn't emitted when the text stays the same,
    // so `refresh` is also called directly below.
    m_field->setText(text);
    m_field->setCursorPosition(int(text.size()));
    refresh();
    if (m_onChanged) {
        // The local copy keeps the function alive during the call, even if the callback destroys
        // this widget.
        const auto callback = m_onChanged;
        callback(text);
    }
}

} // namespace torvana
