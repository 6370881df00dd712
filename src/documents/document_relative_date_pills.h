#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLineEdit;

namespace torvana {

class DocumentChoicePill;

// "Heute" and "Gestern" for a date field. A pill is selected while the field holds its
// day, so a date typed by hand selects it at once; a tap writes the day into the field.
class DocumentRelativeDatePills : public QWidget
{
    Q_OBJECT

public:
    DocumentRelativeDatePills(QLineEdit *controller, const QString &label,
                              std::function<void(const QString &)> onChanged, bool enabled = true,
                              QWidget *parent = nullptr);

    QList<DocumentChoicePill *> pills() const { return m_pills; }

private:
    void rebuild();

    QPointer<QLineEdit> m_controller;
    std::function<void(const QString &)> m_onChanged;
    bool m_enabled;
    QHBoxLayout *m_row;
    QList<DocumentChoicePill *> m_pills;
};

} // namespace torvana
