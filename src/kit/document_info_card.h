#pragma once

#include "kit/card.h"
#include "kit/document_info_card_link.h"
#include "kit/document_info_row.h"

#include <QList>
#include <QString>

namespace torvana {

class TextLabel;

// A card of a document's detail page: a title with an optional control at the other
// end (wrapped below the title when the line has no room), the rows, padded 16 on the
// left, top and right, and an optional link closing the card under a divider.
class DocumentInfoCard : public Card
{
    Q_OBJECT

public:
    // The card takes over the trailing control, the rows and the link.
    DocumentInfoCard(const QString &title, QWidget *trailing, const QList<QWidget *> &rows, int titleSpacing,
                     int bottomPadding, DocumentInfoCardLink *link = nullptr, QWidget *parent = nullptr);

    QString title() const;
    TextLabel *titleWidget() const { return m_title; }
    QWidget *trailing() const { return m_trailing; }
    DocumentInfoCardLink *link() const { return m_link; }
    int bottomPadding() const { return m_bottomPadding; }
    // Whether the trailing control stands on the title's line at the card's width.
    bool trailingBesideTitle() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TextLabel *m_title;
    QWidget *m_trailing;
    QWidget *m_header;
    DocumentInfoCardLink *m_link;
    int m_bottomPadding;
};

} // namespace torvana
