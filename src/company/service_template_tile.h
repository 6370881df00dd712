#pragma once

#include "kit/card.h"

#include <QJsonObject>

#include <functional>

class QToolButton;

namespace torvana {

class TextLabel;

// The card of one service template: name and price, the code and description on a detail
// line and the unit phrase; on narrow cards the texts stand one below the other. With an
// actions callback a "more" button at the right end opens the template's actions.
class ServiceTemplateTile : public Card
{
    Q_OBJECT

public:
    ServiceTemplateTile(const QJsonObject &serviceTemplate, std::function<void()> onTap,
                        std::function<void()> onActions, bool showActions, QWidget *parent = nullptr);

    // Trimmed code and description with blanks collapsed, joined by " · ".
    static QString detailLine(const QJsonObject &serviceTemplate);

    TextLabel *nameLabel() const { return m_name; }
    TextLabel *priceLabel() const { return m_price; }
    TextLabel *detailLabel() const { return m_detail; }
    TextLabel *unitPhraseLabel() const { return m_phrase; }
    QToolButton *actionsButton() const { return m_actions; }
    bool isNarrowAt(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int arrange(int width, bool apply);

    TextLabel *m_name;
    TextLabel *m_price;
    TextLabel *m_detail;
    TextLabel *m_phrase;
    QToolButton *m_actions = nullptr;
};

} // namespace torvana
