#pragma once

#include "kit/card.h"

#include <QList>

class QBoxLayout;
class QLabel;

namespace torvana {

class TextLabel;

// A saved line on a detail page: its position in a square badge, title and subtitle,
// the amount at the right, a summary under them and optional small actions. The desktop
// layout uses larger sizes.
class DocumentLineTile : public Card
{
    Q_OBJECT

public:
    struct Content
    {
        int position = 0;
        QString title;
        QString subtitle;
        QString amount;
        QString summary;
        QList<QWidget *> actions;
    };

    explicit DocumentLineTile(const Content &content, QWidget *parent = nullptr);

    QLabel *badgeLabel() const { return m_badge; }
    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }
    TextLabel *amountLabel() const { return m_amount; }
    TextLabel *summaryLabel() const { return m_summary; }
    QWidget *actionsRow() const { return m_actions; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySizes();

    QLabel *m_badge;
    TextLabel *m_title;
    TextLabel *m_subtitle;
    TextLabel *m_amount;
    TextLabel *m_summary;
    QWidget *m_actions = nullptr;
    QBoxLayout *m_summaryRow;
    bool m_desktop = false;
    bool m_sized = false;
};

} // namespace torvana
