#pragma once

#include "platform/result_slot.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

class QStackedLayout;

namespace torvana {

// The page stack of a top-level window. Only the top page is shown; a pushed page
// hands its result to whoever pushed it when it is popped. Pages are owned by the
// navigator and deleted once they leave the stack. F5 anywhere in the window reloads the
// page in front through its `PageRefresh`, unless a modal dialog is open. A page that comes
// into front (pushed, reset, shown again) takes the keyboard: its first control, else itself.
class Navigator : public QWidget
{
    Q_OBJECT

public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that shows the widget: the nearest one among its ancestors, else
    // the first one in its window (dialogs and overlays sit beside the navigator).
    static Navigator *of(const QWidget *widget);

    // Shows the page on top and completes with its result once it has been popped
    // (an invalid QVariant when it was removed without one). The page is on the stack
    // before this returns, whether or not the task is awaited.
    QCoro::Task<QVariant> push(QWidget *page);

    // Puts the page in place of the top page, which completes with the given result.
    QCoro::Task<QVariant> replaceTop(QWidget *page, QVariant resultForReplaced = {});

    // Puts the replacement in the page's own place, wherever it sits on the stack; the
    // pages above stay, and the replacement is shown only when the page was on top. The
    // page completes with the given result. Answers false, deleting the replacement, when
    // the page is not on the stack.
    bool replacePage(QWidget *page, QWidget *replacement, QVariant resultForReplaced = {});

    // Removes the top page with a result. The first page stays (answers false then), unless
    // it has a way back.
    bool pop(QVariant result = {});
    // The way out a person takes (back key, mouse back button, leaving for another
    // destination): asks the top page's close guard when it has one, else pops it.
    // Answers whether the page has left the stack; a guard may keep it.
    bool requestPop();
    // Removes the given page wherever it sits on the stack, except the first page.
    bool remove(QWidget *page, QVariant result = {});
    // Pops every page above the first one, without results.
    void popToFirst();
    // Makes the page the only one on the stack; the removed pages complete without results.
    // `wayBack` (set before the page shows, which may ask for it) is what a person reaches by
    // leaving that page (its back control, Alt+Left or Escape): built once they leave it, it takes
    // the first place and the page goes.
    // It holds while the first page is replaced in place, and ends with the next `resetTo`.
    void resetTo(QWidget *firstPage, std::function<QWidget *()> wayBack = {});
    void setWayBack(std::function<QWidget *()> buildBelow);
    bool hasWayBack() const { return bool(m_wayBack); }
    // Whether a person can leave the top page: a page below it or the way back.
    bool canGoBack() const { return m_entries.size() > 1 || m_wayBack; }

    // Reloads what the page in front shows (F5); false when it shows no service data or a
    // modal dialog is open.
    bool refreshCurrentPage();

    // Gives the keyboard to the page in front (the page itself) when nothing shown in the window
    // holds it (the focused widget went with a rebuilt part or a closed dialog), so that Escape,
    // Tab and the page's keys work at once. An open dialog keeps the keyboard; so does a page's
    // own focus.
    void keepKeyboardOnPage();

    int depth() const { return int(m_entries.size()); }
    QWidget *currentPage() const;
    QWidget *pageAt(int index) const;

signals:
    void currentPageChanged(QWidget *page);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> page;
        ResultSlot result;
        QPointer<QWidget> focusBeforeCovered;
    };

    ResultSlot addPage(QWidget *page);
    void removeAt(std::size_t index, const QVariant &result);
    void pageDestroyed(QObject *page);
    void showTop(bool restoreFocus);
    bool openWayBack();
    void keepKeyboardOnPageSoon();

    QStackedLayout *m_stack;
    std::vector<Entry> m_entries;
    std::function<QWidget *()> m_wayBack;
    bool m_keyboardCheckQueued = false;
};

} // namespace torvana
