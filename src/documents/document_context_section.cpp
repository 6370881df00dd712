/*
 * Shows a document's recipient and notes as a single card and replaces that card as a whole
 * whenever the viewport tracker calls back. rebuild() asks for the current look and takes the card
 * from one of two builders, which read the same stored options and leave out blank values. A
 * builder returns null when neither content nor a customer action is left, and the section then
 * stays empty. E-mail taps from either look run through writeEmail().
 */
#include "documents/document_context_section.h"

#include "core/json_readers.h"
#include "documents/document_context_address.h"
#include "documents/document_context_icons.h"
#include "documents/document_context_row.h"
#include "documents/document_recipient_header.h"
#include "documents/document_recipient_names.h"
#include "documents/rich_notes_text.h"
#include "kit/button_style.h"
#include "kit/document_info_card.h"
#include "kit/horizontal_divider.h"
#include "kit/navigation.h"
#include "kit/section_card.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QUrl>

namespace torvana {

namespace {

const QString kTitle = QStringLiteral("Kunde & Hinweise");
// Object names of the e-mail row and the customer link. Both looks use the same ones, so a lookup
// by name does not depend on the window width.
const QString kEmailKey = QStringLiteral("document-context-email");
const QString kOpenCustomerKey = QStringLiteral("document-context-open-customer");

// Trimming turns a value of blanks into "", which is what the builders test before they add a row.
QString field(const QJsonObject &document, const char *key)
{
    return asString(document.value(QLatin1String(key))).trimmed();
}

QString emailAnnouncement(const QString &address)
{
    return QStringLiteral("E-Mail an ") + address + QStringLiteral(" schreiben");
}

// Used by the handset look; the desktop row makes its own notes widget. Both palette roles are set
// so that the ink colour applies whichever of them the text is painted with.
RichNotesText *notesView(const QString &notes)
{
    auto *view = new RichNotesText(notes, kitFont(14, 400));
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, colors::ink);
    palette.setColor(QPalette::Text, colors::ink);
    view->setPalette(palette);
    return view;
}

} // namespace

DocumentContextSection::DocumentContextSection(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("document-context-section"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The tracker has to exist before the first rebuild(), which asks it for the look to build.
    m_viewport = new ViewportTracker(this, [this] { rebuild(); });
    rebuild();
}

bool DocumentContextSection::showsDesktopLook() const
{
    return m_viewport->isDesktop();
}

void DocumentContextSection::rebuild()
{
    if (m_card) {
        m_column->removeWidget(m_card);
        // Deletion waits for the event loop, so a rebuild set off from inside the old card does
        // not destroy a widget whose code is still running. The pointer is cleared at once,
        // because the builder may return null.
        m_card->deleteLater();
        m_card = nullptr;
    }
    m_card = showsDesktopLook() ? buildDesktop() : buildHandset();
    if (m_card)
        m_column->addWidget(m_card);
    // The size hint can change with the look, or drop when no card is left, so the surrounding
    // layout is told to measure again.
    updateGeometry();
}

// The address is read from the stored document at the moment of the tap, trimmed the same way as
// the text shown in the row.
void DocumentContextSection::writeEmail()
{
    // The address is the link's path: nothing in it can add recipients or headers.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(field(m_options.document, "customerEmail"));
    launchExternalUrl(this, url);
}

QWidget *DocumentContextSection::buildDesktop()
{
    const QJsonObject &document = m_options.document;
    QList<QWidget *> rows;
    // Adds a row unless the value is blank, and returns null in that case so that a caller can
    // name the row only when it exists. The blank test works on a trimmed copy; the value itself
    // goes on unchanged, which keeps the notes markup as given.
    const auto add = [&rows](Icon icon, const QString &label, const QString &value,
                             DocumentContextRow::Options options) {
        if (value.trimmed().isEmpty())
            return static_cast<DocumentContextRow *>(nullptr);
        auto *row = new DocumentContextRow(icon, label, value, std::move(options));
        rows.append(row);
        return row;
    };
    add(IconKind::person, QStringLiteral("Ansprechpartner"), field(document, "customerPersonName"), {});
    const QString email = field(document, "customerEmail");
    DocumentContextRow::Options link;
    // The link is prepared even without an address; add() then drops it together with the row.
    // Capturing this is sound because the row ends up as a descendant of the section.
    link.onTap = [this] { writeEmail(); };
    link.announcement = emailAnnouncement(email);
    if (DocumentContextRow *row = add(DocumentContextIcon::atSign, QStringLiteral("E-Mail"), email, link))
        row->setObjectName(kEmailKey);
    add(DocumentContextIcon::badge, QStringLiteral("UID"), field(document, "customerUidNumber"), {});
    add(DocumentContextIcon::bank, QStringLiteral("Firmenbuch"),
        field(document, "customerCommercialRegisterNumber"), {});
    add(DocumentContextIcon::locationPin, QStringLiteral("Adresse"),
        documentAddressMultilineFromDocument(document), {});
    DocumentContextRow::Options notes;
    notes.richNotes = true;
    add(DocumentContextIcon::notes, QStringLiteral("Notizen"), m_options.notes, notes);

    // The customer action alone is enough for a card, which then holds just the button.
    if (rows.isEmpty() && !m_options.onOpenCustomer)
        return nullptr;

    QList<QWidget *> children;
    // Dividers go between rows only: three rows give five children, one row gives one.
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            children.append(new HorizontalDivider(18));
        children.append(rows.at(i));
    }
    if (m_options.onOpenCustomer) {
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        // The gap of 6 separates the button from the rows above and is left out when the button
        // stands alone.
        line->setContentsMargins(0, rows.isEmpty() ? 0 : 6, 0, 0);
        QPushButton *open =
            createButton(QStringLiteral("Kundendetails öffnen"), ButtonVariant::text, IconKind::openInNew);
        open->setObjectName(kOpenCustomerKey);
        open->setMinimumHeight(44);
        // The click handler owns a copy of the action and is bound to the button, so it needs
        // nothing from the section and ends with the button.
        const auto action = m_options.onOpenCustomer;
        connect(open, &QPushButton::clicked, open, [action] { action(); });
        line->addWidget(open);
        line->addStretch(1);
        children.append(holder);
    }
    auto *card = new SectionCard(kTitle, children);
    card->setObjectName(QStringLiteral("document-context-card"));
    return card;
}

QWidget *DocumentContextSection::buildHandset()
{
    const QJsonObject &document = m_options.document;
    const QString name = field(document, "customerName");
    const QString person = field(document, "customerPersonName");
    const QString email = field(document, "customerEmail");
    // The header needs a name; without one the card falls back to plain rows even when the option
    // asks for a header.
    const bool header = m_options.showRecipientHeader && !name.isEmpty();

    QList<QWidget *> rows;
    const auto add = [&rows](const QString &label, const QString &value,
                             DocumentInfoRow::Options options = {}) {
        if (value.isEmpty())
            return static_cast<DocumentInfoRow *>(nullptr);
        auto *row = new DocumentInfoRow(label, value, std::move(options));
        rows.append(row);
        return row;
    };
    // With the header its subtitle carries the contact person.
    if (!header)
        add(QStringLiteral("Ansprechpartner"), person);
    DocumentInfoRow::Options link;
    link.onTap = [this] { writeEmail(); };
    link.announcement = emailAnnouncement(email);
    if (DocumentInfoRow *row = add(QStringLiteral("E-Mail"), email, link))
        row->setObjectName(kEmailKey);
    add(QStringLiteral("Adresse"), documentAddressMultilineFromDocument(document));
    add(QStringLiteral("UID"), field(document, "customerUidNumber"));
    add(QStringLiteral("Firmenbuch"), field(document, "customerCommercialRegisterNumber"));
    // The notes view is created only for notes that are not blank. add() would drop a row with an
    // empty value, and the view would then be left without an owner.
    if (!m_options.notes.trimmed().isEmpty()) {
        DocumentInfoRow::Options notes;
        notes.valuePart = notesView(m_options.notes);
        add(QStringLiteral("Notizen"), m_options.notes, notes);
    }

    // A header counts as content, so a document with nothing but a customer name still gets a
    // card.
    if (!header && rows.isEmpty() && !m_options.onOpenCustomer)
        return nullptr;

    QList<QWidget *> children;
    if (header) {
        QStringList subtitle;
        const QString salutation = customerGenderLabel(document.value(QStringLiteral("customerGender")));
        // "-" is the label for a missing salutation and must not reach the subtitle. Salutation
        // and contact person are then joined by a blank, and either may be absent.
        if (salutation != QLatin1String("-"))
            subtitle.append(salutation);
        if (!person.isEmpty())
            subtitle.append(person);
        auto *head = new DocumentRecipientHeader(name, subtitle.join(QLatin1Char(' ')), m_options.phone,
                                                 email, [this] { writeEmail(); });
        head->setObjectName(QStringLiteral("document-recipient-header"));
        if (rows.isEmpty()) {
            children.append(head);
        } else {
            // The wrapper exists only to put 12 below the header when rows follow; a header on its
            // own needs no gap.
            auto *spaced = new QWidget;
            auto *column = new QVBoxLayout(spaced);
            column->setContentsMargins(0, 0, 0, 12);
            column->addWidget(head);
            children.append(spaced);
        }
    }
    children += rows;

    DocumentInfoCardLink *footer = nullptr;
    if (m_options.onOpenCustomer) {
        footer = new DocumentInfoCardLink(QStringLiteral("Kunde öffnen"), m_options.onOpenCustomer,
                                          Icon(IconKind::person));
        footer->setObjectName(kOpenCustomerKey);
    }
    // The title depends on the option, the spacing on whether a header was really built. With the
    // option set and no customer name, "Empfänger" therefore stands above plain rows.
    auto *card = new DocumentInfoCard(m_options.showRecipientHeader ? QStringLiteral("Empfänger") : kTitle,
                                      nullptr, children, header ? 12 : 8, rows.isEmpty() ? 16 : 6, footer);
    card->setObjectName(QStringLiteral("document-context-card"));
    return card;
}

} // namespace torvana
