/*
 * Runs a modal sheet from opening to result. showAppBottomSheetValue() builds the content, places
 * the sheet in a ModalLayer and awaits the sheet's result slot, which close() completes. The
 * layer's dismiss requests and downward drags go through dismiss(), which respects the dismissible
 * flag, while close() ignores it. The on-screen keyboard's height is kept as a bottom margin that
 * is part of the sheet's own height, so the content moves up above the keyboard.
 */
#include "kit/app_bottom_sheet.h"

#include "kit/on_screen_keyboard.h"
#include "kit/rounded_path.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "platform/modal_layer.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace torvana {

namespace {

constexpr int kMaximumWidth = 720;
constexpr int kKeyboardMillis = 140;

// The height the content wants at this width: its own height-for-width first, then that of its
// layout, and the plain size hint if neither depends on the width.
int naturalHeight(const QWidget *content, int width)
{
    if (!content)
        return 0;
    if (content->hasHeightForWidth())
        return content->heightForWidth(width);
    if (content->layout() && content->layout()->hasHeightForWidth())
        return content->layout()->totalHeightForWidth(width);
    return content->sizeHint().height();
}

} // namespace

AppBottomSheet::AppBottomSheet()
{
    setObjectName(QStringLiteral("app-bottom-sheet"));
    setAttribute(Qt::WA_StyledBackground, false);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // Whoever awaits the sheet hears "nothing" when it goes away without a value.
    const ResultSlot slot = m_result;
    // The lambda holds its own copy of the slot because destroyed is emitted from the QObject
    // destructor, when the sheet's members are already gone.
    connect(this, &QObject::destroyed, [slot] { slot.complete(); });
    connect(&OnScreenKeyboard::instance(), &OnScreenKeyboard::changed, this,
            [this] { followKeyboard(true); });
    // The keyboard may already be open, and no change signal would follow then.
    m_keyboardInset = OnScreenKeyboard::instance().height();
    m_column->setContentsMargins(0, 0, 0, m_keyboardInset);
}

AppBottomSheet *AppBottomSheet::of(const QWidget *widget)
{
    // The search starts with the widget itself, so passing the sheet returns it.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *sheet = qobject_cast<AppBottomSheet *>(const_cast<QWidget *>(w)))
            return sheet;
    }
    return nullptr;
}

void AppBottomSheet::setContent(QWidget *content)
{
    m_content = content;
    if (content) {
        content->setParent(this);
        m_column->addWidget(content);
    }
}

void AppBottomSheet::close(const QVariant &value)
{
    // Only the first close counts. The flag is set before the slot completes, so a second call
    // made in response does nothing.
    if (m_closed)
        return;
    m_closed = true;
    // Has to come before hide(): hiding leads to deletion, which completes the slot without a
    // value.
    m_result.complete(value);
    // Hiding the content ends its modal layer, which deletes it.
    hide();
}

bool AppBottomSheet::dismiss()
{
    if (m_closed || !m_dismissible)
        return false;
    close(QVariant());
    return true;
}

void AppBottomSheet::setDismissible(bool dismissible)
{
    m_dismissible = dismissible;
    syncLayer();
}

void AppBottomSheet::syncLayer()
{
    // Until the layer is opened the parent is no ModalLayer and nothing happens. A builder may
    // call setDismissible() that early, which is why the opening function syncs once more.
    if (auto *layer = qobject_cast<ModalLayer *>(parentWidget()))
        layer->setDismissible(m_dismissible);
}

int AppBottomSheet::heightForWidth(int width) const
{
    return naturalHeight(m_content, width) + m_keyboardInset;
}

QSize AppBottomSheet::sizeHint() const
{
    // Content that would like 900 gets 720, and the height is then worked out for that reduced
    // width.
    const int width = m_content ? std::min(kMaximumWidth, m_content->sizeHint().width()) : kMaximumWidth;
    return {width, heightForWidth(width)};
}

void AppBottomSheet::followKeyboard(bool animate)
{
    const int target = OnScreenKeyboard::instance().height();
    // A running animation stops where it is, and the new one starts from that inset: if the
    // keyboard closes while the inset is at 200, it runs from 200 to 0 without a jump.
    if (m_keyboardAnimation) {
        m_keyboardAnimation->stop();
        m_keyboardAnimation->deleteLater();
        m_keyboardAnimation = nullptr;
    }
    // updateGeometry() is needed because the inset counts towards heightForWidth(), so the parent
    // has to lay the sheet out again.
    const auto apply = [this](int inset) {
        m_keyboardInset = inset;
        m_column->setContentsMargins(0, 0, 0, inset);
        updateGeometry();
    };
    if (!animate || DisplaySettings::instance().reduceMotion() || !isVisible()) {
        apply(target);
        return;
    }
    m_keyboardAnimation = new QVariantAnimation(this);
    m_keyboardAnimation->setDuration(kKeyboardMillis);
    m_keyboardAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_keyboardAnimation->setStartValue(m_keyboardInset);
    m_keyboardAnimation->setEndValue(target);
    connect(m_keyboardAnimation, &QVariantAnimation::valueChanged, this,
            [apply](const QVariant &value) { apply(value.toInt()); });
    m_keyboardAnimation->start();
}

void AppBottomSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = currentRadii().sheet;
    const QRectF box = QRectF(rect());
    // Only the top corners are rounded; the sheet stands on the window's bottom edge.
    const QPainterPath path = roundedBoxPath(box, radius, 0);
    painter.setPen(Qt::NoPen);
    painter.fillPath(path, colors::white);
}

void AppBottomSheet::mousePressEvent(QMouseEvent *event)
{
    // Presses that no control inside took may start a drag downwards.
    if (event->button() == Qt::LeftButton) {
        m_dragStart = event->globalPosition().toPoint();
        m_restPosition = pos();
    }
    event->accept();
}

void AppBottomSheet::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragStart || !m_dismissible) {
        event->accept();
        return;
    }
    // Measured in global coordinates, since the sheet moves under the pointer and local ones would
    // shift with it. Upward movement counts as 0, so the sheet never rises above its resting
    // place.
    const int dy = std::max(0, event->globalPosition().toPoint().y() - m_dragStart->y());
    move(m_restPosition.x(), m_restPosition.y() + dy);
    event->accept();
}

void AppBottomSheet::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dragStart || event->button() != Qt::LeftButton)
        return;
    // The limit is the smaller of 120 and a third of the height: a sheet 600 high must be dragged
    // more than 120, one 240 high more than 80.
    const int dy = event->globalPosition().toPoint().y() - m_dragStart->y();
    m_dragStart.reset();
    // Far enough down, or a third of its height, and the sheet goes.
    if (m_dismissible && dy > std::min(120, height() / 3) && dismiss())
        return;
    // A drag that was too short, or a refused dismissal, puts the sheet back where it was.
    move(m_restPosition);
}

QCoro::Task<QVariant> showAppBottomSheetValue(QWidget *context, AppSheetBuilder builder)
{
    // Without a context the builder is not called and the result equals a dismissal.
    if (!context)
        co_return QVariant();
    auto *sheet = new AppBottomSheet;
    QWidget *content = builder ? builder(sheet) : nullptr;
    sheet->setContent(content);
    // A copy, because the sheet can be deleted while this coroutine still waits on the slot.
    const ResultSlot result = sheet->result();
    ModalLayer *layer = ModalLayer::open(context, sheet, ModalLayer::Placement::Bottom);
    layer->setMaximumContentWidth(kMaximumWidth);
    sheet->syncLayer();
    // With the sheet as the connection's context, the lambda cannot run after the sheet is
    // destroyed.
    QObject::connect(layer, &ModalLayer::dismissRequested, sheet, [sheet] { sheet->dismiss(); });
    co_return co_await result;
}

} // namespace torvana
