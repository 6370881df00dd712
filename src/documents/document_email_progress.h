#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

class QTimer;
class QVariantAnimation;
class QVBoxLayout;

namespace torvana {

class LiveAnnouncer;
class TextLabel;

// The panel that stands in for the e-mail form while a delivery runs: a badge, the
// heading, the recipient and the delivery steps, one of which becomes active every
// 450 ms after the panel is first shown; the last one stays active until the send ends.
class DocumentEmailSendProgress : public QWidget
{
    Q_OBJECT

public:
    static constexpr int stepMs = 450;

    DocumentEmailSendProgress(const QString &title, const QString &recipient, QStringList steps,
                              int minHeight, QWidget *parent = nullptr);

    void setSent(bool sent);
    bool isSent() const { return m_sent; }
    int activeStep() const { return m_activeStep; }
    QString heading() const;
    QStringList steps() const { return m_steps; }
    // Per step: "done", "active" or "pending".
    QString stepState(int index) const;
    void setMinHeight(int height);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    QString m_title;
    QStringList m_steps;
    bool m_sent = false;
    int m_activeStep = 0;
    bool m_started = false;
    double m_successShare = 0; // 0 sending look, 1 success look
    QWidget *m_badge;
    TextLabel *m_heading;
    QList<QWidget *> m_stepMarks;
    QList<TextLabel *> m_stepLabels;
    QList<QTimer *> m_timers;
    QVBoxLayout *m_stepColumn;
    QVariantAnimation *m_badgeAnimation;
    LiveAnnouncer *m_announcer;
};

} // namespace torvana
