/*
 * Provides the controls of the handset customer pages, plus a choice sheet that is awaited like a
 * function call. In the sheet, a tap on a card closes it with that card's value, and the waiting
 * coroutine resumes with it. CustomerListCard combines an avatar, labels, a CustomerWarningLine
 * and a call button, and reports a tap through the callback given at construction. Child widgets
 * belong to their Qt parents.
 */
#include "customers/customer_handset_controls.h"

#include "customers/customer_phone_call.h"
#include "documents/document_context_icons.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_choice_card.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/icon_view.h"
#include "kit/initials_avatar.h"
#include "kit/plain_tooltip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor kSelectGrey(0x65, 0x71, 0x8C);

} // namespace

// The options and texts are taken by value because the coroutine is suspended while the sheet is
// open, and references to a caller's temporaries could be dead by then.
QCoro::Task<std::optional<QString>> showCustomerChoiceSheet(QWidget *context,
                                                            QList<std::pair<QString, QString>> options,
                                                            QString selected, QString title)
{
    // The builder lambda owns a share of the list; copies of the lambda refer to the same one.
    auto shared = std::make_shared<QList<std::pair<QString, QString>>>(std::move(options));
    const QString chosen = std::move(selected);
    AppSheetBuilder builder = [shared, chosen](AppBottomSheet *sheet) -> QWidget * {
        auto *body = new QWidget();
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        for (const auto &[value, label] : std::as_const(*shared)) {
            const QString option = value;
            auto *card = new AppChoiceCard(
                label, QString(), std::nullopt, value == chosen, [sheet, option] { sheet->close(option); },
                QStringLiteral("customer-choice-") + value, body);
            column->addWidget(card);
        }
        return body;
    };
    const QVariant value = co_await showAppSheetValue(context, std::move(builder), std::move(title));
    // An invalid variant means that the sheet was closed without a choice. A variant holding an
    // empty string is valid, so an option with the value "" is told apart from that.
    if (!value.isValid())
        co_return std::nullopt;
    co_return value.toString();
}

CustomerWarningLine::CustomerWarningLine(const QString &message, QWidget *parent)
    : QWidget(parent), m_message(new TextLabel(message, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(6);
    // Top alignment keeps the triangle beside the first line when the message wraps to two.
    row->addWidget(new IconView(IconKind::warning, 16, colors::warningIcon, this), 0, Qt::AlignTop);
    m_message->setTextFont(13, 600);
    m_message->setTextColor(colors::warningInk);
    m_message->setWrapping(true);
    m_message->setMaxLines(2);
    row->addWidget(m_message, 1);
}

CustomerSelectButton::CustomerSelectButton(const QString &label, const QString &semanticLabel,
                                           std::optional<IconKind> icon, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setText(label);
    setAccessibleName(semanticLabel);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    // Set on the widget itself, as sizeHint measures with this font and paintEvent draws with it.
    setFont(kitFont(14, 700));
}

// Mirrors the sums in paintEvent, so change both together. A label 100 wide without an icon gives
// 149; the painter then has 149 - 30 - 12 - 6 = 101 for the text, one more than needed, and does
// not shorten it. An icon adds 26 to both sums.
QSize CustomerSelectButton::sizeHint() const
{
    const int label = fontMetrics().horizontalAdvance(text());
    // Both side paddings, the chevron and the gap the painter keeps before it.
    return {label + 12 + 6 + 18 + 12 + 1 + (m_icon ? 26 : 0), 44};
}

void CustomerSelectButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    painter.fillPath(path, isDown() ? colors::tile : colors::white);
    painter.setPen(QPen(colors::fieldBorder, 1));
    painter.drawPath(path);
    int left = 12;
    if (m_icon) {
        paintIcon(painter, Icon(*m_icon), QRectF(left, (height() - 18) / 2.0, 18, 18), kSelectGrey);
        left += 26;
    }
    const int right = width() - 12 - 18;
    painter.setPen(colors::ink);
    painter.setFont(font());
    // The limit of 0 covers a button narrower than its paddings; the 6 keeps the text off the
    // chevron.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, right - left - 6));
    painter.drawText(QRect(left, 0, right - left, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    paintIcon(painter, Icon(IconKind::chevronDown), QRectF(right, (height() - 18) / 2.0, 18, 18),
              kSelectGrey);
}

CustomerListCard::CustomerListCard(const QString &displayName, const QString &subtitle,
                                   std::function<void()> onTap, const std::optional<QString> &warning,
                                   const QString &phone, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setMinimumHeight(70);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(displayName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto *avatar = new InitialsAvatar(displayName, 40, this);
    // The card already carries the name, so the avatar gets none of its own for screen readers.
    avatar->setAccessibleName(QString());
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *name = new TextLabel(displayName, this);
    name->setTextFont(15, 700);
    name->setTextColor(colors::ink);
    name->setMaxLines(1);
    texts->addWidget(name);
    if (!subtitle.isEmpty()) {
        auto *second = new TextLabel(subtitle, this);
        second->setTextFont(13, 400);
        second->setTextColor(colors::muted);
        second->setMaxLines(1);
        texts->addWidget(second);
    }
    if (warning && !warning->isEmpty())
        texts->addWidget(new CustomerWarningLine(*warning, this));
    row->addLayout(texts, 1);
    // Without a number no button is made and callButton() returns null.
    if (!phone.isEmpty()) {
        auto *call = new QToolButton(this);
        call->setObjectName(QStringLiteral("customer-call-button"));
        call->setFixedSize(48, 48);
        call->setIcon(kitIcon(Icon(DocumentContextIcon::phone), colors::darkTone));
        call->setToolTip(plainToolTip(displayName + QStringLiteral(" anrufen")));
        call->setAccessibleName(displayName + QStringLiteral(" anrufen"));
        call->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 24px; background-color: %1; }")
                .arg(colors::lightTint.name()));
        const QString number = phone;
        // The button takes its own mouse events, so a tap on it does not also run m_onTap.
        connect(call, &QToolButton::clicked, this, [this, number] { callPhoneNumber(this, number); });
        row->addWidget(call, 0, Qt::AlignVCenter);
        m_call = call;
    }
}

void CustomerListCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must still be inside the card, so sliding off cancels the tap. m_onTap runs
    // before the base class gets the event, hence it must not delete the card on the spot.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

void CustomerListCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(path, colors::white);
    painter.setPen(QPen(colors::line, 1));
    painter.drawPath(path);
}

} // namespace torvana
