#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace torvana {

class DateOffsetOption;

// "Heute" and "Gestern" under a date field: the pick that matches the field's date is
// chosen; a tap writes its date and reports the new text.
class RelativeDateQuickSelect : public QWidget
{
    Q_OBJECT

public:
    RelativeDateQuickSelect(QLineEdit *field, const QString &label,
                            std::function<void(const QString &)> onChanged = nullptr,
                            const QString &key = QString(), QWidget *parent = nullptr);

    // Keyed "relative-date-heute" and "relative-date-gestern".
    DateOffsetOption *todayOption() const { return m_today; }
    DateOffsetOption *yesterdayOption() const { return m_yesterday; }

private:
    void refresh();
    void pick(int daysBack);

    QPointer<QLineEdit> m_field;
    std::function<void(const QString &)> m_onChanged;
    DateOffsetOption *m_today;
    DateOffsetOption *m_yesterday;
};

} // namespace torvana
