#pragma once

#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace torvana {

// A segmented choice on a grey track: one segment per option, all of equal width, the
// current one white and raised. It keeps no choice of its own: tapping another segment
// reports its value, and the caller passes the new current value back with setCurrent.
class AppSegmented : public QWidget
{
    Q_OBJECT

public:
    using Options = QList<QPair<QVariant, QString>>; // value, label; in display order

    AppSegmented(Options options, QVariant current, std::function<void(const QVariant &)> onChanged,
                 const QString &semanticLabel, QWidget *parent = nullptr);

    void setCurrent(const QVariant &current);
    QVariant current() const { return m_current; }
    // The segment of the option at the index; keyed "app-segment-" and the value's text.
    QAbstractButton *segment(int index) const;
    int count() const { return int(m_segments.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    Options m_options;
    QVariant m_current;
    std::function<void(const QVariant &)> m_onChanged;
    QList<QAbstractButton *> m_segments;
};

} // namespace torvana
