/*
 * Builds the list of dunning notices as cards and fetches a notice's letter as a PDF. The list
 * widget makes one card per notice, or a single empty state, and keeps no copy of the notices
 * itself. Actions leave a card through the callbacks in the options, so the list knows nothing of
 * pages or requests. The coroutine for the PDF stands apart from the widget: an owner wires it
 * into the openPdf callback, and it uses the widget it is given as the place for its messages.
 */
#include "dunning/dunning_notice_list.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_file_icons.h"
#include "documents/document_files.h"
#include "dunning/dunning_api.h"
#include "dunning/dunning_rules.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/document_title_amount.h"
#include "kit/empty_state.h"
#include "kit/feedback.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_view.h"
#include "kit/shell_icons.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// The callbacks and the notice are copied into the lambdas here, because the options and the JSON
// passed in are references that need not outlive this call, while the clicks come much later.
QWidget *noticeCard(const QJsonObject &notice, const DunningNoticeList::Options &options, QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(QStringLiteral("dunning-notice-") +
                        QString::number(asInt(notice.value(QLatin1String("id")))));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 8);
    column->setSpacing(0);

    // The fallbacks nest: the invoice number comes first, then the title of the claim, then the
    // plain word "Forderung" for a notice that carries neither.
    const QString documentTitle =
        asString(notice.value(QLatin1String("invoiceNumber")),
                 asString(notice.value(QLatin1String("claimTitle")), QStringLiteral("Forderung")));
    const QString customerName = text(notice, "customerName").trimmed();
    // The condition reads as (titledByDocument or no customer) ? document : customer. With
    // customer "Muster GmbH" and invoice "R-12", the card is titled "Muster GmbH" and "R-12"
    // follows on a second line; with titledByDocument set, "R-12" is the title and the second line
    // drops out.
    const QString title = options.titledByDocument || customerName.isEmpty() ? documentTitle : customerName;
    const QString amount =
        formatMoney(notice.value(QLatin1String("totalAmount")),
                    asString(notice.value(QLatin1String("currency")), QStringLiteral("EUR")));
    column->addWidget(new DocumentTitleAmount(title, amount, std::nullopt, card));
    if (title != documentTitle) {
        auto *second = new TextLabel(documentTitle, card);
        second->setTextFont(13, 400);
        second->setTextColor(colors::muted);
        column->addSpacing(4);
        column->addWidget(second);
    }
    const QString level = text(notice, "level");
    column->addSpacing(6);
    column->addWidget(new StatusPill(dunningLevelLabel(level),
                                     accentPillTone(statusToneColor(dunningLevelTone(level))), card),
                      0, Qt::AlignLeft);

    // A delivery value other than "EMAIL", a missing one included, is shown as a PDF. A mail
    // without a recipient still says "E-Mail", so the line has no dangling "an ".
    const bool byMail = text(notice, "delivery") == QLatin1String("EMAIL");
    QString channel = QStringLiteral("PDF");
    if (byMail) {
        const QString recipient = text(notice, "recipientEmail").trimmed();
        channel = recipient.isEmpty() ? QStringLiteral("E-Mail") : QStringLiteral("an ") + recipient;
    }
    QString meta = formatDate(text(notice, "noticeDate")) + QStringLiteral(" · ") + channel;
    const QString deliveryLabel =
        asString(asMap(notice.value(QLatin1String("emailDelivery"))).value(QLatin1String("statusLabel")))
            .trimmed();
    if (!deliveryLabel.isEmpty())
        meta += QStringLiteral(" · ") + deliveryLabel;
    auto *metaRow = new QHBoxLayout();
    metaRow->setSpacing(6);
    metaRow->addWidget(
        new IconView(byMail ? Icon(IconKind::mail) : Icon(DocumentFileIcon::pdf), 14, colors::muted, card));
    auto *metaLabel = new TextLabel(meta, card);
    metaLabel->setTextFont(13, 400);
    metaLabel->setTextColor(colors::muted);
    metaLabel->setMaxLines(1);
    metaRow->addWidget(metaLabel, 1);
    column->addSpacing(6);
    column->addLayout(metaRow);

    // An id of 0 or below stands for a notice without an invoice. Such a card gets no tap action
    // but may offer another reminder further down, so the two actions exclude each other.
    const qint64 invoiceId = asInt(notice.value(QLatin1String("invoiceId")));
    if (invoiceId > 0 && options.openInvoice) {
        const auto openInvoice = options.openInvoice;
        card->setOnTap([openInvoice, invoiceId] { openInvoice(invoiceId); });
        card->setAccessibleName(title + QStringLiteral(", Rechnung öffnen"));
    }

    column->addSpacing(8);
    column->addWidget(new HorizontalDivider(1, card));
    auto *actions = new QHBoxLayout();
    actions->setContentsMargins(0, 4, 0, 0);
    actions->setSpacing(4);
    actions->addStretch(1);
    if (invoiceId <= 0 && options.remindAgain) {
        QPushButton *again =
            createButton(QStringLiteral("Erneut mahnen"), ButtonVariant::text, IconKind::refresh, card);
        again->setMinimumSize(48, 48);
        again->setObjectName(QStringLiteral("dunning-notice-remind"));
        const auto remindAgain = options.remindAgain;
        // The card is the receiver, so the connection ends with it, and the whole notice is
        // captured because the callback needs its fields and not just an id.
        QObject::connect(again, &QPushButton::clicked, card, [remindAgain, notice] { remindAgain(notice); });
        actions->addWidget(again);
    }
    QPushButton *pdf = createButton(QStringLiteral("PDF öffnen"), ButtonVariant::text, std::nullopt, card);
    pdf->setIcon(kitIcon(Icon(DocumentFileIcon::pdf), colors::primary));
    pdf->setMinimumSize(48, 48);
    pdf->setObjectName(QStringLiteral("dunning-notice-pdf"));
    // The button is shown even if the owner set no openPdf; the check inside the lambda then makes
    // the click do nothing instead of calling an empty std::function, which would throw.
    const auto openPdf = options.openPdf;
    QObject::connect(pdf, &QPushButton::clicked, card, [openPdf, notice] {
        if (openPdf)
            openPdf(notice);
    });
    actions->addWidget(pdf);
    column->addLayout(actions);
    return card;
}

} // namespace

// The notice is taken by value, so the coroutine's frame owns it across the suspensions. The
// controller is held by reference and must outlive the task.
QCoro::Task<void> openDunningNoticePdf(QWidget *context, AppController &controller, QJsonObject notice)
{
    // The widget may be deleted while the request runs, for instance when a page is closed. The
    // QPointer turns null then, and both the success path and the error path check it before
    // touching the widget.
    const QPointer<QWidget> self(context);
    try {
        const QByteArray bytes =
            co_await fetchDunningNoticePdf(controller, asInt(notice.value(QLatin1String("id"))));
        if (!self)
            co_return;
        const QString fileName =
            asString(notice.value(QLatin1String("pdfFileName")), QStringLiteral("Mahnung.pdf"));
        co_await openDocumentBytes(self, bytes, fileName, QStringLiteral("Mahnschreiben"));
    } catch (const std::exception &error) {
        // The fetch and the opening share this handler, so a std::exception from either of them
        // ends here as a message and does not leave the task.
        if (self)
            snack(self, error, QStringLiteral("Das PDF konnte nicht geladen werden."));
    }
}

DunningNoticeList::DunningNoticeList(const QList<QJsonObject> &notices, Options options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dunning-notice-list"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The empty texts come from the options, so that each owner can word them for its own place.
    if (notices.isEmpty()) {
        column->addWidget(new EmptyState(Icon(ShellIcon::bell), options.emptyTitle, options.emptyText, this));
        return;
    }
    for (const QJsonObject &notice : notices)
        column->addWidget(noticeCard(notice, options, this));
}

} // namespace torvana
