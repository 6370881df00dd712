/*
 * Builds and paints a checkable row with two labels on the left and a hand-drawn switch on the
 * right. The checked state of QAbstractButton is the only state: clicks toggle it, and paintEvent
 * reads it for colour and knob position. The size methods ask the layout, so that long texts can
 * make the row higher.
 */
#include "dunning/dunning_switch.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

DunningInterestSwitch::DunningInterestSwitch(const QString &title, const QString &subtitle, bool on,
                                             QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    auto *row = new QHBoxLayout(this);
    // The right margin keeps the labels off the switch: the track starts 50 pixels before the
    // edge, which leaves a gap of 12.
    row->setContentsMargins(0, 4, 62, 4);
    row->setSpacing(0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new TextLabel(title, this);
    titleLabel->setTextFont(15, 600);
    titleLabel->setTextColor(colors::ink);
    // The labels cover part of the button, so they let the mouse through; otherwise a click on the
    // text would not reach it.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *subtitleLabel = new TextLabel(subtitle, this);
    subtitleLabel->setTextFont(13, 400);
    subtitleLabel->setTextColor(colors::muted);
    subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    setMinimumHeight(48);
}

QSize DunningInterestSwitch::sizeHint() const
{
    return layout()->sizeHint().expandedTo(QSize(200, 48));
}

QSize DunningInterestSwitch::minimumSizeHint() const
{
    return layout()->minimumSize().expandedTo(QSize(120, 48));
}

int DunningInterestSwitch::heightForWidth(int width) const
{
    // The floor also covers a layout that has no height for width and answers -1.
    return std::max(48, layout()->heightForWidth(width));
}

void DunningInterestSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(width() - 50, height() / 2.0 - 13, 46, 26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? colors::primary : colors::fieldBorder);
    painter.drawRoundedRect(track, 13, 13);
    // The knob is 20 wide with a gap of 3: in the track of 46 it spans 3 to 23 when off and 23 to
    // 43 when on.
    const double x = isChecked() ? track.right() - 23 : track.left() + 3;
    painter.setBrush(colors::white);
    painter.drawEllipse(QRectF(x, track.top() + 3, 20, 20));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors::primary, 2));
        painter.drawRoundedRect(track.adjusted(-3, -3, 3, 3), 16, 16);
    }
}

} // namespace torvana
