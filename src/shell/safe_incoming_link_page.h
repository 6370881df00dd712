#pragma once

#include "shell/link_page_scaffold.h"

class QPushButton;

namespace torvana {

class InfoBox;
class SectionCard;

// Where a link that cannot be followed lands: the top bar "Torvana" and, centred, a
// card with the page's title, a note with its text and a button back to the start.
// It never retries the link.
class SafeIncomingLinkPage : public LinkPageScaffold
{
    Q_OBJECT

public:
    static constexpr int kMaxContentWidth = kMaximumContentWidth;
    static inline const QString kHeading = QStringLiteral("Sicherer Zustand");

    SafeIncomingLinkPage(const QString &title, const QString &text, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString text() const { return m_text; }
    SectionCard *card() const { return m_card; }
    InfoBox *infoBox() const { return m_info; }
    QPushButton *homeButton() const { return m_home; }

private:
    QString m_title;
    QString m_text;
    SectionCard *m_card;
    InfoBox *m_info;
    QPushButton *m_home;
};

} // namespace torvana
