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

QWidget *detailPill(const QColor &iconColor, const Icon &icon, const QString &text, const QString &key)
{
    auto *pill = new Card;
    pill->setObjectName(key);
    pill->setElevated(false);
    pill->setFill(colors::tile);
    pill->setBorder(colors::line);
    pill->setRadius(10);
    pill->setMinimumHeight(34);
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    auto *glyph = new IconView(icon, 16, iconColor);
    row->addWidget(glyph);
    auto *label = new TextLabel(text);
    label->setObjectName(key + QStringLiteral("-text"));
    label->setTextFont(12, 700);
    label->setTextColor(colors::ink);
    label->setMaxLines(1);
    row->addWidget(label, 1);
    return pill;
}

// A round-cornered icon button painted by hand: a style sheet per button made every card
// parse and match its rules again, the most expensive part of a list answer while typing.
class CustomerCardIconButton : public QToolButton
{
public:
    CustomerCardIconButton(const QColor &ground, const QColor &hover) : m_ground(ground), m_hover(hover)
    {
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
        if (fill.alpha() > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(frame, 12, 12);
        }
        if (hasFocus() && focusPolicy() != Qt::NoFocus) {
            painter.setPen(QPen(colors::primary, 2));
            painter.setBrush(Qt::NoBrush);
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

QWidget *createCustomerDesktopCard(const QJsonObject &customer, std::function<void()> onOpen,
                                   std::function<void()> onEdit, std::function<void(QString)> onCall)
{
    const qint64 id = asInt(customer.value(QStringLiteral("id")));
    auto *card = new Card;
    card->setObjectName(QStringLiteral("customer-card-") + QString::number(id));
    card->setOnTap(std::move(onOpen));
    card->setAccessibleName(shownName(customer));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new InitialsAvatar(shownName(customer), 46));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new TextLabel(shownName(customer));
    name->setObjectName(QStringLiteral("customer-card-name"));
    name->setTextFont(16, 700);
    name->setTextColor(colors::ink);
    name->setMaxLines(1);
    names->addWidget(name);
    const QString subtitle = customerCardSubtitle(customer);
    if (!subtitle.isEmpty()) {
        auto *sub = new TextLabel(subtitle);
        sub->setTextFont(13, 500);
        sub->setTextColor(colors::muted);
        sub->setMaxLines(1);
        names->addWidget(sub);
    }
    top->addLayout(names, 1);
    const QString dialable = dialablePhoneNumber(asString(customer.value(QStringLiteral("phone"))));
    if (!dialable.isEmpty()) {
        QToolButton *call = iconButton(Icon(DocumentContextIcon::phone), colors::green,
                                       withAlpha(colors::green, 24), QStringLiteral("Anrufen"));
        call->setObjectName(QStringLiteral("customer-call-button"));
        QObject::connect(call, &QToolButton::clicked, card, [onCall, dialable] { onCall(dialable); });
        top->addWidget(call);
    }
    QToolButton *edit = iconButton(Icon(IconKind::edit), colors::primary, Qt::transparent,
                                   QStringLiteral("Kunden bearbeiten"));
    edit->setObjectName(QStringLiteral("customer-edit-button"));
    QObject::connect(edit, &QToolButton::clicked, card, [onEdit] { onEdit(); });
    top->addWidget(edit);
    column->addLayout(top);

    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    pills->addWidget(detailPill(hasContact(customer) ? colors::primary : colors::amber, Icon(IconKind::mail),
                                customerContactPreview(customer), QStringLiteral("customer-pill-contact")),
                     1);
    pills->addWidget(detailPill(hasCompleteAddress(customer) ? colors::green : colors::amber,
                                Icon(AreaIcon::locationPin), customerAddressPreview(customer),
                                QStringLiteral("customer-pill-address")),
                     1);
    if (hasCustomerRegisterData(customer))
        pills->addWidget(detailPill(colors::blueGrey, Icon(DocumentContextIcon::badge),
                                    customerRegisterText(customer), QStringLiteral("customer-pill-register")),
                         1);
    column->addLayout(pills);
    return card;
}

QWidget *createCustomerHandsetCard(const QJsonObject &customer, std::function<void()> onOpen)
{
    const qint64 id = asInt(customer.value(QStringLiteral("id")));
    QStringList subtitle;
    for (const QString &part :
         {customerCardSubtitle(customer), asString(customer.value(QStringLiteral("city"))).trimmed()}) {
        if (!part.isEmpty())
            subtitle.append(part);
    }
    const QString warning = customerCardWarning(customer);
    auto *card =
        new CustomerListCard(shownName(customer), subtitle.join(QStringLiteral(" · ")), std::move(onOpen),
                             warning.isEmpty() ? std::nullopt : std::optional<QString>(warning),
                             dialablePhoneNumber(asString(customer.value(QStringLiteral("phone")))));
    card->setObjectName(QStringLiteral("customer-card-") + QString::number(id));
    return card;
}

} // namespace torvana
