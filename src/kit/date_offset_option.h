#pragma once

#include <QAbstractButton>

#include <functional>

namespace torvana {

// One quick pick under a date field: a small text button, bold and tinted when chosen,
// dimmed and inert without a tap callback. Its colours stay the same under any brand.
class DateOffsetOption : public QAbstractButton
{
    Q_OBJECT

public:
    DateOffsetOption(const QString &label, bool chosen, std::function<void()> onTap, const QString &key,
                     QWidget *parent = nullptr);

    void setChosen(bool chosen);
    bool isChosen() const { return isChecked(); }
    void setOnTap(std::function<void()> onTap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    std::function<void()> m_onTap;
};

} // namespace torvana
