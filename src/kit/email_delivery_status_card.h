#pragma once

#include "core/status_tone.h"
#include "kit/document_info_card.h"

#include <QJsonObject>

namespace torvana {

class StatusPill;

// What the service knows about the last e-mail sent for an invoice or offer: status,
// recipient and times. Pages show it only for a present, non-empty delivery.
class EmailDeliveryStatusCard : public DocumentInfoCard
{
    Q_OBJECT

public:
    // documentDative: "dieser Rechnung" or "diesem Angebot".
    EmailDeliveryStatusCard(const QJsonObject &delivery, const QString &documentDative,
                            QWidget *parent = nullptr);

    StatusPill *statusPill() const;
    // Absent when there is no description.
    TextLabel *descriptionLabel() const;
    QList<DocumentInfoRow *> rows() const;

    static StatusTone statusTone(const QString &status);

private:
    struct Content;
    static Content read(const QJsonObject &delivery, const QString &documentDative);
    static QList<QWidget *> contentWidgets(const Content &content);
    EmailDeliveryStatusCard(const Content &content, QWidget *parent);
};

} // namespace torvana
