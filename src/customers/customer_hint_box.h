#pragma once

#include "kit/icons.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace torvana {

class TextLabel;

// A note on the customer page: icon, optional title, message and an optional control
// under it; amber in the warning tone, light blue otherwise.
class CustomerHintBox : public QWidget
{
    Q_OBJECT

public:
    CustomerHintBox(const QString &message, const std::optional<QString> &title, Icon icon, bool warning,
                    QWidget *action, const QString &key, QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *messageLabel() const { return m_message; }
    bool isWarning() const { return m_warning; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_warning;
    TextLabel *m_title = nullptr;
    TextLabel *m_message;
};

} // namespace torvana
