#pragma once

#include "kit/area_registry.h"
#include "kit/icons.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppMenuGroup;
class AppMenuRow;
class TextLabel;
class ViewportTracker;

// The shell's "Mehr" destination: the selected company, the menu groups with the rows
// the areas registered (the pages without a tab of their own), the legal links,
// sign-out and the version. It keeps no state: it is rebuilt from the controller
// whenever that changes.
class MorePage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 1180;
    // From this list width on, the groups stand in two columns.
    static constexpr int kTwoColumnWidth = 840;
    // Below this window width (divided by the text scale) the company card drops its action word.
    static constexpr int kActionWordWidth = 300;

    static inline const QString kVersionLine = QStringLiteral("Torvana · Version 2.0.5");
    static inline const QString kTermsUrl = QStringLiteral("https://torvana.at/agb");
    static inline const QString kImprintUrl = QStringLiteral("https://torvana.at/impressum");
    static inline const QString kPrivacyUrl = QStringLiteral("https://torvana.at/datenschutz");

    // The page with the rows of every area of the client.
    explicit MorePage(AppController &controller, QWidget *parent = nullptr);
    MorePage(AppController &controller, const AreaRegistry &areas, QWidget *parent = nullptr);

    AppController &controller() const { return m_controller; }
    QScrollArea *scrollArea() const { return m_scroll; }
    bool showsTwoColumns() const { return m_twoColumns; }
    // Where the live-chat unread badge sits.
    QWidget *liveChatBadgeSlot() const { return m_liveChatBadgeSlot; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What the page shows of the controller; a change of anything else leaves it alone.
    QStringList shownState() const;
    void build();
    QWidget *companyCard();
    QList<AppMenuRow *> rowsOf(MoreGroup group);
    QWidget *legalLinks();
    // A row that pushes the page the builder makes.
    AppMenuRow *menuRow(const MoreRow &row);
    QWidget *signOutButton();
    QMargins morePagePadding() const;

    void arrangeGroups();
    void updateActionWord();
    void open(const std::function<QWidget *()> &buildPage);

    AppController &m_controller;
    const AreaRegistry &m_areas;
    QScrollArea *m_scroll;
    ViewportTracker *m_viewport;
    QPointer<QWidget> m_content;
    QVBoxLayout *m_column = nullptr;
    QHBoxLayout *m_groups = nullptr;
    QPointer<QWidget> m_leftColumn;
    QPointer<QWidget> m_rightColumn;
    bool m_arranged = false;
    QList<QPointer<AppMenuGroup>> m_leftGroups;
    QList<QPointer<AppMenuGroup>> m_rightGroups;
    QPointer<TextLabel> m_actionWord;
    QPointer<QWidget> m_liveChatBadgeSlot;
    bool m_twoColumns = false;
    QStringList m_shownState;
    bool m_rebuildQueued = false;
};

// The More page as the shell's destination, reached from the account button too.
void registerMoreDestination(AreaRegistry &registry);
QWidget *createMorePage(AppController &controller);

} // namespace torvana
