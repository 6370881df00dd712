#pragma once

#include <QAbstractButton>

#include <functional>

namespace torvana {

// A choice button of sheets and forms, one of mutually exclusive choices. It shows the
// chosen flag it is given, with a check mark, and reports taps. As a pill it is as wide
// as its content; otherwise it fills its place and centres the caption.
class SheetChoiceChip : public QAbstractButton
{
    Q_OBJECT

public:
    SheetChoiceChip(const QString &label, bool chosen, std::function<void()> onTap,
                    const QString &semanticLabel = QString(), bool pill = false, QWidget *parent = nullptr);

    void setChosen(bool chosen);
    bool isChosen() const { return isChecked(); }
    bool isPill() const { return m_pill; }
    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_pill;
    std::function<void()> m_onTap;
};

} // namespace torvana
