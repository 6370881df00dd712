#pragma once

#include "core/app_draft_store.h"

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace torvana {

class AppBottomSheet;
class AppController;
class AreaRegistry;

// What the create sheet closes with: how to make the page to open.
struct CreateSheetChoice
{
    std::function<QWidget *()> buildPage;
};

// Why nothing can be created right now, or nothing when creating is possible.
std::optional<QString> quickCreateDisabledReason(const AppController &controller);

// Shows the create sheet with the areas' entries over the context and then opens what
// was chosen; completes once that page has closed (or at once when nothing was chosen).
QCoro::Task<void> showCreateSheet(QWidget *context, AppController &controller, const AreaRegistry &areas);

// The body of the create sheet: a tile per registered create entry (a new invoice,
// offer or customer), the unsaved drafts of those entries to continue, and "Abbrechen".
class CreateSheetContent : public QWidget
{
    Q_OBJECT

public:
    // One unsaved draft that can be continued.
    struct DraftEntry
    {
        AppDraftKind kind;
        QString label;
        QString dateText;
    };

    CreateSheetContent(AppController &controller, const AreaRegistry &areas, AppBottomSheet *sheet,
                       QWidget *parent = nullptr);

    QList<DraftEntry> drafts() const { return m_drafts; }

    // The entry a stored draft text gives, or nothing when it is unreadable or has no content.
    static std::optional<DraftEntry> readDraft(AppDraftKind kind, const QString &text);

signals:
    // The drafts were looked up (whether or not any was found).
    void draftsLoaded();

private:
    QCoro::Task<void> loadDrafts();
    void showDrafts();
    void open(std::function<QWidget *()> buildPage);
    void close(std::function<QWidget *()> buildPage);

    AppController &m_controller;
    const AreaRegistry &m_areas;
    QPointer<AppBottomSheet> m_sheet;
    QList<DraftEntry> m_drafts;
    QVBoxLayout *m_column;
    QVBoxLayout *m_draftColumn;
};

} // namespace torvana

Q_DECLARE_METATYPE(torvana::CreateSheetChoice)
