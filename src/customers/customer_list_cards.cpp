/*
 * Builds the cards of the customer lists in two ways. CustomerDesktopCard creates its widgets once
 * and showCustomer refills them, so a card can be reused for another record;
 * createCustomerHandsetCard makes a fresh CustomerListCard per call. The desktop card's click
 * handlers read m_customer and m_dialable at the time of the click, hence they act on the record
 * shown last. Call showCustomer before the card is displayed, since it sets those two members.
 */
#include "customers/customer_list_cards.h"

#include "core/json_readers.h"
#include "customers/customer_handset_controls.h"
#include "customers/customer_list_rules.h"
#include "documents/customer_record_texts.h"
#include "documents/document_context_icons.h"
#include "kit/area_glyphs.h"
#include "kit/card.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/initials_avatar.h"
#include "kit/rounded_surface.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

QString shownName(const QJsonObject &customer)
{
    return asString(customer.value(QStringLiteral("displayName")), QStringLiteral("Kunde"));
}

// A round-cornered icon button painted by hand: a style sheet per button made every card
// parse and match its rules again, the most expensive part of a list answer while typing.
class CustomerCardIconButton : public QToolButton
{
public:
    CustomerCardIconButton(const QColor &ground, const QColor &hover) : m_ground(ground), m_hover(hover)
    {
        // paintEvent reads underMouse(), so the button has to be repainted when the pointer enters
        // or leaves; WA_Hover asks for that.
        setAttribute(Qt::WA_Hover);
        setAutoRaise(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = underMouse() || isDown() ? m_hover : m_ground;
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (fill.alpha() > 0)
            paintRoundedSurface(painter, rect(), 12, {fill, QColor()});
        if (hasFocus() && focusPolicy() != Qt::NoFocus) {
            painter.setPen(QPen(colors::primary, 2));
            painter.setBrush(Qt::NoBrush);
            // The ring is inset by 1.5 in total, so the 2 pixel pen covers 0.5 to 2.5 from the
            // edge and is not cut off. The radius shrinks from 12 to 11 to follow the corner.
            painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 11, 11);
        }
        QRect iconRect(QPoint(), iconSize());
        iconRect.moveCenter(rect().center());
        icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }

private:
    QColor m_ground;
    QColor m_hover;
};

// The button comes back without a parent; the layout it is put into has to give it one. Hover uses
// the icon colour at alpha 40, stronger than the 24 of the call button at rest. The tooltip
// doubles as the accessible name, since the button has no text.
QToolButton *iconButton(const Icon &icon, const QColor &color, const QColor &ground, const QString &tooltip)
{
    auto *button = new CustomerCardIconButton(ground, withAlpha(color, 40));
    button->setIcon(kitIcon(icon, color));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(48, 48);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

CustomerDesktopCard::CustomerDesktopCard(CustomerAction onOpen, CustomerAction onEdit,
                                         std::function<void(QString)> onCall, QWidget *parent)
    : Card(parent)
{
    // The record is looked up at the tap and not captured, so this one handler serves whichever
    // record the card shows.
    setOnTap([this, onOpen = std::move(onOpen)] { onOpen(m_customer); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    m_avatar = new InitialsAvatar(QString(), 46);
    top->addWidget(m_avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = new TextLabel;
    m_name->setObjectName(QStringLiteral("customer-card-name"));
    m_name->setTextFont(16, 700);
    m_name->setTextColor(colors::ink);
    m_name->setMaxLines(1);
    names->addWidget(m_name);
    m_subtitle = new TextLabel;
    m_subtitle->setTextFont(13, 500);
    m_subtitle->setTextColor(colors::muted);
    m_subtitle->setMaxLines(1);
    names->addWidget(m_subtitle);
    top->addLayout(names, 1);
    m_call = iconButton(Icon(DocumentContextIcon::phone), colors::green, withAlpha(colors::green, 24),
                        QStringLiteral("Anrufen"));
    m_call->setObjectName(QStringLiteral("customer-call-button"));
    connect(m_call, &QToolButton::clicked, this, [this, onCall = std::move(onCall)] { onCall(m_dialable); });
    top->addWidget(m_call);
    QToolButton *edit = iconButton(Icon(IconKind::edit), colors::primary, Qt::transparent,
                                   QStringLiteral("Kunden bearbeiten"));
    edit->setObjectName(QStringLiteral("customer-edit-button"));
    connect(edit, &QToolButton::clicked, this, [this, onEdit = std::move(onEdit)] { onEdit(m_customer); });
    top->addWidget(edit);
    // The avatar, labels and buttons were created without a parent; adding their row to the card's
    // own layout makes them its children.
    column->addLayout(top);

    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    m_contact = makePill(QStringLiteral("customer-pill-contact"));
    m_address = makePill(QStringLiteral("customer-pill-address"));
    m_register = makePill(QStringLiteral("customer-pill-register"));
    // makePill starts with the mail icon, which the contact pill keeps.
    m_address.icon->setIcon(Icon(AreaIcon::locationPin));
    m_register.icon->setIcon(Icon(DocumentContextIcon::badge));
    for (const Pill &pill : {m_contact, m_address, m_register})
        pills->addWidget(pill.surface, 1);
    column->addLayout(pills);
}

// The surface has no parent until the constructor adds the row of pills, so it must not be shown
// before that, or it would open as a window of its own.
CustomerDesktopCard::Pill CustomerDesktopCard::makePill(const QString &key)
{
    Pill pill;
    pill.surface = new Card;
    pill.surface->setObjectName(key);
    pill.surface->setElevated(false);
    pill.surface->setFill(colors::tile);
    pill.surface->setBorder(colors::line);
    pill.surface->setRadius(10);
    pill.surface->setMinimumHeight(34);
    auto *row = new QHBoxLayout(pill.surface);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    pill.icon = new IconView(Icon(IconKind::mail), 16, colors::primary);
    row->addWidget(pill.icon);
    pill.text = new TextLabel;
    pill.text->setObjectName(key + QStringLiteral("-text"));
    pill.text->setTextFont(12, 700);
    pill.text->setTextColor(colors::ink);
    pill.text->setMaxLines(1);
    row->addWidget(pill.text, 1);
    return pill;
}

void CustomerDesktopCard::fillPill(const Pill &pill, const QColor &iconColor, const QString &text)
{
    pill.icon->setColor(iconColor);
    pill.text->setText(text);
}

// The parts that depend on the record are set or hidden again on each call, because the card may
// still show the previous one. Amber is the icon colour when hasContact or hasCompleteAddress
// fails.
void CustomerDesktopCard::showCustomer(const QJsonObject &customer)
{
    m_customer = customer;
    const QString name = shownName(customer);
    setObjectName(QStringLiteral("customer-card-") + QString::number(asInt(customer.value(QStringLiteral("id")))));
    setAccessibleName(name);
    m_avatar->setDisplayName(name);
    m_name->setText(name);
    const QString subtitle = customerCardSubtitle(customer);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_dialable = dialablePhoneNumber(asString(customer.value(QStringLiteral("phone"))));
    // Hiding the button for an empty number means a click cannot hand onCall an empty string.
    m_call->setVisible(!m_dialable.isEmpty());
    fillPill(m_contact, hasContact(customer) ? colors::primary : colors::amber, customerContactPreview(customer));
    fillPill(m_address, hasCompleteAddress(customer) ? colors::green : colors::amber,
             customerAddressPreview(customer));
    const bool registered = hasCustomerRegisterData(customer);
    // A hidden pill keeps its old text, which stays out of sight until the next fill.
    if (registered)
        fillPill(m_register, colors::blueGrey, customerRegisterText(customer));
    m_register.surface->setVisible(registered);
}

// The card is returned without a parent, and the caller has to place or delete it.
QWidget *createCustomerHandsetCard(const QJsonObject &customer, std::function<void()> onOpen)
{
    const qint64 id = asInt(customer.value(QStringLiteral("id")));
    QStringList subtitle;
    for (const QString &part :
         {customerCardSubtitle(customer), asString(customer.value(QStringLiteral("city"))).trimmed()}) {
        // Empty parts are skipped so that no separator is left over: "Graz" alone gives "Graz",
        // and "A" with "Graz" gives "A · Graz".
        if (!part.isEmpty())
            subtitle.append(part);
    }
    const QString warning = customerCardWarning(customer);
    auto *card =
        new CustomerListCard(shownName(customer), subtitle.join(QStringLiteral(" · ")), std::move(onOpen),
                             warning.isEmpty() ? std::nullopt : std::optional<QString>(warning),
                             dialablePhoneNumber(asString(customer.value(QStringLiteral("phone")))));
    // The same name scheme as the desktop card: id 7 gives "customer-card-7".
    card->setObjectName(QStringLiteral("customer-card-") + QString::number(id));
    return card;
}

} // namespace torvana
