#pragma once

#include <QList>
#include <QWidget>

#include <functional>

namespace torvana {

class DocumentChoicePill;

// The quick quantities of an hourly line: "15 Min.", "30 Min.", "45 Min." and "1 Std.".
// The one equal to the quantity is selected; a tap reports its hours. With room for 320
// (after the text scale) the four share one row in equal widths, else they wrap.
class DocumentHourPresetPills : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentHourPresetPills(std::function<void(double hours)> onPick, QWidget *parent = nullptr);

    void setQuantity(double quantity);
    QList<DocumentChoicePill *> pills() const { return m_pills; }
    bool isSingleRowAt(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QRect> place(int width) const;

    QList<DocumentChoicePill *> m_pills;
};

} // namespace torvana
