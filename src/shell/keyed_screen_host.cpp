#include "shell/keyed_screen_host.h"

#include <QVBoxLayout>

namespace torvana {

KeyedScreenHost::KeyedScreenHost(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void KeyedScreenHost::showScreen(const QString &key, int session,
                                 const std::function<QWidget *(QWidget *holder)> &build)
{
    if (m_holder && key == m_key && session == m_session)
        return;
    if (m_holder) {
        // The old screen may be the one whose handler caused the change (a sign-out
        // button), so it goes once that handler has returned.
        m_column->removeWidget(m_holder);
        m_holder->hide();
        m_holder->deleteLater();
    }
    m_key = key;
    m_session = session;
    auto *holder = new QWidget(this);
    holder->setObjectName(key);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget *screen = build(holder);
    if (screen)
        column->addWidget(screen);
    m_holder = holder;
    m_screen = screen;
    m_column->addWidget(holder);
    holder->show();
}

} // namespace torvana
