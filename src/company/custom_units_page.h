/*
 * Declares a widget that holds a list of units as JSON objects together with the state of the work
 * on them: a load that runs or failed, a running save, and the ids of a unit being edited or
 * deleted, each empty when there is none. The three coroutines can hand control back to the event
 * loop before they finish, and the getters let a caller read the state meanwhile.
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QAction;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppTextField;
class ButtonBusyState;
class ToolsBottomActionBar;
class ToolsPanel;
class ToolsStatusNote;

// The selected company's own units beside the standard units: listed by name, searched,
// created, renamed and deleted. Every change drops the cached unit names, so the line
// editors offer the new catalogue.
class CustomUnitsPage : public QWidget
{
    Q_OBJECT

public:
    explicit CustomUnitsPage(AppController &controller, QWidget *parent = nullptr);

    QList<QJsonObject> units() const { return m_units; }
    std::optional<qint64> editingId() const { return m_editingId; }
    std::optional<qint64> deletingId() const { return m_deletingId; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool hasLoadError() const { return m_loadError; }
    AppTextField *nameField() const { return m_name; }
    QLineEdit *searchField() const { return m_search; }

    QCoro::Task<void> load();
    QCoro::Task<void> save();

private:
    void startEditing(const QJsonObject &unit);
    void resetForm();
    // The unit is taken by value because the coroutine keeps its own copy while suspended; a
    // reference into m_units could dangle after a reload.
    QCoro::Task<void> remove(QJsonObject unit);
    void refresh();
    void rebuildUnitList();
    void showValidation();
    QWidget *unitRow(const QJsonObject &unit, QWidget *parent);
    QWidget *standardUnitsPanel(QWidget *parent);

    // Held by reference, so the controller must outlive the page.
    AppController &m_controller;
    QList<QJsonObject> m_units;
    std::optional<qint64> m_editingId;
    std::optional<qint64> m_deletingId;
    // Starts true, so a new page reports loading, not an empty catalogue.
    bool m_loading = true;
    bool m_loadError = false;
    bool m_saving = false;
    bool m_showValidation = false;
    int m_loadSequence = 0;

    QWidget *m_frame;
    ToolsStatusNote *m_noCompany;
    ToolsPanel *m_unitsPanel;
    QVBoxLayout *m_titleSlot;
    QWidget *m_title = nullptr;
    QLineEdit *m_search;
    QWidget *m_listHost;
    QVBoxLayout *m_list;
    AppTextField *m_name;
    QWidget *m_standardPanel;
    ToolsBottomActionBar *m_bottomBar;
    QPushButton *m_cancel;
    QPushButton *m_save;
    ButtonBusyState *m_saveBusy;
};

} // namespace torvana
