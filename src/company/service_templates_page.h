/*
 * Declares a page whose actions are coroutines around one list held in memory: load() fills
 * m_templates, refresh() and rebuildList() turn it into widgets, and edit() and remove() lead back
 * to load().
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractButton;
class QAction;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppMenuRow;
class BusyIndicator;
class ToolsBottomActionBar;
class PageScrollArea;
class ToolsStatusNote;

// The selected company's service templates: searched, opened in the template editor,
// deleted after a confirmation; a row leads to the company's own units.
class ServiceTemplatesPage : public QWidget
{
    Q_OBJECT

public:
    explicit ServiceTemplatesPage(AppController &controller, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isDeleting() const { return m_deleting; }
    QList<QJsonObject> templates() const { return m_templates; }
    QList<QJsonObject> visibleTemplates() const;
    std::optional<qint64> customUnitCount() const { return m_customUnitCount; }

    QCoro::Task<void> load();

private:
    QCoro::Task<void> loadCustomUnitCount();
    QCoro::Task<void> edit(std::optional<QJsonObject> serviceTemplate);
    QCoro::Task<void> openActions(QJsonObject serviceTemplate);
    QCoro::Task<void> remove(QJsonObject serviceTemplate);
    QCoro::Task<void> openCustomUnits();
    void refresh();
    void rebuildList();
    void showFailure(const std::exception_ptr &failure);

    AppController &m_controller;
    QList<QJsonObject> m_templates;
    // Starts true, so the constructor's first refresh() shows the spinner rather than an empty
    // list.
    bool m_loading = true;
    // Set from a confirmed delete until its reload has ended; card taps and sheet actions do
    // nothing meanwhile.
    bool m_deleting = false;
    // Has no value until a first count arrives; a failed request leaves the last one.
    std::optional<qint64> m_customUnitCount;
    // Number of the newest load that sent a request; an older one compares its own and drops its
    // answer.
    int m_loadSequence = 0;

    BusyIndicator *m_spinner;
    QAbstractButton *m_reload = nullptr;
    PageScrollArea *m_scroll;
    QWidget *m_frame;
    ToolsStatusNote *m_noCompany;
    QLineEdit *m_search;
    QWidget *m_listHost;
    QVBoxLayout *m_list;
    QWidget *m_unitsGroup;
    AppMenuRow *m_unitsRow;
    ToolsBottomActionBar *m_bottomBar;
    QPushButton *m_create;
};

} // namespace torvana
