/*
 * Keeps a row of tappable day counts in step with two date fields. A text change in either field
 * runs refresh(), which measures the distance between the dates and renews the caption, the chosen
 * pick and the tap handlers. A tap runs pick(), which writes the target field and so comes back to
 * refresh(). m_offsets and m_options run in parallel: they are filled together in the constructor,
 * and an index into one is valid for the other.
 */
#include "kit/date_offset_quick_select.h"

#include "core/formatting.h"
#include "kit/date_input_arithmetic.h"
#include "kit/date_offset_option.h"
#include "kit/flow_layout.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace torvana {

namespace {

constexpr int kRowHeight = 44;
const QColor kSeparator(0x98, 0xA2, 0xB3);

// The quiet dot between two picks: painted, not a text, so screen readers pass over it.
class SeparatorDot : public QWidget
{
public:
    explicit SeparatorDot(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(10, kRowHeight);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(kitFont(13, 600));
        painter.setPen(kSeparator);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("·"));
    }
};

} // namespace

QString dateOffsetDayLabel(int days)
{
    return days == 0 ? QStringLiteral("Sofort") : QString::number(days) + QStringLiteral(" Tage");
}

DateOffsetQuickSelect::DateOffsetQuickSelect(const QString &label, QLineEdit *base, QLineEdit *target,
                                             QList<int> offsets, DateOffsetQuickSelectOptions options,
                                             QWidget *parent)
    : QWidget(parent), m_label(label), m_base(base), m_target(target), m_settings(std::move(options))
{
    setObjectName(m_settings.key.isEmpty() ? QStringLiteral("date-offset-quick-select") : m_settings.key);
    setAccessibleName(label);
    // Sorting comes first because std::unique drops only neighbouring repeats: {30, 14, 30}
    // becomes {14, 30}. With each offset present once, option() has a single answer per day count.
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    m_offsets = offsets;

    auto *flow = new FlowLayout(0, 0, this);
    flow->setContentsMargins(0, 0, 0, 0);
    m_caption = new TextLabel(QString(), this);
    m_caption->setObjectName(QStringLiteral("date-offset-caption"));
    m_caption->setTextFont(13, 600);
    m_caption->setTextColor(colors::muted);
    m_caption->setWrapping(false);
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_caption->setFixedHeight(kRowHeight);
    m_caption->setContentsMargins(0, 0, 4, 0);
    flow->addWidget(m_caption);
    for (int i = 0; i < m_offsets.size(); ++i) {
        const int days = m_offsets[i];
        if (i > 0) {
            flow->addWidget(new SeparatorDot(this));
        }
        // zeroLabel replaces the text of the pick only; the caption uses dateOffsetDayLabel().
        const QString text = days == 0 ? m_settings.zeroLabel : dateOffsetDayLabel(days);
        auto *option =
            new DateOffsetOption(text, false, nullptr, QStringLiteral("date-offset-%1").arg(days), this);
        flow->addWidget(option);
        m_options.append(option);
    }

    for (QLineEdit *field : {base, target}) {
        // A missing field is skipped here and reads as empty text in refresh().
        if (field)
            connect(field, &QLineEdit::textChanged, this, &DateOffsetQuickSelect::refresh);
    }
    refresh();
}

DateOffsetOption *DateOffsetQuickSelect::option(int days) const
{
    // A day count that is not offered gives index -1 and so a null pointer.
    const int index = int(m_offsets.indexOf(days));
    return index >= 0 ? m_options[index] : nullptr;
}

void DateOffsetQuickSelect::setEnabledFlag(bool enabled)
{
    m_settings.enabled = enabled;
    refresh();
}

void DateOffsetQuickSelect::refresh()
{
    // The QPointers turn null when a field is destroyed, so its text then counts as empty.
    const QString baseText = m_base ? m_base->text() : QString();
    const QString targetText = m_target ? m_target->text() : QString();
    const std::optional<int> current = dateOffsetDays(baseText, targetText);
    // Only the base has to be a readable date. The target may be empty or unreadable, since a pick
    // overwrites it.
    const bool enabled = m_settings.enabled && parseFlexibleDate(baseText).has_value();

    QString caption = m_label + QLatin1Char(':');
    // With picks 14 and 30 and a distance of 21, the caption ends in "21 Tage:". A negative or
    // unknown distance leaves the plain label.
    if (current && *current >= 0 && !m_offsets.contains(*current))
        caption = m_label + QLatin1Char(' ') + dateOffsetDayLabel(*current) + QLatin1Char(':');
    m_caption->setText(caption);

    for (int i = 0; i < m_offsets.size(); ++i) {
        const int days = m_offsets[i];
        // Without a known distance the optional equals no number, so no pick is chosen.
        m_options[i]->setChosen(current == days);
        m_options[i]->setOnTap(enabled ? std::function<void()>([this, days] { pick(days); }) : nullptr);
    }
    updateGeometry();
}

void DateOffsetQuickSelect::pick(int days)
{
    if (!m_base || !m_target)
        return;
    const std::optional<QString> result = addDaysToDateInput(m_base->text(), days);
    if (!result)
        return;
    // Written even when it is already there; the field's own change callback is not
    // called, so callers react in onSelected.
    m_target->setText(*result);
    m_target->setCursorPosition(int(result->size()));
    // QLineEdit emits textChanged only when the text differs, so a pick of the date already there
    // reaches refresh() through this call alone.
    refresh();
    if (m_settings.onSelected) {
        // The copy keeps the function alive while it runs, even if the callback destroys this
        // widget.
        const auto callback = m_settings.onSelected;
        callback(days);
    }
}

} // namespace torvana
