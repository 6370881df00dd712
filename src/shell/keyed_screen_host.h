#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace torvana {

// Shows one screen at a time under a key. A different key (or session) replaces the screen
// with a freshly built one, so its state starts anew; the same key keeps the screen. Each
// screen sits in a holder whose object name is the key.
class KeyedScreenHost : public QWidget
{
    Q_OBJECT

public:
    QString currentKey() const { return m_key; }
    QWidget *currentScreen() const { return m_screen; }

protected:
    explicit KeyedScreenHost(QWidget *parent = nullptr);

    // Builds the screen only when the key or the session differs from the shown one's (a
    // signed-in screen of one account is never shown for another). The builder gets the
    // screen's holder, already inside this host, so that a screen built with it as parent
    // knows its window's width from the start.
    void showScreen(const QString &key, int session, const std::function<QWidget *(QWidget *holder)> &build);

private:
    QVBoxLayout *m_column;
    QString m_key;
    int m_session = 0;
    QPointer<QWidget> m_holder;
    QPointer<QWidget> m_screen;
};

} // namespace torvana
