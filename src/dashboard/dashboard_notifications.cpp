/*
 * Derives the dashboard's notices from the invoices and offers, remembers the latest result for
 * the whole process and tells which notices are still unread. DashboardNotificationSource::of
 * takes a snapshot of the controller; dashboardNotifications compares it and today's date with the
 * memo key and runs computeDashboardNotifications when something differs. Each notice has an id
 * for its kind and a key that, where documents are behind it, also encodes those documents and
 * their stamps. The read functions combine the notice's ref with the selected company and look the
 * result up in the controller. The memo has no lock, so calls must come from one thread.
 */
#include "dashboard/dashboard_notifications.h"

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/formatting.h"
#include "core/invoice_overdue.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"
#include "documents/offer_status_rules.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace torvana {

namespace {

constexpr qsizetype kMostNotifications = 5;

// The memo key; lists by identity (their generation), the rest by value.
struct NotificationMemoKey
{
    // Compared as an address and not dereferenced; it keeps two controllers apart whose
    // generations happen to be equal.
    const void *owner = nullptr;
    // The generations stand in for comparing the lists themselves, so a list that changes without
    // a new generation would keep its old notices.
    quint64 invoiceGeneration = 0;
    quint64 offerGeneration = 0;
    qsizetype companyCount = 0;
    std::optional<qint64> companyId;
    // Overdue and expiring depend on the date, so a new day must cause a new computation even when
    // both lists are unchanged.
    QDate day;

    bool operator==(const NotificationMemoKey &) const = default;
};

struct NotificationMemo
{
    // Empty until the first computation; an empty optional equals no key, so the first call always
    // computes.
    std::optional<NotificationMemoKey> key;
    DashboardNotificationList notifications;
    // Counts computations, not calls: a call answered from the memo leaves it unchanged.
    quint64 computations = 0;
};

// One entry for the whole process; replaced, never cleared.
NotificationMemo &notificationMemo()
{
    static NotificationMemo memo;
    return memo;
}

using NotificationStamp = std::function<QString(const QJsonObject &)>;

QString notificationUpdatedAt(const QJsonObject &document)
{
    return text(document, "updatedAt");
}

// A new bounce changes the delivery's stamp; edits of the document itself do not count.
QString notificationDeliveryStamp(const QJsonObject &document)
{
    const QString delivered = text(asMap(document.value(QLatin1String("latestEmailDelivery"))), "updatedAt");
    // Without a delivery stamp the document's own one is used, and in that case an edit of the
    // document does change the key.
    return delivered.isEmpty() ? notificationUpdatedAt(document) : delivered;
}

// Ids 7 and 12 with stamps A and B give "12:B|7:A". Sorting as text makes the key independent of
// the list order, while a document that joins, leaves or gets a new stamp changes it, so the
// notice no longer matches the key it had before.
QString notificationEntityKey(const QList<QJsonObject> &documents, const NotificationStamp &stamp)
{
    QStringList parts;
    parts.reserve(documents.size());
    for (const QJsonObject &document : documents)
        parts.append(QString::number(asInt(document.value(QLatin1String("id")))) + QLatin1Char(':') +
                     stamp(document));
    std::sort(parts.begin(), parts.end());
    return parts.join(QLatin1Char('|'));
}

QString notificationInvoiceCount(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 Rechnung") : QString::number(n) + QStringLiteral(" Rechnungen");
}

QString notificationBouncedTitle(qsizetype n)
{
    return n == 1 ? QStringLiteral("E-Mail nicht zugestellt")
                  : QString::number(n) + QStringLiteral(" E-Mails nicht zugestellt");
}

// Starts with a blank because it is appended directly to the text of bouncedEmailsSummary.
const QString kNotificationRefused = QStringLiteral(" wurde vom Mailserver des Empfängers abgewiesen.");

// No documents are behind this notice, so the id doubles as its key. The destination and the
// action label keep their defaults.
DashboardNotification allClearNotification()
{
    DashboardNotification notice;
    notice.id = kAllClearNotificationId;
    notice.key = kAllClearNotificationId;
    notice.title = QStringLiteral("Alles im grünen Bereich");
    notice.message = QStringLiteral("Derzeit gibt es keine offenen Hinweise.");
    notice.icon = DashboardNotificationIcon::check;
    notice.tone = DashboardTaskTone::primary;
    return notice;
}

} // namespace

// Takes the addresses of the controller's lists instead of copying them, so the source must be
// used while the controller lives and its lists stay in place. Generations and lists are read
// together so that the memo key describes the lists it is stored for.
DashboardNotificationSource DashboardNotificationSource::of(const AppController &controller)
{
    DashboardNotificationSource source;
    source.owner = &controller;
    source.invoiceGeneration = controller.invoiceListGeneration();
    source.offerGeneration = controller.offerListGeneration();
    source.invoices = &controller.dashboardInvoices();
    source.offers = &controller.dashboardOffers();
    source.companyCount = controller.companies().size();
    source.companyId = controller.selectedCompanyId();
    return source;
}

QList<DashboardNotification> computeDashboardNotifications(const QList<QJsonObject> &invoices,
                                                           const QList<QJsonObject> &offers, bool hasCompany)
{
    QList<QJsonObject> bouncedInvoices;
    QList<QJsonObject> overdue;
    QList<QJsonObject> drafts;
    QList<QJsonObject> open;
    // The four tests are independent of each other, so one invoice can count in several notices,
    // for example as bounced and as overdue.
    for (const QJsonObject &invoice : invoices) {
        if (hasBouncedEmail(invoice))
            bouncedInvoices.append(invoice);
        if (isOverdueInvoice(invoice))
            overdue.append(invoice);
        if (documentEffectiveStatus(invoice) == QLatin1String("DRAFT"))
            drafts.append(invoice);
        if (isOpenInvoice(invoice))
            open.append(invoice);
    }
    QList<QJsonObject> bouncedOffers;
    QList<QJsonObject> expiring;
    for (const QJsonObject &offer : offers) {
        if (hasBouncedEmail(offer))
            bouncedOffers.append(offer);
        const QString status = documentEffectiveStatus(offer);
        // Drafts are left out here, and the window below is 7 days. dashboardExpiringOffers keeps
        // drafts and looks 14 days ahead, so the two counts can differ for the same offers.
        if (isFinalOffer(offer) || status == QLatin1String("DRAFT") || status == QLatin1String("EXPIRED"))
            continue;
        const int days = daysUntil(text(offer, "validUntil"));
        // Days 0 and 7 are included, -1 and 8 are not. The message of the notice names the 7 days
        // in its text, so the limit and the text must change together.
        if (days >= 0 && days <= 7)
            expiring.append(offer);
    }

    QList<DashboardNotification> notices;
    // Puts the id in front of the entity key, as in "overdue-invoices:12:B|7:A", so two kinds of
    // notice about the same documents keep separate keys.
    const auto add = [&notices](const QString &id, const QList<QJsonObject> &documents,
                                const NotificationStamp &stamp, QString title, QString message,
                                DashboardNotificationIcon icon, DashboardTaskTone tone,
                                DashboardNotificationDestination destination, QString actionLabel) {
        DashboardNotification notice;
        notice.id = id;
        notice.key = id + QLatin1Char(':') + notificationEntityKey(documents, stamp);
        notice.title = std::move(title);
        notice.message = std::move(message);
        notice.icon = icon;
        notice.tone = tone;
        notice.destination = destination;
        notice.actionLabel = std::move(actionLabel);
        notices.append(notice);
    };
    const QString openInvoices = QStringLiteral("Rechnungen öffnen");
    const QString openOffers = QStringLiteral("Angebote öffnen");

    // Built by hand because there are no documents to derive a key from; the plain id stays the
    // same until a company exists. Being added first, it survives the cut at the end.
    if (!hasCompany) {
        DashboardNotification notice;
        notice.id = QStringLiteral("company-setup");
        notice.key = notice.id;
        notice.title = QStringLiteral("Unternehmen anlegen");
        notice.message = QStringLiteral(
            "Leg zuerst ein Unternehmen an, damit du Rechnungen und Angebote erstellen kannst.");
        notice.icon = DashboardNotificationIcon::building;
        notice.tone = DashboardTaskTone::warning;
        notice.destination = DashboardNotificationDestination::newCompany;
        notice.actionLabel = QStringLiteral("Unternehmen anlegen");
        notices.append(notice);
    }
    // One bounced invoice is named through bouncedEmailsSummary, several are just counted. The
    // delivery stamp goes into the key, so a further bounce of the same invoice yields a new key.
    if (!bouncedInvoices.isEmpty())
        add(QStringLiteral("bounced-invoice-emails"), bouncedInvoices, notificationDeliveryStamp,
            notificationBouncedTitle(bouncedInvoices.size()),
            bouncedInvoices.size() == 1
                ? bouncedEmailsSummary(bouncedInvoices, QStringLiteral("Die Rechnung"),
                                       QStringLiteral("invoiceNumber")) +
                      kNotificationRefused
                : QString::number(bouncedInvoices.size()) +
                      QStringLiteral(" Rechnungs-E-Mails wurden vom Mailserver des Empfängers abgewiesen."),
            DashboardNotificationIcon::unreadMail, DashboardTaskTone::error,
            DashboardNotificationDestination::invoiceList, openInvoices);
    // From here the key of an invoice notice uses "updatedAt", so any edit that changes this stamp
    // gives the notice a new key, even if the same invoices are concerned.
    if (!overdue.isEmpty())
        add(QStringLiteral("overdue-invoices"), overdue, notificationUpdatedAt,
            notificationInvoiceCount(overdue.size()) + QStringLiteral(" überfällig"),
            overdueInvoicesSummary(overdue), DashboardNotificationIcon::warning, DashboardTaskTone::error,
            DashboardNotificationDestination::dunning, QStringLiteral("Mahnungen öffnen"));
    if (!drafts.isEmpty())
        add(QStringLiteral("draft-invoices"), drafts, notificationUpdatedAt,
            (drafts.size() == 1 ? QStringLiteral("1 Rechnungsentwurf")
                                : QString::number(drafts.size()) + QStringLiteral(" Rechnungsentwürfe")) +
                QStringLiteral(" offen"),
            draftInvoicesSummary(drafts), DashboardNotificationIcon::notePen, DashboardTaskTone::neutral,
            DashboardNotificationDestination::invoiceList, openInvoices);
    if (!open.isEmpty())
        add(QStringLiteral("open-invoices"), open, notificationUpdatedAt,
            notificationInvoiceCount(open.size()) + QStringLiteral(" noch offen"),
            QStringLiteral("Zusammen ") + dashboardOwedSums(open), DashboardNotificationIcon::receipt,
            DashboardTaskTone::primary, DashboardNotificationDestination::invoiceList, openInvoices);
    if (!bouncedOffers.isEmpty())
        add(QStringLiteral("bounced-offer-emails"), bouncedOffers, notificationDeliveryStamp,
            notificationBouncedTitle(bouncedOffers.size()),
            bouncedOffers.size() == 1
                ? bouncedEmailsSummary(bouncedOffers, QStringLiteral("Das Angebot"),
                                       QStringLiteral("offerNumber")) +
                      kNotificationRefused
                : QString::number(bouncedOffers.size()) +
                      QStringLiteral(" Angebots-E-Mails wurden vom Mailserver des Empfängers abgewiesen."),
            DashboardNotificationIcon::unreadMail, DashboardTaskTone::error,
            DashboardNotificationDestination::offerList, openOffers);
    if (!expiring.isEmpty())
        add(QStringLiteral("expiring-offers"), expiring, notificationUpdatedAt,
            expiring.size() == 1
                ? QStringLiteral("1 Angebot läuft bald ab")
                : QString::number(expiring.size()) + QStringLiteral(" Angebote laufen bald ab"),
            QStringLiteral("Innerhalb von 7 Tagen · ") + expiringOffersSummary(expiring),
            DashboardNotificationIcon::clock, DashboardTaskTone::warning,
            DashboardNotificationDestination::offerList, openOffers);

    // Added when nothing else was, so it does not appear beside a real notice.
    if (notices.isEmpty())
        notices.append(allClearNotification());
    // Up to seven notices can come together, and the cut drops those added last. With a company
    // and all six other kinds present, the one for expiring offers goes, so the order of the
    // blocks above is also their priority.
    if (notices.size() > kMostNotifications)
        notices.resize(kMostNotifications);
    return notices;
}

DashboardNotificationList dashboardNotifications(const DashboardNotificationSource &source)
{
    NotificationMemo &memo = notificationMemo();
    // The day is read from the clock on each call and not taken from the source, so a source kept
    // past midnight still gets fresh notices.
    const NotificationMemoKey key{source.owner,        source.invoiceGeneration, source.offerGeneration,
                                  source.companyCount, source.companyId,         Clock::today()};
    if (memo.key == key && memo.notifications)
        return memo.notifications;
    static const QList<QJsonObject> none;
    // A missing list counts as empty. The result is a new shared list rather than a change to the
    // old one, so callers still holding the earlier list keep it intact.
    memo.notifications = std::make_shared<const QList<DashboardNotification>>(
        computeDashboardNotifications(source.invoices ? *source.invoices : none,
                                      source.offers ? *source.offers : none, source.companyCount > 0));
    // Set after the computation has succeeded; if that throws, the old key and the old list still
    // belong together.
    memo.key = key;
    ++memo.computations;
    return memo.notifications;
}

DashboardNotificationList dashboardNotifications(const AppController &controller)
{
    return dashboardNotifications(DashboardNotificationSource::of(controller));
}

quint64 dashboardNotificationComputations()
{
    return notificationMemo().computations;
}

std::optional<QString> dashboardNotificationReadKey(const AppController &controller,
                                                    const DashboardNotification &notification)
{
    return notificationReadKey(controller.selectedCompanyId(), notification.ref());
}

bool dashboardNotificationIsRead(const AppController &controller, const DashboardNotification &notification)
{
    const std::optional<QString> readKey = dashboardNotificationReadKey(controller, notification);
    // Where no read key can be formed the notice counts as unread.
    return readKey && controller.readNotificationKeys().contains(*readKey);
}

QList<DashboardNotification> unreadDashboardNotifications(const AppController &controller)
{
    QList<DashboardNotification> unread;
    // The pointer returned here is a temporary, and the memo is what keeps the list alive during
    // the loop. Nothing in the body may therefore trigger a new computation, which would replace
    // that list.
    for (const DashboardNotification &notice : *dashboardNotifications(controller)) {
        // The all-clear notice is not counted, so a dashboard without real notices gives an empty
        // result.
        if (notice.id != kAllClearNotificationId && !dashboardNotificationIsRead(controller, notice))
            unread.append(notice);
    }
    return unread;
}

// Keeps the order of the notices, one ref for each.
QList<NotificationRef> notificationRefs(const QList<DashboardNotification> &notifications)
{
    QList<NotificationRef> refs;
    refs.reserve(notifications.size());
    for (const DashboardNotification &notice : notifications)
        refs.append(notice.ref());
    return refs;
}

} // namespace torvana
