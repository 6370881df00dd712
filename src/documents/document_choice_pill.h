#pragma once

#include <QAbstractButton>

#include <functional>

namespace torvana {

// A selectable stadium-shaped pill. The editor owns the selection: a tap only reports,
// and without a tap callback the pill is disabled and drawn faded.
class DocumentChoicePill : public QAbstractButton
{
    Q_OBJECT

public:
    DocumentChoicePill(const QString &label, bool selected, std::function<void()> onTap,
                       bool showCheck = false, QWidget *parent = nullptr);

    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    bool m_showCheck;
};

} // namespace torvana
