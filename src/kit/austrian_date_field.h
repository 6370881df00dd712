#pragma once

#include "kit/app_text_field.h"

#include <QCoro/QCoroTask>

class QToolButton;

namespace torvana {

class RelativeDateQuickSelect;

struct AustrianDateFieldOptions
{
    QString label;
    // Puts "Heute" and "Gestern" under the field.
    bool quickSelect = false;
    bool required = true;
    // Called with the text after the user typed or picked a date.
    std::function<void(const QString &)> onChanged;
    // Replaces the date check when given.
    FieldValidator validator;
    QString key;
};

// A date field in the form TT.MM.JJJJ with a calendar button that opens the picker, from
// 1 January 1900 to 31 December 2100.
class AustrianDateField : public QWidget
{
    Q_OBJECT

public:
    static const QDate firstDate;
    static const QDate lastDate;

    explicit AustrianDateField(AustrianDateFieldOptions options, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const;
    AppTextField *field() const { return m_field; }
    QToolButton *pickerButton() const { return m_picker; }
    // Absent without quick select.
    RelativeDateQuickSelect *quickSelect() const { return m_quick; }

    std::optional<QString> validate() { return m_field->validate(); }

    // The date the picker opens at: the field's date, else today, kept inside the range.
    QDate pickerStartDate() const;
    // Opens the picker; a picked date is written into the field, a cancel changes nothing.
    QCoro::Task<void> openPicker();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placePickerButton();

    AustrianDateFieldOptions m_options;
    AppTextField *m_field;
    QToolButton *m_picker;
    RelativeDateQuickSelect *m_quick = nullptr;
};

} // namespace torvana
