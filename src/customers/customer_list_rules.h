#pragma once

#include "core/page_result.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace torvana {

// One choice of the customer list's filter or sort: the value the service takes and its label.
struct CustomerListChoice
{
    QString value;
    QString label;
};

// The profile filters in chip order; "ALL" first.
const QList<CustomerListChoice> &customerProfileFilters();
// The sorts in menu order; "lastName,asc" first.
const QList<CustomerListChoice> &customerListSorts();
QString customerListSortLabel(const QString &sort);

inline const QString kAllCustomersFilter = QStringLiteral("ALL");
inline const QString kDefaultCustomerSort = QStringLiteral("lastName,asc");

// What the list shows: search text, profile filter and sort.
struct CustomerListQuery
{
    QString search;
    QString filter = kAllCustomersFilter;
    QString sort = kDefaultCustomerSort;

    bool hasActiveFilters() const;
};

// The texts a local search looks in, lower-cased and joined by blanks.
QString customerListHaystack(const QJsonObject &customer);
// The profile filter applied on the device; an unknown filter matches nobody.
bool matchesCustomerProfileFilter(const QJsonObject &customer, const QString &filter);
// Negative when `a` comes first under the sort; ties go by id.
int compareCustomersForSort(const QJsonObject &a, const QJsonObject &b, const QString &sort);
// The cached customers filtered, sorted and paged by 10 on the device, for when the
// service cannot answer.
PageResult customerLocalPage(const QList<QJsonObject> &customers, const CustomerListQuery &query, int page);

// The letter a customer is grouped under on handsets: A to Z, umlauts under their
// vowel, everything else "#".
QString customerListLetter(const QJsonObject &customer);
// True when each letter forms one unbroken run, so headings do not repeat.
bool customerLettersAreGrouped(const QStringList &letters);

// The texts of a desktop customer card.
QString customerContactPreview(const QJsonObject &customer);
QString customerAddressPreview(const QJsonObject &customer);
bool hasCustomerRegisterData(const QJsonObject &customer);
QString customerRegisterText(const QJsonObject &customer);
// The handset card's warning, empty when address and contact are both there.
QString customerCardWarning(const QJsonObject &customer);
// "1 Kunde", "12 Kunden".
QString customerCountText(qint64 count);

} // namespace torvana
