/*
 * Shows which offer an invoice came from and, for a credit note, which invoice it credits. The
 * JSON is read once into a list of InvoiceRelation values, and the section then builds either
 * desktop tiles or handset menu rows from that list, replacing them when the layout changes
 * between the two. A relation may be known by number only; it is then shown without a way to open
 * it. Taps and clicks in both layouts end in open(), which pushes the matching detail page.
 */
#include "invoices/invoice_relations_section.h"

#include "core/json_readers.h"
#include "invoices/invoice_detail_icons.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/icon_tile.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/section_card.h"
#include "kit/shell_icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

QString trimmedText(const QJsonObject &invoice, const char *key)
{
    return asString(invoice.value(QLatin1String(key))).trimmed();
}

qint64 idOf(const QJsonObject &invoice, const char *key)
{
    return asInt(invoice.value(QLatin1String(key)));
}

Icon relationIcon(InvoiceRelation::Kind kind)
{
    return kind == InvoiceRelation::Kind::sourceOffer ? Icon(ShellIcon::requestQuote)
                                                      : Icon(InvoiceDetailIcon::creditNote);
}

// The names are used as object names of the tiles and as keys of the menu rows, so both layouts
// identify a relation in the same way.
QString keyOf(const InvoiceRelation &relation)
{
    return relation.kind == InvoiceRelation::Kind::sourceOffer ? QStringLiteral("invoice-relation-offer")
                                                               : QStringLiteral("invoice-relation-credited");
}

} // namespace

// Either an id or a number is enough. An invoice with only the number still shows where it came
// from, though it cannot be opened from here.
bool invoiceSourceOfferVisible(const QJsonObject &invoice)
{
    return idOf(invoice, "sourceOfferId") >= 1 || !trimmedText(invoice, "sourceOfferNumber").isEmpty();
}

// The document type must be exactly CREDIT_NOTE; an ordinary invoice that carries a
// creditedInvoiceId shows no such relation.
bool invoiceCreditRelationVisible(const QJsonObject &invoice)
{
    return asString(invoice.value(QLatin1String("documentType"))) == QLatin1String("CREDIT_NOTE") &&
           (idOf(invoice, "creditedInvoiceId") > 0 ||
            !trimmedText(invoice, "creditedInvoiceNumber").isEmpty());
}

bool hasInvoiceRelations(const QJsonObject &invoice)
{
    return invoiceSourceOfferVisible(invoice) || invoiceCreditRelationVisible(invoice);
}

// Gives at most two entries, the offer before the credited invoice, and an empty list when neither
// applies. Each entry holds finished texts, so the two layouts need not look at the JSON again.
QList<InvoiceRelation> invoiceRelations(const QJsonObject &invoice)
{
    QList<InvoiceRelation> relations;
    if (invoiceSourceOfferVisible(invoice)) {
        InvoiceRelation offer;
        offer.kind = InvoiceRelation::Kind::sourceOffer;
        offer.label = QStringLiteral("Aus Angebot erstellt");
        const QString number = trimmedText(invoice, "sourceOfferNumber");
        // The title depends on the number and the link on the id, independently of each other.
        // Number "A-12" without an id gives "Angebot A-12" and no link; id 7 without a number
        // gives "Verknüpftes Angebot" with one.
        offer.title =
            number.isEmpty() ? QStringLiteral("Verknüpftes Angebot") : QStringLiteral("Angebot ") + number;
        offer.description =
            QStringLiteral("Diese Rechnung wurde aus einem Angebot übernommen. Kundendaten und "
                           "Positionen bleiben nachvollziehbar.");
        // Negative ids become 0, the value that stands for "no target" in the layouts and in
        // open().
        offer.targetId = std::max<qint64>(0, idOf(invoice, "sourceOfferId"));
        if (offer.targetId >= 1)
            offer.linkLabel = QStringLiteral("Angebot öffnen");
        relations.append(offer);
    }
    if (invoiceCreditRelationVisible(invoice)) {
        InvoiceRelation credited;
        credited.kind = InvoiceRelation::Kind::creditedInvoice;
        credited.label = QStringLiteral("Gutschrift zu Rechnung");
        const QString number = trimmedText(invoice, "creditedInvoiceNumber");
        credited.title =
            number.isEmpty() ? QStringLiteral("Verknüpfte Rechnung") : QStringLiteral("Rechnung ") + number;
        credited.description =
            QStringLiteral("Diese Gutschrift bezieht sich auf die ursprüngliche Rechnung und "
                           "macht den Zusammenhang direkt sichtbar.");
        credited.targetId = std::max<qint64>(0, idOf(invoice, "creditedInvoiceId"));
        if (credited.targetId >= 1)
            credited.linkLabel = QStringLiteral("Originalrechnung öffnen");
        relations.append(credited);
    }
    return relations;
}

// The relations are worked out once, here; later changes to the invoice do not reach this section,
// so it has to be created anew to show them.
InvoiceRelationSection::InvoiceRelationSection(AppController &controller, const QJsonObject &invoice,
                                               QWidget *parent)
    : QWidget(parent), m_controller(controller), m_relations(invoiceRelations(invoice))
{
    // The layout has to exist before the first rebuild(), which adds its content through layout().
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_viewport = new ViewportTracker(this, [this] {
        // Rebuilds only when the kind of layout differs from the one last built, so resizing
        // within desktop or handset keeps the existing widgets.
        if (m_desktop != isDesktopLayout(this))
            rebuild();
    });
    rebuild();
}

void InvoiceRelationSection::rebuild()
{
    if (m_content) {
        // deleteLater() leaves the old content alive until control returns to the event loop, so
        // it is hidden at once to keep it from showing beside its replacement. Clearing the
        // pointer matters as well, since the early return below would otherwise leave it pointing
        // at a widget about to be deleted.
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    // Recorded even when there is nothing to show, so that the viewport callback compares against
    // the current layout.
    m_desktop = isDesktopLayout(this);
    if (m_relations.isEmpty())
        return;
    m_content = m_desktop ? buildDesktop() : buildHandset();
    layout()->addWidget(m_content);
}

// Builds one flat tile per relation inside a titled card, with the icon beside the label, title
// and description. The caller places the returned card in the layout.
QWidget *InvoiceRelationSection::buildDesktop()
{
    auto *card = new SectionCard(QStringLiteral("Bezüge"), {}, this);
    card->setObjectName(QStringLiteral("invoice-relations"));
    card->contentLayout()->setSpacing(10);
    for (const InvoiceRelation &relation : std::as_const(m_relations)) {
        auto *tile = new Card(card);
        tile->setObjectName(keyOf(relation));
        tile->setElevated(false);
        tile->setFill(colors::tile);
        tile->setBorder(colors::line);
        tile->setRadius(12);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto *icon = new IconTile(relationIcon(relation.kind), 40, 20, colors::primary, tile);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(3);
        // The labels get the tile as their parent straight away, because the text layout joins the
        // tile's row only after it has been filled.
        const auto add = [tile, texts](const QString &value, double size, int weight, const QColor &color) {
            auto *label = new TextLabel(value, tile);
            label->setTextFont(size, weight);
            label->setTextColor(color);
            label->setWrapping(true);
            texts->addWidget(label);
        };
        add(relation.label, 12, 700, colors::muted);
        add(relation.title, 16, 700, colors::ink);
        add(relation.description, 13, 400, colors::muted);
        // The link label is set only along with a target id of at least 1, so testing it is enough
        // to leave out links that lead nowhere.
        if (!relation.linkLabel.isEmpty()) {
            QPushButton *link =
                createButton(relation.linkLabel, ButtonVariant::text, IconKind::openInNew, tile);
            link->setObjectName(keyOf(relation) + QStringLiteral("-open"));
            // The handler captures its own copy of the relation, so it does not depend on the loop
            // variable once the loop has ended.
            const InvoiceRelation target = relation;
            connect(link, &QPushButton::clicked, this, [this, target] { open(target); });
            texts->addWidget(link, 0, Qt::AlignLeft);
        }
        row->addLayout(texts, 1);
        card->addWidget(tile);
    }
    return card;
}

// The handset rows are shorter than the desktop tiles: the title leads, the label becomes the
// subtitle, and the description and link label are not shown.
QWidget *InvoiceRelationSection::buildHandset()
{
    auto *group = new AppMenuGroup(QString(), this);
    group->setObjectName(QStringLiteral("invoice-relations"));
    for (const InvoiceRelation &relation : std::as_const(m_relations)) {
        AppMenuRow::Options options;
        options.subtitle = relation.label;
        options.key = keyOf(relation);
        // The chevron and the tap handler share one condition, so a row looks tappable only when
        // it leads somewhere.
        options.chevron = relation.targetId >= 1;
        if (relation.targetId >= 1) {
            const InvoiceRelation target = relation;
            options.onTap = [this, target] { open(target); };
        }
        group->addRow(new AppMenuRow(relationIcon(relation.kind), relation.title, options));
    }
    return group;
}

// Checks the target again although both layouts already offer opening only for ids from 1 up, so
// no detail page is created for id 0. A new page is created for each call.
void InvoiceRelationSection::open(const InvoiceRelation &relation)
{
    if (relation.targetId < 1)
        return;
    QWidget *page = relation.kind == InvoiceRelation::Kind::sourceOffer
                        ? createOfferDetailPage(m_controller, relation.targetId)
                        : createInvoiceDetailPage(m_controller, relation.targetId, false, false);
    push(this, page);
}

} // namespace torvana
