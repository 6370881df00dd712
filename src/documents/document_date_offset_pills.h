#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace torvana {

class DocumentChoicePill;

// Quick picks that set a date a number of days after a base date ("Sofort", "14 Tage").
// The pill of the current distance between the two fields is selected, so dates typed by
// hand select it at once; without a readable base date the pills are disabled.
class DocumentDateOffsetPills : public QWidget
{
    Q_OBJECT

public:
    DocumentDateOffsetPills(const QString &label, QLineEdit *baseController, QLineEdit *targetController,
                            const QList<int> &offsets, const QString &zeroLabel,
                            std::function<void(int)> onSelected, bool enabled = true,
                            QWidget *parent = nullptr);

    QList<DocumentChoicePill *> pills() const { return m_pills; }

private:
    void select(int offset);
    void refresh();

    QPointer<QLineEdit> m_base;
    QPointer<QLineEdit> m_target;
    QList<int> m_offsets;
    std::function<void(int)> m_onSelected;
    bool m_enabled;
    QList<DocumentChoicePill *> m_pills;
};

} // namespace torvana
