#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

#include "kit/icons.h"

namespace torvana {

class TextLabel;

// Opens a bottom sheet with one radio-style card per option (value, label), in their
// order; completes with the chosen value, or nothing when the sheet was closed.
QCoro::Task<std::optional<QString>> showCustomerChoiceSheet(QWidget *context,
                                                            QList<std::pair<QString, QString>> options,
                                                            QString selected, QString title);

// One warning of a customer card: a triangle and at most two lines of text.
class CustomerWarningLine : public QWidget
{
    Q_OBJECT

public:
    explicit CustomerWarningLine(const QString &message, QWidget *parent = nullptr);
    TextLabel *messageLabel() const { return m_message; }

private:
    TextLabel *m_message;
};

// An outlined button that shows the current choice and a chevron; announced by its
// semantic label alone.
class CustomerSelectButton : public QAbstractButton
{
    Q_OBJECT

public:
    CustomerSelectButton(const QString &label, const QString &semanticLabel, std::optional<IconKind> icon,
                         QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<IconKind> m_icon;
};

// A customer in a handset list: initials, name, subtitle and warning; a call button at
// the right when there is a number to dial.
class CustomerListCard : public QWidget
{
    Q_OBJECT

public:
    CustomerListCard(const QString &displayName, const QString &subtitle, std::function<void()> onTap,
                     const std::optional<QString> &warning, const QString &phone, QWidget *parent = nullptr);

    QWidget *callButton() const { return m_call; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onTap;
    QWidget *m_call = nullptr;
};

} // namespace torvana
