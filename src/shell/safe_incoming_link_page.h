#pragma once

#include <QWidget>

class QPushButton;

namespace torvana {

class InfoBox;
class LinkPageTopBar;
class PageScrollArea;
class SectionCard;

// Where a link that cannot be followed lands: the top bar "Torvana" and, centred, a
// card with the page's title, a note with its text and a button back to the start.
// It never retries the link.
class SafeIncomingLinkPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxContentWidth = 560;
    static inline const QString kHeading = QStringLiteral("Sicherer Zustand");
    static inline const QString kHomeLabel = QStringLiteral("Zur Torvana-Startseite");

    SafeIncomingLinkPage(const QString &title, const QString &text, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString text() const { return m_text; }
    LinkPageTopBar *topBar() const { return m_topBar; }
    SectionCard *card() const { return m_card; }
    InfoBox *infoBox() const { return m_info; }
    QPushButton *homeButton() const { return m_home; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_text;
    LinkPageTopBar *m_topBar;
    PageScrollArea *m_scroll;
    SectionCard *m_card;
    InfoBox *m_info;
    QPushButton *m_home;
};

} // namespace torvana
