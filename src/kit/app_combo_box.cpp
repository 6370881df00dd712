#include "kit/app_combo_box.h"

#include "kit/icons.h"
#include "kit/theme_tokens.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include <algorithm>

namespace torvana {

AppComboBox::AppComboBox(QWidget *parent) : QComboBox(parent)
{
    // Not Qt::WheelFocus: a wheel passing over the box must not make it the target.
    setFocusPolicy(Qt::StrongFocus);
    m_style = style();
}

void AppComboBox::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        // Ignored, the event goes on to the scrolling parent.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void AppComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    // The style sheet clears the style's own arrow, which it would draw in another look.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect area = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const QRect drop = area.isValid() ? area : QRect(width() - 36, 0, 36, height());
    const int side = 18;
    const QRectF glyph(drop.center().x() - side / 2.0 + 0.5, drop.center().y() - side / 2.0 + 0.5, side,
                       side);
    QPainter painter(this);
    paintIcon(painter, Icon(IconKind::chevronDown), glyph, isEnabled() ? colors::muted : colors::hint);
}

void AppComboBox::changeEvent(QEvent *event)
{
    // Under the application's style sheet every move of the box, or of a widget above it, into
    // another parent arrives as a style change, and QComboBox answers each by making its popup (a
    // window with a list view, polished through the style sheet) to give it the style's item
    // delegate: a list page's four drop-downs cost more than its rows. When the style is the one
    // the box already has and no popup exists yet, there is nothing to restyle: the popup is made
    // with the style's delegate when it is first needed.
    if (event->type() == QEvent::StyleChange) {
        const bool sameStyle = style() == m_style.data();
        m_style = style();
        if (sameStyle && !findChild<QAbstractItemView *>()) {
            QWidget::changeEvent(event);
            return;
        }
    }
    QComboBox::changeEvent(event);
}

void setComboOptions(QComboBox *box, const QList<ComboOption> &options, const QString &current)
{
    const QSignalBlocker block(box);
    bool same = box->count() == options.size();
    for (int i = 0; same && i < options.size(); ++i)
        same = box->itemText(i) == options.at(i).first && box->itemData(i).toString() == options.at(i).second;
    if (!same) {
        box->clear();
        for (const ComboOption &option : options)
            box->addItem(option.first, option.second);
    }
    box->setCurrentIndex(std::max(0, box->findData(current)));
}

} // namespace torvana
