#pragma once

#include <QString>
#include <QWidget>

namespace torvana {

class TextLabel;

// One fact of the handset master-data card under a thin rule: label and value side by
// side, or stacked when asked or narrower than 260 pixels after the text scale.
class CustomerFactRow : public QWidget
{
    Q_OBJECT

public:
    CustomerFactRow(const QString &label, const QString &value, bool stacked, QWidget *parent = nullptr);

    TextLabel *labelWidget() const { return m_label; }
    TextLabel *valueWidget() const { return m_value; }
    bool isStackedAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool move) const;

    bool m_stacked;
    TextLabel *m_label;
    TextLabel *m_value;
};

} // namespace torvana
