/*
 * Builds and paints one clickable customer row. The constructor lays out avatar, texts and check
 * mark as child widgets, while `paintEvent` draws the ground, the top line and the focus frame
 * beneath them. The selection is fixed at construction; a click is reported through the button's
 * own signal and leaves the mark unchanged.
 */
#include "customers/customer_picker_row.h"

#include "core/json_readers.h"
#include "customers/customer_picker_rules.h"
#include "documents/document_recipient_names.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/initials_avatar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

CustomerPickerRow::CustomerPickerRow(const QJsonObject &customer, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_customer(customer), m_selected(selected)
{
    const qint64 id = asInt(customer.value(QStringLiteral("id")));
    setObjectName(QStringLiteral("customer-picker-row-") + QString::number(id));
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    // Set before the handler below is connected, so the starting state triggers no correction.
    setChecked(selected);
    // A click chooses; the check state only tells assistive technology about the mark.
    connect(this, &QAbstractButton::toggled, this, [this] {
        // A click flips the check state, and this flips it back. That emits `toggled` once more,
        // but the states then agree and the exchange ends.
        if (isChecked() != m_selected)
            setChecked(m_selected);
    });
    const QString name = documentCustomerName(customer);
    setAccessibleName(name);
    setMinimumHeight(60);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    auto *avatar = new InitialsAvatar(name, 40);
    // The row already carries the name; a named avatar would repeat it.
    avatar->setAccessibleName(QString());
    row->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new TextLabel(name);
    title->setObjectName(QStringLiteral("customer-picker-row-name"));
    title->setTextFont(15, 700);
    title->setTextColor(colors::ink);
    title->setMaxLines(1);
    texts->addWidget(title);
    const QString subtitle = customerPickerSubtitle(customer);
    if (!subtitle.isEmpty()) {
        auto *line = new TextLabel(subtitle);
        line->setObjectName(QStringLiteral("customer-picker-row-subtitle"));
        line->setTextFont(13, 500);
        line->setTextColor(colors::muted);
        line->setMaxLines(1);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    if (selected) {
        auto *check = new IconView(Icon(IconKind::checkCircleFilled, IconForm::filled), 22, colors::primary);
        check->setObjectName(QStringLiteral("customer-picker-selected"));
        check->setAccessibleName(QStringLiteral("Ausgewählt"));
        row->addWidget(check);
    }
    // Lets clicks on texts and icons reach the row itself. It has to run after all children have
    // been added, since later ones would not be covered.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize CustomerPickerRow::sizeHint() const
{
    // The layout decides the size, with the same floor of 60 as the minimum height.
    return layout()->sizeHint().expandedTo(QSize(0, 60));
}

QSize CustomerPickerRow::minimumSizeHint() const
{
    return layout()->minimumSize().expandedTo(QSize(0, 60));
}

void CustomerPickerRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor ground = m_selected ? colors::tile : colors::white;
    if (underMouse() || isDown())
        ground = blend(ground, colors::primary, 0.05);
    painter.fillRect(rect(), ground);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
    if (hasFocus()) {
        painter.setPen(QPen(colors::primary, 2));
        // The 2 pixel pen is centred on its path, so the inset of 1 keeps the whole frame inside
        // the row.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

} // namespace torvana
