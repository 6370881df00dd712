#pragma once

#include "kit/card.h"

#include <QList>
#include <QString>

class QBoxLayout;
class QVBoxLayout;

namespace torvana {

class TextLabel;

// One labelled value line of a document info card: the muted label beside the value on a
// wide card, above it on a narrow one, with a thin line above the row.
class DocumentInfoRow : public QWidget
{
    Q_OBJECT

public:
    DocumentInfoRow(const QString &label, const QString &value, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    TextLabel *labelWidget() const { return m_label; }
    TextLabel *valueWidget() const { return m_value; }
    // Whether the label stands above the value.
    bool isStacked() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateDirection(int width);

    TextLabel *m_label;
    TextLabel *m_value;
    QBoxLayout *m_line;
    bool m_directionSet = false;
};

// A card of a document's detail page: a title with an optional control beside it (moved
// below the title when the line has no room), then the content, padded 16 on the left,
// top and right.
class DocumentInfoCard : public Card
{
    Q_OBJECT

public:
    // The card takes over the trailing control and the content.
    DocumentInfoCard(const QString &title, QWidget *trailing, const QList<QWidget *> &content,
                     int titleSpacing, int bottomPadding, QWidget *parent = nullptr);

    QString title() const;
    TextLabel *titleWidget() const { return m_title; }
    QWidget *trailing() const { return m_trailing; }
    int bottomPadding() const { return m_bottomPadding; }

private:
    TextLabel *m_title;
    QWidget *m_trailing;
    int m_bottomPadding;
};

} // namespace torvana
