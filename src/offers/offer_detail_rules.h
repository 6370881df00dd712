#pragma once

#include "documents/invoice_line_draft.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// What the offer detail page offers and how it reads a saved offer. Everything here is
// derived from the offer map at every use, so an action appears or goes as soon as a
// reload changes the offer. Nothing here shows anything.

// The groups of the handset's "more" sheet, in the order it lists them (change last).
enum class OfferActionGroup { decision, change, delivery, document, reuse };

// The colour family of an action's tile.
enum class OfferActionAccent { green, red, blue };

// One action the page offers for an offer; the page adds the icon and the handler.
struct OfferDetailAction
{
    // "accept", "decline", "finalize", "unlock", "email", "preview", "pdf", "template",
    // "create-invoice", "open-invoice", "duplicate" or "delete".
    QString id;
    OfferActionGroup group = OfferActionGroup::change;
    QString label;
    // Used instead of the label in the handset sheet; empty when the label serves.
    QString shortLabel;
    QString description;
    OfferActionAccent accent = OfferActionAccent::blue;
    bool primary = false;
    bool destructive = false;

    bool operator==(const OfferDetailAction &) const = default;
};

// "locked" is the JSON value true or a text reading "true" in any case.
bool isOfferLocked(const QJsonObject &offer);
// The service's "EDIT"; without an allowed-action list, an offer that is not locked.
bool canEditOffer(const QJsonObject &offer);
QString offerCurrency(const QJsonObject &offer);
// Every line's "taxRatePercent"; an entry that is no map counts as rate 0.
QList<double> offerLineTaxRates(const QJsonObject &offer);
// A small business's offer without any tax.
bool isTaxFreeOffer(const QJsonObject &offer, bool companySmallBusiness);
// "Entwurf", "Versendet" … by the effective status; another value as sent.
QString offerDetailStatusLabel(const QJsonObject &offer);
// The "Gültig bis" tile turns red: an expired effective status, or, for an offer without an
// effective status, a passed deadline of an offer that is not final.
bool offerDetailDeadlinePassed(const QJsonObject &offer, std::optional<QDate> today = std::nullopt);

// The actions in the order the page lists them, each only where it applies.
QList<OfferDetailAction> offerDetailActions(const QJsonObject &offer);

// The handset's bottom bar: accept with decline, else the next step with the preview.
struct OfferHandsetBar
{
    std::optional<OfferDetailAction> primary;
    std::optional<OfferDetailAction> secondary;
    bool isEmpty() const { return !primary && !secondary; }
};
OfferHandsetBar offerHandsetBar(const QList<OfferDetailAction> &actions);

// The address the e-mail dialog proposes: the linked customer's, else the offer's own, and
// only when the offer has none at all the last delivery's.
QString preferredOfferRecipientEmail(const QJsonObject &offer, const std::optional<QJsonObject> &linkedCustomer);
// Why the lines of a locked offer cannot be changed, naming the stored PDF when there is one.
QString lockedOfferText(const QJsonObject &offer);

// One line as both layouts show it, read from its draft so that it reads as it would save.
struct OfferLineDisplay
{
    int position = 0;
    QString title;
    // Service code, service date and details, joined by " · ".
    QString subtitle;
    // "2 Stunden × € 80,00 · USt. 20 %".
    QString summary;
    double net = 0;
    double gross = 0;
};
// A draft of a line the offer stores (`offer`'s "lines", matched by id) shows that line's
// stored amounts where it has them.
QList<OfferLineDisplay> offerLineDisplays(const QList<InvoiceLineDraft> &drafts, const QString &currency,
                                          bool smallBusiness, bool taxFree, const QJsonObject &offer = {});

// The whole offer as the line save sends it: the stored header again, the drafts as its lines
// numbered 1, 2, 3 … and the net and tax totals computed from them; the notes without an old
// scope block, no gross amount, the version only when the offer has one and "status" only
// when one is stored.
QJsonObject offerRequestFromLineDrafts(const QJsonObject &offer, const QList<InvoiceLineDraft> &drafts,
                                       bool smallBusiness, std::optional<qint64> selectedCompanyId,
                                       const QDate &today);

// What the text service is told about the offer when the details of the draft at `index`
// are improved.
QString offerDetailLineAiContext(const QJsonObject &offer, const std::optional<QJsonObject> &selectedCompany,
                                 const QList<InvoiceLineDraft> &drafts, int index);

} // namespace torvana
