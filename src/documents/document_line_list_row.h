#pragma once

#include "kit/card.h"

#include <functional>
#include <optional>

class QGridLayout;

namespace torvana {

class IconTile;
class TextLabel;

// A line in the handset editors' list: description, quantity (or the line's problem in
// red), the net amount at the right (under the text when narrow) and a chevron. The
// whole row is one button that opens the line.
class DocumentLineListRow : public Card
{
    Q_OBJECT

public:
    struct Content
    {
        int position = 0;
        QString description;
        QString quantityLabel;
        QString netAmount;
        std::optional<QString> issue;
    };

    DocumentLineListRow(const Content &content, std::function<void()> onTap, QWidget *parent = nullptr);

    TextLabel *descriptionLabel() const { return m_description; }
    TextLabel *detailLabel() const { return m_detail; }
    TextLabel *amountLabel() const { return m_amount; }
    IconTile *issueIcon() const { return m_issueIcon; }
    bool amountUnderText() const { return m_under; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeAmount();

    TextLabel *m_description;
    TextLabel *m_detail;
    TextLabel *m_amount;
    IconTile *m_issueIcon = nullptr;
    QGridLayout *m_grid;
    bool m_under = false;
    bool m_placed = false;
};

} // namespace torvana
