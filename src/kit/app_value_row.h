#pragma once

#include <QWidget>

namespace torvana {

class TextLabel;

// A label and its value on one line, the value right-aligned, with a faint line above.
class AppValueRow : public QWidget
{
    Q_OBJECT

public:
    AppValueRow(const QString &label, const QString &value, QWidget *parent = nullptr);

    TextLabel *labelWidget() const { return m_label; }
    TextLabel *valueWidget() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextLabel *m_label;
    TextLabel *m_value;
};

} // namespace torvana
