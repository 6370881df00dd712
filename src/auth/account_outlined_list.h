#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace torvana {

// A column of rows inside a thin rounded border, with a line between neighbouring rows.
// Assistive technology meets it as one group under the label.
class AccountOutlinedList : public QWidget
{
    Q_OBJECT

public:
    explicit AccountOutlinedList(const QList<QWidget *> &rows, const QString &semanticLabel = QString(),
                                 QWidget *parent = nullptr);

    void addRow(QWidget *row);
    QList<QWidget *> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
    QList<QWidget *> m_rows;
};

} // namespace torvana
