#pragma once

#include <QMargins>
#include <QWidget>

namespace torvana {

// A pale blue panel with a thin light-blue border around one child: summaries and
// grouped fields of the billing screens.
class BillingTintedPanel : public QWidget
{
    Q_OBJECT

public:
    BillingTintedPanel(QWidget *child, const QMargins &inset = QMargins(14, 14, 14, 14),
                       QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace torvana
