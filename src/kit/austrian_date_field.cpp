/*
 * Builds a date input from a text field, a calendar button laid over the end of its line edit and,
 * on request, a row of quick choices below. The text in the line edit is the one state; the picker
 * reads its start date from there and writes the picked date back. The calendar button is in no
 * layout, so an event filter on the line edit keeps it in place. The picker runs as a coroutine,
 * during which the field may be destroyed.
 */
#include "kit/austrian_date_field.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "kit/calendar_picker_dialog.h"
#include "kit/icons.h"
#include "kit/relative_date_quick_select.h"
#include "kit/theme_tokens.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

const QDate AustrianDateField::firstDate(1900, 1, 1);
const QDate AustrianDateField::lastDate(2100, 12, 31);

namespace {

constexpr int kButtonSide = 48;

} // namespace

// The options are moved into m_options first, so the body reads the member and not the emptied
// parameter.
AustrianDateField::AustrianDateField(AustrianDateFieldOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(m_options.key.isEmpty() ? QStringLiteral("austrian-date-field") : m_options.key);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    AppTextFieldOptions fieldOptions;
    fieldOptions.label = m_options.label;
    fieldOptions.required = m_options.required;
    fieldOptions.keyboardType = FieldKeyboardType::datetime;
    fieldOptions.hint = QStringLiteral("TT.MM.JJJJ");
    fieldOptions.onChanged = m_options.onChanged;
    // Copied into a local so that the default check captures a plain bool and does not depend on
    // this object.
    const bool required = m_options.required;
    fieldOptions.validator =
        m_options.validator
            ? m_options.validator
            : FieldValidator([required](const QString &text) { return validateDateInput(text, required); });
    fieldOptions.enabled = true;
    m_field = new AppTextField(std::move(fieldOptions), this);
    m_field->setObjectName(QStringLiteral("austrian-date-field-input"));
    column->addWidget(m_field);

    // The calendar button sits inside the field, at its end.
    QLineEdit *line = m_field->lineEdit();
    m_picker = new QToolButton(line);
    m_picker->setObjectName(QStringLiteral("austrian-date-field-picker"));
    const QString tooltip = m_options.label + QStringLiteral(" auswählen");
    m_picker->setToolTip(tooltip);
    m_picker->setAccessibleName(tooltip);
    m_picker->setIcon(kitIcon(IconKind::calendar, colors::muted));
    m_picker->setIconSize(QSize(20, 20));
    m_picker->setCursor(Qt::PointingHandCursor);
    m_picker->setAutoRaise(true);
    m_picker->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 10px; background: transparent; }"
                       "QToolButton:hover { background-color: #EAF1FF; }"));
    // Reserves 48 - 12 = 36 pixels at the right so that typed text does not run under the button.
    line->setTextMargins(0, 0, kButtonSide - 12, 0);
    line->installEventFilter(this);
    // The returned task is dropped here; a QCoro task starts at once and carries on without its
    // handle, so openPicker() has to guard itself against the field going away.
    connect(m_picker, &QToolButton::clicked, this, [this] { openPicker(); });

    if (m_options.quickSelect) {
        m_quick = new RelativeDateQuickSelect(line, m_options.label, m_options.onChanged, QString(), this);
        column->addWidget(m_quick, 0, Qt::AlignLeft);
    }
    placePickerButton();
}

QString AustrianDateField::text() const
{
    return m_field->text();
}

void AustrianDateField::setText(const QString &text)
{
    m_field->setText(text);
}

QLineEdit *AustrianDateField::lineEdit() const
{
    return m_field->lineEdit();
}

QDate AustrianDateField::pickerStartDate() const
{
    // Text that does not parse falls back to today. A parsed date outside the range moves to the
    // nearer end, so a date in 1850 opens the picker at 1 January 1900.
    const QDate start = parseFlexibleDate(text()).value_or(Clock::today());
    return std::clamp(start, firstDate, lastDate);
}

QCoro::Task<void> AustrianDateField::openPicker()
{
    // The dialog suspends this coroutine, and the field can be deleted before it resumes. The
    // guard turns null then, and no member may be touched before it has been checked.
    QPointer<AustrianDateField> self(this);
    CalendarPickerOptions options;
    options.initial = pickerStartDate();
    options.first = firstDate;
    options.last = lastDate;
    options.heading = m_options.label + QStringLiteral(" auswählen");
    options.inputLabel = m_options.label;
    const std::optional<QDate> picked = co_await showCalendarPicker(this, std::move(options));
    if (!self || !picked)
        co_return;
    const QString text = formatDateInput(picked->toString(QStringLiteral("yyyy-MM-dd")));
    QLineEdit *line = lineEdit();
    line->setText(text);
    line->setCursorPosition(int(text.size()));
    if (m_options.onChanged) {
        // The callback runs from a copy because it may delete this field, and with it the
        // std::function in m_options that would still be executing.
        const auto callback = m_options.onChanged;
        callback(text);
    }
}

void AustrianDateField::placePickerButton()
{
    QLineEdit *line = lineEdit();
    // The button is a square of at most 48 pixels that leaves 2 pixels above and below in a lower
    // field: a height of 40 gives a side of 36 at y = 2, a height of 56 gives 48 at y = 4.
    const int side = std::min(kButtonSide, line->height() - 4);
    m_picker->setFixedSize(side, side);
    m_picker->move(line->width() - side - 2, (line->height() - side) / 2);
}

bool AustrianDateField::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed: the event still goes on to the line edit, which needs it for
    // its own layout.
    if (watched == lineEdit() && event->type() == QEvent::Resize)
        placePickerButton();
    return QWidget::eventFilter(watched, event);
}

} // namespace torvana
