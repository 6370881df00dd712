#pragma once

#include "kit/viewport.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class Card;
class PageScrollArea;

// The margins of the series pages: 16 at the sides and top and 24 at the bottom on handsets,
// else those of every page.
QMargins recurringPagePadding(AppViewportClass viewport);

// The list card of one series: name (with the template's amount), customer and count,
// rhythm and mode with the status, and the next run. A tap opens the series.
Card *createRecurringSeriesCard(const QJsonObject &series, std::function<void()> onTap,
                                QWidget *parent = nullptr);

// Every recurring series of the selected company, with the way to start a new one.
class RecurringInvoiceListPage : public QWidget
{
    Q_OBJECT

public:
    explicit RecurringInvoiceListPage(AppController &controller, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    std::optional<QList<QJsonObject>> series() const { return m_series; }

    QCoro::Task<void> load();

private:
    QCoro::Task<void> create();
    QCoro::Task<void> open(qint64 seriesId);
    void rebuild();
    QWidget *body();

    AppController &m_controller;
    std::optional<QList<QJsonObject>> m_series;
    bool m_loading = false;
    std::optional<QString> m_error;
    int m_loadSerial = 0;
    QVBoxLayout *m_column;
};

} // namespace torvana
