#pragma once

#include "kit/card.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace torvana {

class DocumentTitleAmount;
class StatusPill;
class TextLabel;

// An invoice or offer on the handset customer page: title and amount, a date line with
// the status pill beside it (under it when narrow) and an optional bounce warning.
class CustomerDocumentCard : public Card
{
    Q_OBJECT

public:
    struct Content
    {
        QString title;
        QString amountText;
        QString dateLine;
        std::optional<QColor> dateLineColor;
        QString statusLabel;
        QColor statusColor;
        std::optional<QString> warning;
    };

    CustomerDocumentCard(const Content &content, std::function<void()> onTap, const QString &key,
                         QWidget *parent = nullptr);

    TextLabel *dateLineLabel() const { return m_dateLine; }
    StatusPill *statusPill() const { return m_pill; }
    TextLabel *warningLabel() const { return m_warning; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    DocumentTitleAmount *m_titleAmount;
    TextLabel *m_dateLine;
    StatusPill *m_pill;
    TextLabel *m_warning = nullptr;
    QWidget *m_meta;
    bool m_narrow = false;
    bool m_arranged = false;
};

} // namespace torvana
