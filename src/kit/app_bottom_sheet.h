#pragma once

#include "platform/result_slot.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QVariantAnimation;
class QVBoxLayout;

namespace torvana {

class AppBottomSheet;

// Makes the content of a sheet; the sheet is the content's context, through which the
// content closes it with a value.
using AppSheetBuilder = std::function<QWidget *(AppBottomSheet *sheet)>;

// The modal sheet that rises from the bottom of the window: white, its top corners
// rounded, at most 720 wide and 92 % of the window's height. A click on the dimmed
// background, Escape or dragging it down dismisses it without a value.
class AppBottomSheet : public QWidget
{
    Q_OBJECT

public:
    // The sheet that holds the widget, if any.
    static AppBottomSheet *of(const QWidget *widget);

    QWidget *content() const { return m_content; }

    // Closes the sheet with the value as its result.
    void close(const QVariant &value);
    // Closes the sheet without a value, unless it refuses to be dismissed; answers
    // whether it closed.
    bool dismiss();

    // A sheet that is not dismissible stays open on a background click, Escape, a drag or
    // its close button; only close() ends it then.
    void setDismissible(bool dismissible);
    bool isDismissible() const { return m_dismissible; }

    bool isClosed() const { return m_closed; }
    const ResultSlot &result() const { return m_result; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend QCoro::Task<QVariant> showAppBottomSheetValue(QWidget *context, AppSheetBuilder builder);

    AppBottomSheet();
    void setContent(QWidget *content);
    void followKeyboard(bool animate);
    void syncLayer();

    QPointer<QWidget> m_content;
    QVBoxLayout *m_column;
    ResultSlot m_result;
    bool m_dismissible = true;
    bool m_closed = false;
    int m_keyboardInset = 0;
    QVariantAnimation *m_keyboardAnimation = nullptr;
    // Dragging the sheet down: where the press started and where the sheet sat then.
    std::optional<QPoint> m_dragStart;
    QPoint m_restPosition;
};

// Opens a modal bottom sheet over the context's window with the builder's content and
// completes with the value it was closed with, or an invalid value when it was dismissed.
QCoro::Task<QVariant> showAppBottomSheetValue(QWidget *context, AppSheetBuilder builder);

// The same, typed: nothing when the sheet was dismissed or closed without a T.
template <typename T>
QCoro::Task<std::optional<T>> showAppBottomSheet(QWidget *context, AppSheetBuilder builder)
{
    const QVariant value = co_await showAppBottomSheetValue(context, std::move(builder));
    if (!value.isValid() || !value.canConvert<T>())
        co_return std::nullopt;
    co_return value.value<T>();
}

} // namespace torvana
