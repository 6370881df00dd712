#pragma once

#include "kit/feedback.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>
#include <optional>

class QWidget;

namespace torvana {

class SnackBar;

// The snack messages of one window: one at a time, each for the display time, the
// rest waiting in order. It belongs to the window, so messages outlive the page that
// asked for them.
class SnackMessenger : public QObject
{
    Q_OBJECT

public:
    // The messenger of the context's window, made on first use; none without a context.
    static SnackMessenger *of(QWidget *context);

    void show(const AppNotice &notice);
    // Shows the notice unless the same one is shown or waiting: two places that report one
    // refusal (the core load and the page's own load after one F5) say it once.
    void showUnlessShown(const AppNotice &notice);

    std::optional<AppNotice> current() const { return m_current; }
    QList<AppNotice> waiting() const;
    SnackBar *currentBar() const;

    // How long each message stays: four seconds. Tests shorten it.
    static std::chrono::milliseconds displayDuration();
    static void setDisplayDuration(std::chrono::milliseconds duration);

signals:
    void noticeShown(const torvana::AppNotice &notice);
    void noticeHidden(const torvana::AppNotice &notice);

private:
    explicit SnackMessenger(QWidget *window);
    void showNext();
    void hideCurrent();

    QWidget *m_window;
    std::deque<AppNotice> m_waiting;
    std::optional<AppNotice> m_current;
    QPointer<SnackBar> m_bar;
    QTimer m_timer;
};

} // namespace torvana
