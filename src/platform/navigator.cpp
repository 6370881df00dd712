#include "platform/navigator.h"

#include "platform/modal_layer.h"
#include "platform/page_close_guard.h"
#include "platform/page_refresh.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>

namespace torvana {

namespace {

// The first widget of the page that takes keyboard focus, so a new page can be used
// from the keyboard at once.
void focusFirstChild(QWidget *page)
{
    if (page->focusPolicy() & Qt::TabFocus) {
        page->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto children = page->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() && child->isVisibleTo(page)) {
            child->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    page->setFocus(Qt::OtherFocusReason);
}

// Alt+Left goes back only while the stack has somewhere to go.
void updateNavigatorBackKey(Navigator *navigator)
{
    if (auto *key = navigator->findChild<QShortcut *>(QStringLiteral("navigator-back-key"),
                                                      Qt::FindDirectChildrenOnly))
        key->setEnabled(navigator->canGoBack());
}

} // namespace

Navigator::Navigator(QWidget *parent) : QWidget(parent), m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Wherever the focus is in the window, the side navigation included.
    auto *refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refreshKey->setObjectName(QStringLiteral("navigator-refresh-key"));
    refreshKey->setContext(Qt::WindowShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { refreshCurrentPage(); });
    // Alt+Left as a shortcut of the window: a focused button would otherwise take the arrow key
    // for moving the focus, and the key would never reach the stack. Only while there is a way
    // back, so that a first page (the sign-in) keeps the key for itself.
    auto *backKey = new QShortcut(QKeySequence(QKeySequence::Back), this);
    backKey->setObjectName(QStringLiteral("navigator-back-key"));
    backKey->setContext(Qt::WindowShortcut);
    backKey->setEnabled(false);
    connect(backKey, &QShortcut::activated, this, [this] {
        // A dialog acts on the page it was opened for; the page stays while it is open.
        if (!ModalLayer::topmostOf(this) && !QApplication::activeModalWidget())
            requestPop();
    });
    // A focused widget that goes (a page rebuilt the part that held it, a dialog closed) leaves
    // the keyboard nowhere; once the page had its turn to place it, the page takes it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now)
            keepKeyboardOnPageSoon();
    });
}

Navigator::~Navigator()
{
    // Every waiter learns that its page is gone; pages go first so that their own
    // coroutines see them deleted when they resume.
    std::vector<Entry> entries = std::move(m_entries);
    m_entries.clear();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->page) {
            disconnect(it->page, nullptr, this, nullptr);
            delete it->page.data();
        }
    }
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        it->result.complete();
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return navigator;
    }
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->isWindow()) {
            if (auto *navigator = w->findChild<Navigator *>())
                return navigator;
        }
    }
    return nullptr;
}

QCoro::Task<QVariant> Navigator::push(QWidget *page)
{
    const ResultSlot slot = addPage(page);
    co_return co_await slot;
}

QCoro::Task<QVariant> Navigator::replaceTop(QWidget *page, QVariant resultForReplaced)
{
    const std::size_t replaced = m_entries.size();
    const ResultSlot slot = addPage(page);
    if (replaced > 0) {
        // The new page takes the old one's place: it does not restore the old focus.
        m_entries.back().focusBeforeCovered = nullptr;
        removeAt(replaced - 1, resultForReplaced);
    }
    co_return co_await slot;
}

bool Navigator::replacePage(QWidget *page, QWidget *replacement, QVariant resultForReplaced)
{
    std::size_t index = 0;
    while (index < m_entries.size() && (!page || m_entries[index].page != page))
        ++index;
    if (index == m_entries.size() || !replacement) {
        delete replacement;
        return false;
    }
    if (index + 1 == m_entries.size()) {
        Q_UNUSED(replaceTop(replacement, resultForReplaced));
        return true;
    }
    // Below the top: the replacement waits hidden in the page's place.
    Entry entry;
    entry.page = replacement;
    connect(replacement, &QObject::destroyed, this, &Navigator::pageDestroyed);
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(index), entry);
    m_stack->insertWidget(int(index), replacement);
    m_stack->setCurrentWidget(currentPage());
    removeAt(index + 1, resultForReplaced);
    return true;
}

ResultSlot Navigator::addPage(QWidget *page)
{
    Entry entry;
    if (!page) {
        entry.result.complete();
        return entry.result;
    }
    if (!m_entries.empty())
        m_entries.back().focusBeforeCovered = window()->focusWidget();
    entry.page = page;
    connect(page, &QObject::destroyed, this, &Navigator::pageDestroyed);
    m_entries.push_back(entry);
    m_stack->addWidget(page);
    showTop(false);
    return entry.result;
}

bool Navigator::pop(QVariant result)
{
    if (m_entries.size() < 2 && !openWayBack())
        return false;
    removeAt(m_entries.size() - 1, result);
    return true;
}

bool Navigator::requestPop()
{
    if (!canGoBack())
        return false;
    const QPointer<QWidget> page = m_entries.back().page;
    if (auto *guard = page ? page->findChild<PageCloseGuard *>() : nullptr) {
        guard->ask();
        return currentPage() != page.data() || !page;
    }
    return pop();
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    // Keys no page took: the back key and Alt+Left leave the top page; Escape leaves a page a
    // link opened on its own, which has no other page below it to close into.
    const bool linkedPage = m_entries.size() == 1 && m_wayBack;
    if ((event->key() == Qt::Key_Back || event->matches(QKeySequence::Back) ||
         (event->key() == Qt::Key_Escape && linkedPage)) &&
        canGoBack()) {
        requestPop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Navigator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first page was put in while the window was hidden.
    keepKeyboardOnPageSoon();
}

void Navigator::keepKeyboardOnPageSoon()
{
    if (m_keyboardCheckQueued)
        return;
    m_keyboardCheckQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_keyboardCheckQueued = false;
        keepKeyboardOnPage();
    });
}

void Navigator::keepKeyboardOnPage()
{
    QWidget *page = currentPage();
    if (!page || !isVisible() || ModalLayer::topmostOf(this) || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return;
    const QWidget *held = window()->focusWidget();
    if (held && held->isVisible())
        return;
    // The page itself: Tab goes on to its first control, and no field is entered (and later
    // left, with its checks) that the user did not choose.
    page->setFocus(Qt::OtherFocusReason);
}

void Navigator::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton && canGoBack()) {
        requestPop();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool Navigator::remove(QWidget *page, QVariant result)
{
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        if (m_entries[i].page == page) {
            removeAt(i, result);
            return true;
        }
    }
    return false;
}

void Navigator::popToFirst()
{
    while (m_entries.size() > 1)
        removeAt(m_entries.size() - 1, {});
}

void Navigator::resetTo(QWidget *firstPage, std::function<QWidget *()> wayBack)
{
    m_wayBack = std::move(wayBack);
    std::vector<Entry> old = std::move(m_entries);
    m_entries.clear();
    Q_UNUSED(addPage(firstPage));
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        if (it->page) {
            disconnect(it->page, nullptr, this, nullptr);
            m_stack->removeWidget(it->page);
            it->page->hide();
            it->page->deleteLater();
        }
        it->result.complete();
    }
}

void Navigator::setWayBack(std::function<QWidget *()> buildBelow)
{
    m_wayBack = std::move(buildBelow);
    updateNavigatorBackKey(this);
}

bool Navigator::openWayBack()
{
    if (m_entries.size() != 1 || !m_wayBack)
        return false;
    const std::function<QWidget *()> build = std::exchange(m_wayBack, nullptr);
    QWidget *below = build();
    if (!below)
        return false;
    Entry entry;
    entry.page = below;
    connect(below, &QObject::destroyed, this, &Navigator::pageDestroyed);
    m_entries.insert(m_entries.begin(), entry);
    m_stack->insertWidget(0, below);
    m_stack->setCurrentWidget(currentPage());
    return true;
}

bool Navigator::refreshCurrentPage()
{
    // A dialog acts on the page it was opened for; the page stays as the dialog knows it.
    if (ModalLayer::topmostOf(this) || QApplication::activeModalWidget())
        return false;
    return PageRefresh::reloadShownIn(currentPage());
}

QWidget *Navigator::currentPage() const
{
    return m_entries.empty() ? nullptr : m_entries.back().page.data();
}

QWidget *Navigator::pageAt(int index) const
{
    if (index < 0 || index >= depth())
        return nullptr;
    return m_entries[std::size_t(index)].page.data();
}

void Navigator::removeAt(std::size_t index, const QVariant &result)
{
    Entry entry = m_entries[index];
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));
    const bool wasTop = index == m_entries.size();
    if (entry.page) {
        disconnect(entry.page, nullptr, this, nullptr);
        m_stack->removeWidget(entry.page);
        entry.page->hide();
        // The page may be removing itself from one of its own handlers.
        entry.page->deleteLater();
    }
    if (wasTop)
        showTop(true);
    updateNavigatorBackKey(this);
    entry.result.complete(result);
}

void Navigator::pageDestroyed(QObject *page)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].page == page || m_entries[i].page.isNull()) {
            Entry entry = m_entries[i];
            m_entries.erase(m_entries.begin() + std::ptrdiff_t(i));
            if (i == m_entries.size())
                showTop(true);
            updateNavigatorBackKey(this);
            entry.result.complete();
            return;
        }
    }
}

void Navigator::showTop(bool restoreFocus)
{
    updateNavigatorBackKey(this);
    QWidget *top = currentPage();
    if (!top)
        return;
    m_stack->setCurrentWidget(top);
    QWidget *focus = restoreFocus ? m_entries.back().focusBeforeCovered.data() : nullptr;
    if (focus && top->isAncestorOf(focus))
        focus->setFocus(Qt::OtherFocusReason);
    else if (isVisible())
        focusFirstChild(top);
    emit currentPageChanged(top);
}

} // namespace torvana
