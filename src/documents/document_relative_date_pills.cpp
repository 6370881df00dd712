/*
 * Offers today and yesterday as pills tied to a line edit. The field's text is the only source of
 * the selection: a tap writes the date into the field, the field's change signal runs the refresh,
 * and the refresh parses the text to decide which pill is checked. The pills are created by the
 * first refresh, called from the constructor.
 */
#include "documents/document_relative_date_pills.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "documents/document_choice_pill.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace torvana {

DocumentRelativeDatePills::DocumentRelativeDatePills(QLineEdit *controller, const QString &label,
                                                     std::function<void(const QString &)> onChanged,
                                                     bool enabled, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onChanged(std::move(onChanged)), m_enabled(enabled)
{
    setAccessibleName(label + QStringLiteral(" Schnellwahl"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    if (controller)
        connect(controller, &QLineEdit::textChanged, this, &DocumentRelativeDatePills::rebuild);
    rebuild();
}

void DocumentRelativeDatePills::rebuild()
{
    // The pills stay; only their selection follows the field, so a tap that writes the
    // field never deletes the pill that is being clicked.
    const QDate today = Clock::today();
    if (m_pills.isEmpty()) {
        // The index doubles as the distance in days from today, and the selection loop below
        // relies on this order.
        for (int back = 0; back < 2; ++back) {
            const QString name = back == 0 ? QStringLiteral("Heute") : QStringLiteral("Gestern");
            std::function<void()> onTap;
            if (m_enabled && m_controller) {
                onTap = [this, back] {
                    // The field may have been destroyed since the pill was made; the guarded
                    // pointer is then null.
                    if (!m_controller)
                        return;
                    // The day is read at the tap, not when the pill was built, so a view left open
                    // past midnight writes the right date. On 1 March 2024 "Gestern" gives
                    // 29.02.2024.
                    const QDate chosen = Clock::today().addDays(-back);
                    const QString text = formatDateInput(chosen.toString(QStringLiteral("dd.MM.yyyy")));
                    m_controller->setText(text);
                    m_controller->setCursorPosition(int(text.size()));
                    // The callback hears of taps only; typing in the field does not reach it.
                    if (m_onChanged)
                        m_onChanged(text);
                };
            }
            auto *pill = new DocumentChoicePill(name, false, std::move(onTap), false, this);
            pill->setObjectName(QStringLiteral("relative-date-") + name.toLower());
            m_row->addWidget(pill);
            m_pills.append(pill);
        }
        m_row->addStretch(1);
    }
    const std::optional<QDate> current =
        m_controller ? parseFlexibleDate(m_controller->text()) : std::optional<QDate>();
    // Text that is no date, or a missing field, leaves both pills unchecked.
    for (int back = 0; back < m_pills.size(); ++back)
        m_pills.at(back)->setChecked(current && *current == today.addDays(-back));
}

} // namespace torvana
