#pragma once

#include <QComboBox>

namespace torvana {

// A drop-down of the account pages, dressed like the form fields beside it, with a
// chevron at its end.
class AccountChoiceBox : public QComboBox
{
    Q_OBJECT

public:
    explicit AccountChoiceBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace torvana
