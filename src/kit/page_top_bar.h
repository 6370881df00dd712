#pragma once

#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QToolButton;

namespace torvana {

class AppBarTitle;
class Icon;
enum class IconKind;

// A round icon control of a top bar: 40 by 40 pixels, the label as tooltip and accessible
// name, found by `key`.
QToolButton *createTopBarIconButton(const Icon &icon, const QString &label, const QString &key,
                                    QWidget *parent);

// The white bar at the top of a page pushed on its own: an optional leading control (back
// or close), the title over an optional subtitle, and trailing actions.
class PageTopBar : public QWidget
{
    Q_OBJECT

public:
    explicit PageTopBar(const QString &title, const QString &subtitle = QString(), QWidget *parent = nullptr);
    // With a title built elsewhere (a start-like page's, whose text grows less).
    explicit PageTopBar(AppBarTitle *title, QWidget *parent = nullptr);

    // A back arrow ("Zurück") that leaves `page` the way a person would: its close guard
    // is asked first.
    QAbstractButton *addBackButton(QWidget *page);
    // A close cross ("Schließen") that leaves `page` like the back arrow.
    QAbstractButton *addCloseButton(QWidget *page);
    // "Aktualisieren": reloads `page` through the `PageRefresh` it holds, the load F5 runs.
    QAbstractButton *addRefreshButton(QWidget *page, const QString &key);
    void setLeading(QWidget *leading);
    void addAction(QWidget *action);

    AppBarTitle *titleWidget() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QAbstractButton *addLeaveButton(QWidget *page, IconKind icon, const QString &label);

    QHBoxLayout *m_row;
    AppBarTitle *m_title;
    QWidget *m_leading = nullptr;
};

// A list page inside the home shell shows its content as it is (the shell has the header);
// pushed on its own it gets a top bar with a back arrow and the title above the content.
QWidget *listPageFrame(QWidget *content, bool embedded, const QString &title);

} // namespace torvana
