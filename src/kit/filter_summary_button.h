#pragma once

#include <QAbstractButton>

#include <functional>

namespace torvana {

// The filter button of a handset list: full width, a sliders icon that carries the count
// of active filters when there are any, and the label on one line.
class FilterSummaryButton : public QAbstractButton
{
    Q_OBJECT

public:
    FilterSummaryButton(const QString &label, std::function<void()> onPressed, int activeFilterCount = 0,
                        QWidget *parent = nullptr);

    int activeFilterCount() const { return m_count; }
    bool showsBadge() const { return m_count >= 1; }
    void setActiveFilterCount(int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onPressed;
    int m_count;
};

} // namespace torvana
