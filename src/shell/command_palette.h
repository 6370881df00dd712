#pragma once

#include "core/status_tone.h"
#include "kit/area_registry.h"
#include "kit/icons.h"
#include "shell/shell_destination.h"

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace torvana {

class AppController;

// An entry's icon from the icon catalogue, if it has one.
using CommandPaletteIcon = std::optional<Icon>;
using CommandPalettePageBuilder = std::function<QWidget *()>;

// What the palette hands back: a shell destination to select, or a page to push.
struct CommandPaletteSelection
{
    std::optional<Destination> destination;
    CommandPalettePageBuilder builder;
};

// One entry of the fixed action catalogue. Exactly one of destination and builder is set.
struct CommandPaletteAction
{
    QString title;
    CommandPaletteIcon icon;
    QString group;
    QString keywords; // lower-case words searched with the title
    std::optional<QString> disabledReason;
    std::optional<Destination> destination;
    CommandPalettePageBuilder builder;
};

// One row of the palette's list.
struct CommandPaletteEntry
{
    QString key;
    QString group;
    QString title;
    CommandPaletteIcon icon;
    CommandPaletteSelection selection;
    QString detail;
    QString amount;
    std::optional<QString> disabledReason;
    std::optional<QString> statusLabel;
    std::optional<StatusTone> statusTone;
    bool isDocument = false;
};

struct CommandPaletteHighlightSpan
{
    QString text;
    bool marked = false;

    bool operator==(const CommandPaletteHighlightSpan &) const = default;
};

// The registered actions: the create actions, "Gehe zu" for each shown destination,
// then the other pages the areas offer.
QList<CommandPaletteAction> buildCommandPaletteActions(AppController &controller,
                                                       const QList<ShellDestination> &destinations,
                                                       const AreaRegistry &areas);
QList<CommandPaletteAction> filterCommandPaletteActions(const QList<CommandPaletteAction> &actions,
                                                        const QString &query);
// Lower-cased, accents folded to their base letters, combining marks removed.
QString normalizeCommandSearchText(const QString &text);
QList<CommandPaletteHighlightSpan> commandPaletteHighlightSpans(const QString &text, const QString &query);

// The quick search: one field filters the action catalogue and, from two characters on,
// asks the areas' search providers for the selected company's records. It never
// navigates itself; it reports the choice through `finished`.
class CommandPalettePage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 300;

    CommandPalettePage(AppController &controller, QList<CommandPaletteAction> actions,
                       QList<PaletteSearchContribution> providers, bool fullScreen,
                       QWidget *parent = nullptr);
    ~CommandPalettePage() override;

    bool isFullScreen() const { return m_fullScreen; }
    QList<CommandPaletteEntry> entries() const;
    int activeIndex() const { return m_activeIndex; }
    bool searching() const { return m_searching; }
    QLineEdit *field() const { return m_field; }

    // Called once: with the choice, or with nothing when closed without one.
    std::function<void(std::optional<CommandPaletteSelection>)> onFinished;

    // Closes without a choice.
    void dismiss() { close(std::nullopt); }
    // The height the palette wants for its whole content at the width.
    int preferredHeight(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Keys that a row or button inside left unhandled: closing works from anywhere.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleQueryChanged(const QString &text);
    void debounceExpired();
    QCoro::Task<void> search(QString query);
    bool canSearch() const;
    bool searchPending() const;
    bool noHits(const QList<CommandPaletteEntry> &list) const;
    void redraw();
    QWidget *buildRow(const CommandPaletteEntry &entry, int index, const QString &query);
    // Marks the active row without building the rows anew, so focus and hover stay put.
    void applyActive();
    void setActiveFromPointer(int index);
    void open(int index);
    void close(std::optional<CommandPaletteSelection> selection);
    bool handleKey(QKeyEvent *event);
    static bool isCloseKey(const QKeyEvent *event);
    void revealActive();
    std::optional<qint64> companyId() const;

    AppController &m_controller;
    QList<CommandPaletteAction> m_actions;
    QList<PaletteSearchContribution> m_providers;
    bool m_fullScreen;

    QString m_query;
    QString m_debouncedQuery;
    int m_activeIndex = 0;
    int m_searchGeneration = 0;
    bool m_searching = false;
    bool m_keyboardNavigation = false;
    bool m_closed = false;
    // The hits of each provider, in the providers' order.
    std::optional<QList<QList<QJsonObject>>> m_results;
    QString m_resultsQuery;

    QWidget *m_header;
    QWidget *m_footer = nullptr;
    QWidget *m_clear = nullptr;
    QLineEdit *m_field;
    QProgressBar *m_progress;
    QScrollArea *m_scroll;
    QWidget *m_listHost;
    QVBoxLayout *m_list;
    QTimer *m_debounce;
    QHash<QString, QPointer<QWidget>> m_rows;
    // One per shown entry, in order: marks that entry's row as the active one or not.
    QList<std::function<void(bool)>> m_rowMarkers;
    QList<CommandPaletteEntry> m_shown;
};

// Shows the palette over the context's window (a card near the top on desktop widths,
// the whole window otherwise) and completes with the choice, or with nothing.
QCoro::Task<std::optional<CommandPaletteSelection>> showCommandPalette(QWidget *context,
                                                                       QList<CommandPaletteAction> actions,
                                                                       AppController &controller,
                                                                       const AreaRegistry &areas);

} // namespace torvana
