#pragma once

#include <QWidget>

namespace torvana {

// A pale circle with the initials of a name ("KD" without any); the initials keep their
// size whatever the text-scale setting.
class InitialsAvatar : public QWidget
{
    Q_OBJECT

public:
    InitialsAvatar(const QString &displayName, int size, QWidget *parent = nullptr);

    void setDisplayName(const QString &displayName);
    QString initialsText() const { return m_initials; }
    QFont initialsFont() const;

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initials;
    int m_size;
};

} // namespace torvana
