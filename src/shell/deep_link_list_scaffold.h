#pragma once

#include <QWidget>

namespace torvana {

class LinkPageTopBar;
class ShellIconButton;

// Frames a list page that a link opens outside the shell: a top bar with the title
// and, in place of a back button, a home button back to the start.
class DeepLinkListScaffold : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kHomeTooltip = QStringLiteral("Zur Übersicht");

    // Takes the list page over.
    DeepLinkListScaffold(const QString &title, QWidget *page, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QWidget *page() const { return m_page; }
    LinkPageTopBar *topBar() const { return m_topBar; }
    ShellIconButton *homeButton() const { return m_home; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QWidget *m_page;
    ShellIconButton *m_home;
    LinkPageTopBar *m_topBar;
};

} // namespace torvana
