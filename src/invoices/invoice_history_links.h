#pragma once

#include "activity/entity_activity_kind.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace torvana {

// A name in the invoice history's texts (an invoice or offer number, a customer name) and
// the document it opens.
struct InvoiceHistoryLink
{
    QString label; // normalised, longer than 2 characters
    EntityActivityKind kind = EntityActivityKind::invoice;
    qint64 targetId = 0;

    bool operator==(const InvoiceHistoryLink &) const = default;
};

// The value's text, trimmed, with every run of white space as one blank.
QString normalizedHistoryLabel(const QJsonValue &value);

// The links of an invoice's history: its own number, its customer, its source offer,
// the related invoices of its events, then every customer and offer of the company. A
// label counts once whatever its case (the first wins); longest labels come first, so
// that of two labels where one begins the other the longer one is marked.
QList<InvoiceHistoryLink> buildInvoiceHistoryLinks(const QList<QJsonObject> &customers,
                                                   const QList<QJsonObject> &events,
                                                   const QJsonObject &invoice,
                                                   const QList<QJsonObject> &offers);

// A piece of a history text: plain, or a name that opens its link.
struct InvoiceHistoryTextRun
{
    QString text;
    std::optional<InvoiceHistoryLink> link;

    bool operator==(const InvoiceHistoryTextRun &) const = default;
};

// Finds the links' labels in texts, as plain text whatever characters the names hold,
// ignoring case, also inside longer words.
class InvoiceHistoryLinkMatcher
{
public:
    explicit InvoiceHistoryLinkMatcher(const QList<InvoiceHistoryLink> &links = {});

    // The text cut into plain runs and link runs, left to right without overlap.
    QList<InvoiceHistoryTextRun> runs(const QString &text) const;

private:
    QHash<QString, InvoiceHistoryLink> m_byLabel;
    QRegularExpression m_pattern;
};

} // namespace torvana
