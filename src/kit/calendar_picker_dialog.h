#pragma once

#include <QDate>
#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QCalendarWidget;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace torvana {

class TextLabel;

struct CalendarPickerOptions
{
    QDate initial;
    QDate first;
    QDate last;
    // The heading over the chosen date, such as "Rechnungsdatum auswählen".
    QString heading;
    // The label of the typed-date input.
    QString inputLabel;
};

// A modal date picker: a month calendar, and a typing mode for a date written as
// TT.MM.JJJJ; only dates from the first to the last can be chosen.
class CalendarPickerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CalendarPickerDialog(CalendarPickerOptions options, QWidget *parent = nullptr);

    QDate selectedDate() const { return m_selected; }
    bool isTyping() const { return m_typing; }
    void setTyping(bool typing);

    QCalendarWidget *calendar() const { return m_calendar; }
    QLineEdit *input() const { return m_input; }
    TextLabel *inputError() const { return m_inputError; }
    TextLabel *dateLabel() const { return m_dateText; }
    QToolButton *modeButton() const { return m_mode; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void select(const QDate &date);
    // The typed date, or nothing with the reason shown under the input.
    std::optional<QDate> typedDate(bool showError);
    void confirm();
    void styleCalendar();

    CalendarPickerOptions m_options;
    QDate m_selected;
    bool m_typing = false;
    TextLabel *m_heading;
    TextLabel *m_dateText;
    QToolButton *m_mode;
    QStackedWidget *m_pages;
    QCalendarWidget *m_calendar;
    QLineEdit *m_input;
    TextLabel *m_inputLabel;
    TextLabel *m_inputError;
    QPushButton *m_cancel;
    QPushButton *m_ok;
};

// Opens the picker over the context's window; the chosen date, or nothing when the user
// cancelled or dismissed it.
QCoro::Task<std::optional<QDate>> showCalendarPicker(QWidget *context, CalendarPickerOptions options);

} // namespace torvana
