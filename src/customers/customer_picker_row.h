#pragma once

#include <QAbstractButton>
#include <QJsonObject>

namespace torvana {

// One customer of the picker: initials, name and a subtitle; a selected one is tinted
// and ends with a check mark. Announced as a button that is selected or not.
class CustomerPickerRow : public QAbstractButton
{
    Q_OBJECT

public:
    CustomerPickerRow(const QJsonObject &customer, bool selected, QWidget *parent = nullptr);
    const QJsonObject &customer() const { return m_customer; }
    bool isSelectedRow() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QJsonObject m_customer;
    bool m_selected;
};

} // namespace torvana
