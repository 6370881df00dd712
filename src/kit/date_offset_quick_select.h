#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace torvana {

class DateOffsetOption;
class FlowLayout;
class TextLabel;

// "Sofort" for 0 days, else the number and " Tage" (also for 1).
QString dateOffsetDayLabel(int days);

struct DateOffsetQuickSelectOptions
{
    QString zeroLabel = QStringLiteral("Sofort");
    // Called with the days after a pick has been written into the target.
    std::function<void(int days)> onSelected;
    bool enabled = true;
    QString key;
};

// Quick picks that set a target date to a base date plus a number of days, such as a
// payment term. It follows both fields: the pick that matches the current distance is
// chosen, and a distance that no pick offers is named in the caption.
class DateOffsetQuickSelect : public QWidget
{
    Q_OBJECT

public:
    DateOffsetQuickSelect(const QString &label, QLineEdit *base, QLineEdit *target, QList<int> offsets,
                          DateOffsetQuickSelectOptions options = {}, QWidget *parent = nullptr);

    void setEnabledFlag(bool enabled);
    // The picks in display order, keyed "date-offset-" and the days.
    QList<DateOffsetOption *> options() const { return m_options; }
    DateOffsetOption *option(int days) const;
    TextLabel *captionLabel() const { return m_caption; }

private:
    void refresh();
    void pick(int days);

    QString m_label;
    QPointer<QLineEdit> m_base;
    QPointer<QLineEdit> m_target;
    QList<int> m_offsets;
    DateOffsetQuickSelectOptions m_settings;
    TextLabel *m_caption;
    QList<DateOffsetOption *> m_options;
};

} // namespace torvana
