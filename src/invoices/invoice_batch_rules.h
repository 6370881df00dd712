#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// Whether the invoice can go into a batch e-mail: never a cancelled invoice or a credit
// note; a sendable one, or a draft that may be finalised and prepared for e-mail.
bool canBatchSendInvoice(const QJsonObject &invoice);
// Whether the invoice's PDF can be downloaded: the stored PDF when the service lists the
// allowed actions, else every invoice that is neither a draft nor cancelled.
bool canDownloadInvoicePdf(const QJsonObject &invoice);

// Whether the invoice can be selected on the list, and why not.
bool isInvoiceSelectable(const QJsonObject &invoice);
QString invoiceUnselectableReason(const QJsonObject &invoice);

// What the selection bar says about a selection.
struct InvoiceSelectionSummary
{
    int selected = 0;
    QList<QJsonObject> downloadable;
    QList<QJsonObject> sendable;
    std::optional<QString> downloadBlockedReason;
    std::optional<QString> sendBlockedReason;
    std::optional<QString> hint;
};

InvoiceSelectionSummary summarizeInvoiceSelection(const QList<QJsonObject> &selected);
// What cannot be done with part of the selection; nothing when all of it works.
std::optional<QString> invoiceSelectionHint(const QList<QJsonObject> &selected,
                                            const QList<QJsonObject> &downloadable,
                                            const QList<QJsonObject> &sendable);

} // namespace torvana
