#pragma once

#include <QStringList>
#include <QWidget>

namespace torvana {

class TextLabel;

// A titled list of numbered steps ("So geht es weiter").
class AuthStepList : public QWidget
{
    Q_OBJECT

public:
    AuthStepList(const QString &title, const QStringList &items, QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    QStringList items() const { return m_items; }

private:
    TextLabel *m_title;
    QStringList m_items;
};

} // namespace torvana
