#pragma once

#include <QAbstractButton>

namespace torvana {

// A switch row of the dunning dialogs: a title and subtitle with a sliding switch at the end.
class DunningInterestSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    DunningInterestSwitch(const QString &title, const QString &subtitle, bool on, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace torvana
