#pragma once

#include <QCheckBox>

#include <functional>

namespace torvana {

class TextLabel;

// A consent row: a check box and its label, the whole row one tap target read as one
// check box. The caller holds the value: a tap only reports the wanted new value to
// the change action, and the caller sets it. Without a change action it is disabled.
class AuthConsentCheckbox : public QCheckBox
{
    Q_OBJECT

public:
    AuthConsentCheckbox(bool value, const QString &label, std::function<void(bool)> onChanged = {},
                        QWidget *parent = nullptr);

    void setValue(bool value);
    bool value() const { return isChecked(); }
    void setOnChanged(std::function<void(bool)> onChanged);
    TextLabel *label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::function<void(bool)> m_onChanged;
    TextLabel *m_label;
    bool m_hovered = false;
};

} // namespace torvana
