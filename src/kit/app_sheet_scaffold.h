#pragma once

#include "kit/app_bottom_sheet.h"

#include <QMargins>
#include <QWidget>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace torvana {

class TextLabel;

// The layout of a sheet: a header with title, subtitle and close button, the body in a
// vertically scrolling area, and an optional footer. The sheet is as tall as all of it;
// when the window allows less, header and footer keep their size and the body scrolls.
class AppSheetScaffold : public QWidget
{
    Q_OBJECT

public:
    AppSheetScaffold(const QString &title, const QString &subtitle, QWidget *body, QWidget *footer = nullptr,
                     QMargins bodyInset = QMargins(16, 4, 16, 16), QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    // Absent when the subtitle is empty.
    TextLabel *subtitleLabel() const { return m_subtitle; }
    QToolButton *closeButton() const { return m_close; }
    QScrollArea *bodyArea() const { return m_scroll; }
    QWidget *body() const { return m_body; }
    QWidget *footer() const { return m_footer; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TextLabel *m_title;
    TextLabel *m_subtitle = nullptr;
    QToolButton *m_close;
    QWidget *m_header;
    QScrollArea *m_scroll;
    QWidget *m_bodyFrame;
    QWidget *m_body;
    QWidget *m_footerFrame = nullptr;
    QWidget *m_footer;
    QMargins m_bodyInset;
};

// Opens a bottom sheet whose builder's content sits in an AppSheetScaffold with the title
// and subtitle, body inset 16, 4, 16, 16 and no footer; completes like
// showAppBottomSheetValue.
QCoro::Task<QVariant> showAppSheetValue(QWidget *context, AppSheetBuilder builder, QString title,
                                        QString subtitle = QString());

template <typename T>
QCoro::Task<std::optional<T>> showAppSheet(QWidget *context, AppSheetBuilder builder, QString title,
                                           QString subtitle = QString())
{
    const QVariant value =
        co_await showAppSheetValue(context, std::move(builder), std::move(title), std::move(subtitle));
    if (!value.isValid() || !value.canConvert<T>())
        co_return std::nullopt;
    co_return value.value<T>();
}

} // namespace torvana
