#pragma once

#include "kit/status_tones.h"

#include <QWidget>

namespace torvana {

class TextLabel;

// A fully rounded pill with a dot and the status label on one line.
class StatusPill : public QWidget
{
    Q_OBJECT

public:
    StatusPill(const QString &label, StatusTone tone, QWidget *parent = nullptr);
    StatusPill(const QString &label, const StatusPillTone &tone, QWidget *parent = nullptr);

    QString label() const;
    StatusPillTone tone() const { return m_tone; }
    TextLabel *labelWidget() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    StatusPillTone m_tone;
    TextLabel *m_label;
};

} // namespace torvana
