#pragma once

#include "kit/card.h"

#include <QJsonObject>

#include <functional>

class QToolButton;
class QWidget;

namespace torvana {

class IconView;
class InitialsAvatar;
class TextLabel;

// The desktop card of a customer in the list: avatar, name and subtitle, call and edit
// buttons, and pills with contact, address and register data. A tap on the face opens.
// The list keeps its cards and shows the next page's customers in them: building, polishing
// and showing ten new cards per answer was most of a typed search's frame.
class CustomerDesktopCard : public Card
{
public:
    using CustomerAction = std::function<void(const QJsonObject &)>;

    CustomerDesktopCard(CustomerAction onOpen, CustomerAction onEdit, std::function<void(QString)> onCall,
                        QWidget *parent = nullptr);

    void showCustomer(const QJsonObject &customer);

private:
    struct Pill
    {
        Card *surface = nullptr;
        IconView *icon = nullptr;
        TextLabel *text = nullptr;
    };
    static Pill makePill(const QString &key);
    static void fillPill(const Pill &pill, const QColor &iconColor, const QString &text);

    QJsonObject m_customer;
    QString m_dialable;
    InitialsAvatar *m_avatar;
    TextLabel *m_name;
    TextLabel *m_subtitle;
    QToolButton *m_call;
    Pill m_contact;
    Pill m_address;
    Pill m_register;
};

// The handset card of a customer in the list.
QWidget *createCustomerHandsetCard(const QJsonObject &customer, std::function<void()> onOpen);

} // namespace torvana
