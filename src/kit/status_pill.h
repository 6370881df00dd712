#pragma once

#include <QColor>
#include <QWidget>

namespace torvana {

class TextLabel;

// The four colours of a status pill, derived from a status colour.
struct StatusPillTone
{
    QColor border;
    QColor dot;
    QColor fill;
    QColor text;

    bool operator==(const StatusPillTone &) const = default;
};

// The known status colours get calm, readable tones; any other colour c is used as it is
// (border c at alpha 66, fill c at alpha 24).
StatusPillTone statusPillTone(const QColor &status);

// A fully rounded pill with a dot and the status label on one line.
class StatusPill : public QWidget
{
    Q_OBJECT

public:
    StatusPill(const QString &label, const QColor &status, QWidget *parent = nullptr);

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
