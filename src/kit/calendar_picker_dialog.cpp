/*
 * Lets the user choose one date, by clicking in a month grid or by typing it, and hands it to a
 * waiting coroutine. Both ways of input end in select(), which keeps m_selected, the date in the
 * header and the calendar in step. confirm() checks typed text once more before it accepts, while
 * the calendar is held to the range by its own limits. showCalendarPicker() opens the dialog in a
 * modal layer, copies the date out on acceptance and turns every other ending into an empty
 * result.
 */
#include "kit/calendar_picker_dialog.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "kit/button_style.h"
#include "kit/date_input_arithmetic.h"
#include "kit/dialog_surface.h"
#include "kit/horizontal_divider.h"
#include "kit/icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/dialog_result.h"
#include "platform/modal_layer.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QLocale kAustrian(QLocale::German, QLocale::Austria);
const QColor kOtherMonth(0x8A, 0x96, 0xAD);
const QColor kOutOfRange(0xC5, 0xCE, 0xDD);

// The month grid: days as circles, the chosen day filled, today ringed, days of the
// neighbouring months quieter and days outside the range faint.
class MonthCalendar : public QCalendarWidget
{
public:
    explicit MonthCalendar(QWidget *parent) : QCalendarWidget(parent) {}

protected:
    // Replaces the base class's drawing of a day completely, so Qt's own selection mark and text
    // formats do not appear on the numbers. The text colour is settled in steps and the later one
    // wins: first ink, faint or quiet, then white on the chosen day or the primary colour for
    // today.
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const PrimaryTones tones = themePrimaryTones(this);
        // The circle takes the smallest of width, height and 38, less 2. In a 40 by 36 cell at the
        // origin the side is 34; QRect::center() rounds x down to 19, so 1 is added to reach the
        // true middle 20, and the circle runs from 3 to 37.
        const double side = std::min({rect.width(), rect.height(), 38}) - 2;
        const QRectF circle(rect.center().x() + 1 - side / 2, rect.center().y() + 1 - side / 2, side, side);
        const bool inRange = date >= minimumDate() && date <= maximumDate();
        const bool chosen = date == selectedDate();
        const bool today = date == Clock::today();
        QColor text = colors::ink;
        // The range is tested before the month, so a day that is both out of range and in a
        // neighbouring month is drawn faint.
        if (!inRange)
            text = kOutOfRange;
        else if (date.month() != monthShown() || date.year() != yearShown())
            text = kOtherMonth;
        if (chosen) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(tones.primary);
            painter->drawEllipse(circle);
            text = colors::white;
        } else if (today) {
            painter->setPen(QPen(tones.primary, 1.2));
            painter->setBrush(Qt::NoBrush);
            // Moved inwards by half the 1.2 pen, so that the ring's outer edge lies where the edge
            // of a filled circle would.
            painter->drawEllipse(circle.adjusted(0.6, 0.6, -0.6, -0.6));
            // Today outside the range keeps its ring, but its number stays faint because it cannot
            // be chosen.
            if (inRange)
                text = tones.primary;
        }
        painter->setPen(text);
        painter->setFont(kitFont(14, chosen || today ? 700 : 400));
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }
};

// Looks up one of the buttons QCalendarWidget creates for itself, by the object name Qt gives it.
// The result is null when there is no child of that name, so callers test it before use.
QToolButton *navigationButton(QCalendarWidget *calendar, const char *name)
{
    return calendar->findChild<QToolButton *>(QLatin1String(name));
}

} // namespace

CalendarPickerDialog::CalendarPickerDialog(CalendarPickerOptions options, QWidget *parent)
    : QDialog(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("calendar-picker"));
    setAccessibleName(m_options.heading);
    // Each missing bound gets its own default, so a caller may limit only one side: with just a
    // first date of 01.01.2020 the range runs to 31.12.2100.
    if (!m_options.first.isValid())
        m_options.first = QDate(1900, 1, 1);
    if (!m_options.last.isValid())
        m_options.last = QDate(2100, 12, 31);
    QDate initial = m_options.initial.isValid() ? m_options.initial : Clock::today();
    // An initial date outside the range moves to the nearer bound; today as the fallback is
    // treated the same way. std::clamp needs the first date not to be later than the last, which
    // the caller has to ensure.
    initial = std::clamp(initial, m_options.first, m_options.last);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header: the heading over the chosen date, with the switch between the modes.
    auto *header = new QWidget(this);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(24, 20, 16, 12);
    headerColumn->setSpacing(6);
    m_heading = new TextLabel(m_options.heading, header);
    m_heading->setObjectName(QStringLiteral("calendar-picker-heading"));
    m_heading->setTextFont(13, 600);
    m_heading->setTextColor(colors::muted);
    m_heading->setAccessibleDescription(QStringLiteral("Überschrift"));
    headerColumn->addWidget(m_heading);
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(8);
    m_dateText = new TextLabel(QString(), header);
    m_dateText->setObjectName(QStringLiteral("calendar-picker-date"));
    m_dateText->setTextFont(24, 700);
    m_dateText->setTextColor(colors::ink);
    m_dateText->setLineHeight(1.2);
    dateRow->addWidget(m_dateText, 1, Qt::AlignVCenter);
    m_mode = new QToolButton(header);
    m_mode->setObjectName(QStringLiteral("calendar-picker-mode"));
    m_mode->setProperty("variant", QStringLiteral("icon"));
    m_mode->setFixedSize(48, 48);
    m_mode->setIconSize(QSize(22, 22));
    m_mode->setCursor(Qt::PointingHandCursor);
    dateRow->addWidget(m_mode, 0, Qt::AlignVCenter);
    headerColumn->addLayout(dateRow);
    outer->addWidget(header);
    outer->addWidget(new HorizontalDivider(1, this));

    m_pages = new QStackedWidget(this);

    // Calendar mode.
    auto *calendarPage = new QWidget(m_pages);
    auto *calendarColumn = new QVBoxLayout(calendarPage);
    calendarColumn->setContentsMargins(12, 8, 12, 0);
    m_calendar = new MonthCalendar(calendarPage);
    m_calendar->setObjectName(QStringLiteral("calendar-picker-calendar"));
    m_calendar->setLocale(kAustrian);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setDateRange(m_options.first, m_options.last);
    // Set before selectionChanged is connected, so this does not reach select() yet; the call at
    // the end of the constructor fills m_selected and the header.
    m_calendar->setSelectedDate(initial);
    m_calendar->setMinimumHeight(300);
    styleCalendar();
    calendarColumn->addWidget(m_calendar);
    m_pages->addWidget(calendarPage);

    // Typing mode.
    auto *typingPage = new QWidget(m_pages);
    auto *typingColumn = new QVBoxLayout(typingPage);
    typingColumn->setContentsMargins(24, 20, 24, 8);
    typingColumn->setSpacing(6);
    m_inputLabel = new TextLabel(m_options.inputLabel, typingPage);
    m_inputLabel->setObjectName(QStringLiteral("calendar-picker-input-label"));
    m_inputLabel->setTextFont(13, 600);
    m_inputLabel->setTextColor(QColor(0x46, 0x53, 0x6F));
    typingColumn->addWidget(m_inputLabel);
    m_input = new QLineEdit(typingPage);
    m_input->setObjectName(QStringLiteral("calendar-picker-input"));
    m_input->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    m_input->setAccessibleName(m_options.inputLabel);
    m_input->setInputMethodHints(Qt::ImhDate | Qt::ImhPreferNumbers);
    typingColumn->addWidget(m_input);
    m_inputError = new TextLabel(QString(), typingPage);
    m_inputError->setObjectName(QStringLiteral("calendar-picker-input-error"));
    m_inputError->setTextFont(12, 600);
    m_inputError->setTextColor(colors::red);
    typingColumn->addWidget(m_inputError);
    typingColumn->addStretch(1);
    m_pages->addWidget(typingPage);
    outer->addWidget(m_pages, 1);

    // Actions.
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(16, 8, 16, 16);
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::text, std::nullopt, this);
    m_cancel->setObjectName(QStringLiteral("calendar-picker-cancel"));
    m_ok = createButton(QStringLiteral("OK"), ButtonVariant::filled, std::nullopt, this);
    m_ok->setObjectName(QStringLiteral("calendar-picker-ok"));
    m_ok->setMinimumWidth(88);
    actions->addWidget(m_cancel);
    actions->addWidget(m_ok);
    outer->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &CalendarPickerDialog::confirm);
    connect(m_mode, &QToolButton::clicked, this, [this] { setTyping(!m_typing); });
    connect(m_calendar, &QCalendarWidget::selectionChanged, this,
            [this] { select(m_calendar->selectedDate()); });
    // Qt emits activated for Enter or a double click on a day, so this both chooses the date and
    // closes the dialog, where a mere change of selection leaves it open.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) {
        select(date);
        confirm();
    });
    // textEdited comes only from the user's own editing, not from the setText() in setTyping(). An
    // old error disappears with the next keystroke, and half-typed text raises no new one, since
    // typedDate(false) stays quiet. As soon as the text is a date in the range, the header and the
    // hidden calendar follow it.
    connect(m_input, &QLineEdit::textEdited, this, [this] {
        m_inputError->clear();
        if (const std::optional<QDate> date = typedDate(false))
            select(*date);
    });
    connect(m_input, &QLineEdit::returnPressed, this, &CalendarPickerDialog::confirm);

    // Must come before setTyping(), and after the header label and the calendar exist, because
    // select() writes to both. From here on m_selected is a valid date.
    select(initial);
    setTyping(false);
    m_calendar->setFocus(Qt::OtherFocusReason);
}

void CalendarPickerDialog::styleCalendar()
{
    const PrimaryTones tones = themePrimaryTones(this);
    // The only placeholder is the primary colour for the focused year box. That box's padding
    // shrinks by 1 px as its border grows from 1 to 2 px, so the text does not jump on focus. The
    // selection background is transparent because paintCell() marks the chosen day itself.
    m_calendar->setStyleSheet(
        QStringLiteral(
            "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: #FFFFFF; }"
            "QCalendarWidget QToolButton { color: #081331; font-weight: 700; font-size: 15px; padding: 6px "
            "10px;"
            " border: none; border-radius: 10px; background-color: transparent; }"
            "QCalendarWidget QToolButton:hover { background-color: #F5F8FF; }"
            "QCalendarWidget QToolButton::menu-indicator { image: none; width: 0px; }"
            "QCalendarWidget QSpinBox { padding: 2px 6px; border: 1px solid #D7DFEA; border-radius: 8px;"
            " background-color: #FFFFFF; min-width: 64px; font-size: 15px; }"
            "QCalendarWidget QSpinBox:focus { padding: 1px 5px; border: 2px solid %1; }"
            "QCalendarWidget QAbstractItemView { background-color: #FFFFFF; border: none; outline: 0;"
            " selection-background-color: transparent; selection-color: #081331; }")
            .arg(tones.primary.name()));
    QTextCharFormat header;
    header.setForeground(colors::muted);
    header.setFont(kitFont(12, 700));
    m_calendar->setHeaderTextFormat(header);
    // QCalendarWidget shows Saturday and Sunday in red by default; these formats put ink in its
    // place.
    QTextCharFormat weekend;
    weekend.setForeground(colors::ink);
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);

    if (QToolButton *previous = navigationButton(m_calendar, "qt_calendar_prevmonth")) {
        previous->setIcon(kitIcon(IconKind::chevronLeft, colors::ink));
        previous->setToolTip(QStringLiteral("Vorheriger Monat"));
        previous->setAccessibleName(QStringLiteral("Vorheriger Monat"));
        previous->setIconSize(QSize(20, 20));
    }
    if (QToolButton *next = navigationButton(m_calendar, "qt_calendar_nextmonth")) {
        next->setIcon(kitIcon(IconKind::chevronRight, colors::ink));
        next->setToolTip(QStringLiteral("Nächster Monat"));
        next->setAccessibleName(QStringLiteral("Nächster Monat"));
        next->setIconSize(QSize(20, 20));
    }
    // The month list would open as a menu with its own event loop; months are stepped
    // with the arrows and far dates typed instead.
    if (QToolButton *month = navigationButton(m_calendar, "qt_calendar_monthbutton")) {
        // With no menu, mouse or focus the button is merely the name of the shown month. The year
        // button is not touched here.
        month->setMenu(nullptr);
        month->setAttribute(Qt::WA_TransparentForMouseEvents);
        month->setFocusPolicy(Qt::NoFocus);
    }
    if (auto *view = m_calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview")))
        view->setMouseTracking(true);
}

// Takes over a date from any source; an invalid one is ignored and the previous choice stays. It
// does not test the range itself: the callers pass dates that were clamped, checked by typedDate()
// or chosen within the calendar's limits.
void CalendarPickerDialog::select(const QDate &date)
{
    if (!date.isValid())
        return;
    m_selected = date;
    m_dateText->setText(kAustrian.toString(date, QStringLiteral("ddd, d. MMMM yyyy")));
    // setSelectedDate() emits selectionChanged, which calls select() again with the calendar's
    // date. That second call finds both dates equal and stops here, so the two cannot call each
    // other endlessly.
    if (m_calendar->selectedDate() != date)
        m_calendar->setSelectedDate(date);
}

// Shows the typing page or the calendar page and moves the focus there. The typed text has to be
// read before m_typing changes, as the test compares the old mode with the new one. Text that is
// no date in the range is dropped without a message on the way back, and the last valid choice
// remains.
void CalendarPickerDialog::setTyping(bool typing)
{
    if (!typing && m_typing) {
        // Back to the calendar with what was typed, when it is a date in the range.
        if (const std::optional<QDate> date = typedDate(false))
            select(*date);
    }
    m_typing = typing;
    m_pages->setCurrentIndex(typing ? 1 : 0);
    // Only the shown page counts for the dialog's height: the typing page is short.
    for (int i = 0; i < m_pages->count(); ++i) {
        const bool current = i == m_pages->currentIndex();
        m_pages->widget(i)->setSizePolicy(current ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                          current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    m_mode->setIcon(typing ? kitIcon(IconKind::calendar, colors::ink) : kitIcon(IconKind::edit, colors::ink));
    const QString modeLabel =
        typing ? QStringLiteral("Zum Kalender wechseln") : QStringLiteral("Zur Eingabe wechseln");
    m_mode->setToolTip(modeLabel);
    m_mode->setAccessibleName(modeLabel);
    if (typing) {
        // The input starts from the current choice each time, so rejected text from an earlier
        // visit does not return. Calling setTyping(true) while already typing also overwrites what
        // is in the input.
        m_input->setText(dateInputText(m_selected));
        m_inputError->clear();
        m_input->setFocus(Qt::OtherFocusReason);
        // With all of the text selected, the first key typed replaces the date.
        m_input->selectAll();
    } else {
        m_calendar->setFocus(Qt::OtherFocusReason);
    }
    // The other page needs another height, so the surrounding layout has to ask for the size hint
    // again.
    updateGeometry();
}

// Parses the input and checks it against the range, both ends included. With a last date of
// 31.12.2100 that day is accepted, while 01.01.2101 gives the range error and an empty result. The
// reason is written under the input only when showError is set.
std::optional<QDate> CalendarPickerDialog::typedDate(bool showError)
{
    const std::optional<QDate> date = parseFlexibleDate(m_input->text());
    QString error;
    if (!date)
        error = QStringLiteral("Ungültiges Format.");
    else if (*date < m_options.first || *date > m_options.last)
        error = QStringLiteral("Außerhalb des Bereichs.");
    // On success the error is empty, so this also clears a message left from before.
    if (showError)
        m_inputError->setText(error);
    if (!error.isEmpty())
        return std::nullopt;
    return date;
}

// OK, Enter in the input and activating a day all end here. In typing mode a text that is not
// accepted keeps the dialog open with the reason shown; in calendar mode m_selected is already up
// to date.
void CalendarPickerDialog::confirm()
{
    if (m_typing) {
        const std::optional<QDate> date = typedDate(true);
        if (!date)
            return;
        // Has to precede accept(), since the handler of accepted reads selectedDate().
        select(*date);
    }
    accept();
}

// The width is fixed at 380 and the height is what the layout needs at that width, so it changes
// with the page on show.
QSize CalendarPickerDialog::sizeHint() const
{
    return {380, heightForWidth(380)};
}

int CalendarPickerDialog::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void CalendarPickerDialog::paintEvent(QPaintEvent *)
{
    paintDialogSurface(this);
}

QCoro::Task<std::optional<QDate>> showCalendarPicker(QWidget *context, CalendarPickerOptions options)
{
    // With no context there is no window to open over; the caller gets the same empty result as
    // after a cancel.
    if (!context)
        co_return std::nullopt;
    auto *dialog = new CalendarPickerDialog(std::move(options));
    ModalLayer *layer = ModalLayer::open(context, dialog, ModalLayer::Placement::Center);
    // A dismissal through the layer is turned into reject(), so it takes the same path as the
    // cancel button.
    QObject::connect(layer, &ModalLayer::dismissRequested, dialog, &QDialog::reject);
    // The dialog is gone by the time the wait ends: keep its date when it is accepted.
    auto picked = std::make_shared<QDate>();
    // The lambda holds its own reference to the shared date, so the target exists whenever the
    // signal comes. On a reject nothing is written and the date stays invalid.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog, picked] { *picked = dialog->selectedDate(); });
    const std::optional<int> code = co_await showDialog(dialog);
    // An empty code also compares unequal to Accepted, so a dialog that ends without a result
    // counts as cancelled.
    if (code != QDialog::Accepted || !picked->isValid())
        co_return std::nullopt;
    co_return *picked;
}

} // namespace torvana
