#pragma once

#include <QWidget>

namespace torvana {

// A label that assistive technology watches but nobody sees: announce() gives it a new
// accessible name, which screen readers read out as the change happens. Qt 6.4 has no
// announcement event of its own.
class LiveAnnouncer : public QWidget
{
    Q_OBJECT

public:
    explicit LiveAnnouncer(QWidget *parent = nullptr);

    // Reads the text out; the same text again is read again.
    void announce(const QString &text);
    QString lastAnnouncement() const { return accessibleName(); }

    QSize sizeHint() const override { return {1, 1}; }

signals:
    void announced(const QString &text);
};

} // namespace torvana
