#pragma once

#include <QPointer>
#include <QWidget>

namespace torvana {

// Two fields side by side in equal widths, top-aligned, while the width divided by the
// text scale reaches the breakpoint; below it the second goes under the first.
class DocumentFieldPair : public QWidget
{
    Q_OBJECT

public:
    DocumentFieldPair(QWidget *first, QWidget *second, int breakpoint = 300, QWidget *parent = nullptr);

    // The share of the width each field takes side by side (equal by default).
    void setShares(int first, int second);

    bool isStackedAt(int width) const;
    bool isStacked() const { return isStackedAt(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Placement
    {
        QRect first;
        QRect second;
        int height = 0;
    };

    Placement place(int width) const;

    QPointer<QWidget> m_first;
    QPointer<QWidget> m_second;
    int m_breakpoint;
    int m_firstShare = 1;
    int m_secondShare = 1;
};

} // namespace torvana
