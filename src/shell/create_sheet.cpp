/*
 * Builds the sheet for creating something new and opens the page chosen in it. showCreateSheet
 * starts a coroutine that waits for the sheet, whose body is CreateSheetContent; a tap closes the
 * sheet with a page builder, and the page is made and pushed only afterwards. New entries pass
 * through open, which needs a selected company, while drafts go straight to close. Drafts are read
 * asynchronously after the tiles are in place, so the sheet or its body may vanish in between; the
 * QPointer checks after each wait guard against that.
 */
#include "shell/create_sheet.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_group_label.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/area_registry.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/feedback.h"
#include "kit/icon_tile.h"
#include "kit/icons.h"
#include "kit/navigation.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace torvana {

namespace {

const QString kNeedsCompany = QStringLiteral("Leg zuerst ein Unternehmen an.");
const QColor kDraftFill(0xF1, 0xF4, 0xF9);


// A card that is one tap target: its labels only show.
void makeWholeCardTappable(Card *card, std::function<void()> onTap)
{
    card->setOnTap(std::move(onTap));
    // Reaches the children that exist at this moment, at every depth, so call this after the last
    // label or icon is added. A child added later would receive the clicks itself and keep them
    // from the card.
    for (QWidget *child : card->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Builds one tile of icon box, two lines of text and chevron. The parent also supplies the theme
// tones, so it must not be null, and the tap handler is attached last, once all children exist.
Card *createTile(const QString &key, Icon icon, const QString &title, const QString &subtitle,
                 std::function<void()> onTap, QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(key);
    card->setMinimumHeight(72);
    card->setAccessibleName(title + QStringLiteral(", ") + subtitle);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(14);
    // The icon box: light tone, a thin light-blue border and the icon in the dark tone.
    const PrimaryTones tones = themePrimaryTones(parent);
    auto *tile = new IconTile(icon, 48, 26, tones.dark, card);
    tile->setRadius(12.5); // 12 along the middle of the border
    tile->setFill(tones.light);
    tile->setBorder(colors::tintBorder);
    tile->setAccessibleName(QString());
    row->addWidget(tile, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new TextLabel(title, card);
    titleLabel->setTextFont(17, 700);
    titleLabel->setTextColor(colors::ink);
    auto *subtitleLabel = new TextLabel(subtitle, card);
    subtitleLabel->setTextFont(13, 400);
    subtitleLabel->setTextColor(colors::muted);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);

    row->addWidget(new IconTile(IconKind::chevronRight, 24, 20, colors::muted, card), 0, Qt::AlignVCenter);
    makeWholeCardTappable(card, std::move(onTap));
    return card;
}

// Parses JSON text whose top level may also be a single value; nothing when it is no JSON.
std::optional<QJsonValue> parseJsonValue(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Without an error the top level is an object or an array, so whatever is no object can be
    // taken as an array.
    if (error.error == QJsonParseError::NoError)
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    // A bare string, number or literal: read it as the one element of a list.
    const QJsonDocument wrapped =
        QJsonDocument::fromJson(QByteArrayLiteral("[") + text.toUtf8() + QByteArrayLiteral("]"), &error);
    // The text "5" becomes "[5]" and gives 5. Blank text becomes "[]" and "1,2" becomes "[1,2]";
    // with zero or two elements, neither is a single value, so both are refused.
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().first();
}

// The parameters are taken by value because the coroutine frame must own them while the sheet is
// open, long after the caller's arguments are gone.
QCoro::Task<void> openChosenPage(QPointer<QWidget> context, AppSheetBuilder builder)
{
    const std::optional<CreateSheetChoice> choice = co_await showAppSheet<CreateSheetChoice>(
        context.data(), std::move(builder), QStringLiteral("Neu erstellen"));
    // Besides a sheet closed without a choice, this covers a context widget destroyed during the
    // wait: the QPointer is then null and there is nothing to push onto.
    if (!choice || !choice->buildPage || !context)
        co_return;
    co_await push(context.data(), choice->buildPage());
}

} // namespace

std::optional<QString> quickCreateDisabledReason(const AppController &controller)
{
    if (!controller.selectedCompany())
        return kNeedsCompany;
    return std::nullopt;
}

// Not a coroutine itself: it packs the arguments and returns openChosenPage's task. The builder
// holds plain pointers to the controller and the registry, so both must outlive the sheet.
QCoro::Task<void> showCreateSheet(QWidget *context, AppController &controller, const AreaRegistry &areas)
{
    AppController *owner = &controller;
    const AreaRegistry *registry = &areas;
    AppSheetBuilder builder = [owner, registry](AppBottomSheet *sheet) -> QWidget * {
        return new CreateSheetContent(*owner, *registry, sheet);
    };
    return openChosenPage(QPointer<QWidget>(context), std::move(builder));
}

CreateSheetContent::CreateSheetContent(AppController &controller, const AreaRegistry &areas,
                                       AppBottomSheet *sheet, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_areas(areas), m_sheet(sheet)
{
    setObjectName(QStringLiteral("create-sheet"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    AppController *c = &controller;
    QList<Card *> tiles;
    for (const CreateEntryContribution &entry : areas.createEntries()) {
        // Copied into the tap handler, since the loop's entry reference is no longer there when
        // the tap comes.
        const auto build = entry.buildPage;
        tiles.append(createTile(
            entry.key, entry.icon, entry.title, entry.subtitle,
            [this, c, build] { open([c, build] { return build(*c); }); }, this));
    }
    for (int i = 0; i < tiles.size(); ++i) {
        // Gaps go between tiles only: three tiles get two gaps of 8 and none above the first.
        if (i > 0)
            m_column->addSpacing(8);
        m_column->addWidget(tiles.at(i));
    }

    // Filled once the drafts are read; empty until then.
    m_draftColumn = new QVBoxLayout;
    m_draftColumn->setContentsMargins(0, 0, 0, 0);
    m_draftColumn->setSpacing(0);
    m_column->addLayout(m_draftColumn);

    m_column->addSpacing(8);
    QPushButton *cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::text, std::nullopt, this);
    cancel->setObjectName(QStringLiteral("create-cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        // An empty QVariant carries no CreateSheetChoice, which is how cancelling differs from a
        // tapped tile.
        if (m_sheet)
            m_sheet->close(QVariant());
    });
    m_column->addWidget(cancel);

    // Comes last because the coroutine starts running inside this call and may reach showDrafts,
    // which needs m_draftColumn. Its task is not awaited, so loadDrafts has to check for itself
    // that this widget still exists.
    loadDrafts();
}

// Works in stages: decode the text, take its "form" object, then look for a customer name or a
// described line. Wrongly typed levels are read as empty objects, so they end as a draft without
// content instead of an error.
std::optional<CreateSheetContent::DraftEntry> CreateSheetContent::readDraft(AppDraftKind kind,
                                                                            const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QJsonValue> decoded = parseJsonValue(text);
    if (!decoded)
        return std::nullopt;
    const QJsonObject draft = decoded->isObject() ? decoded->toObject() : QJsonObject();
    const QJsonValue formValue = draft.value(QStringLiteral("form"));
    const QJsonObject form = formValue.isObject() ? formValue.toObject() : QJsonObject();

    const QString name = asString(form.value(QStringLiteral("customerName"))).trimmed();
    const QJsonValue linesValue = form.value(QStringLiteral("lines"));
    // Missing lines are fine, but a "lines" value of another type rejects the whole draft, even if
    // a customer name is present.
    if (!isAbsent(linesValue) && !linesValue.isArray())
        return std::nullopt;
    bool described = false;
    for (const QJsonValue &line : linesValue.toArray()) {
        const QJsonObject map = line.isObject() ? line.toObject() : QJsonObject();
        if (!asString(map.value(QStringLiteral("description"))).trimmed().isEmpty()) {
            described = true;
            break;
        }
    }
    // One of the two is enough. A nameless draft with one described line is kept and labelled
    // "Ohne Kunde"; a nameless one whose lines all have blank descriptions is dropped.
    if (name.isEmpty() && !described)
        return std::nullopt;

    const QString saved = asString(draft.value(QStringLiteral("savedAt")));
    QString dateText;
    // Twenty characters is the length of an ISO date, "T", a time to the second and "Z" (10 + 1 +
    // 8 + 1). A shorter text leaves the date empty, and showDrafts then omits it; a long one with
    // an unreadable date shows "-".
    if (saved.size() >= 20) {
        const std::optional<QDateTime> date = parseIsoDate(saved.left(10));
        dateText = date && date->isValid() ? date->date().toString(QStringLiteral("dd.MM.yyyy"))
                                           : QStringLiteral("-");
    }
    return DraftEntry{kind, name.isEmpty() ? QStringLiteral("Ohne Kunde") : name, dateText};
}

QCoro::Task<void> CreateSheetContent::loadDrafts()
{
    // Taken before the first wait, because the widget can be deleted while a read is pending and
    // members may not be touched after that.
    const QPointer<CreateSheetContent> self(this);
    QList<DraftEntry> found;
    QList<AppDraftKind> kinds;
    for (const CreateEntryContribution &entry : m_areas.createEntries()) {
        // Entries may share a draft kind; reading each kind once keeps a draft from being listed
        // twice. Entries without a kind have no drafts to look up.
        if (entry.draftKind && !kinds.contains(*entry.draftKind))
            kinds.append(*entry.draftKind);
    }
    for (const AppDraftKind kind : std::as_const(kinds)) {
        std::optional<QString> text;
        try {
            text = co_await AppDraftStore::read(m_controller, kind);
        } catch (...) {
            // An unreadable store leaves this kind out; the other kind is still read.
            text.reset();
        }
        // Must precede the next round, which uses m_controller again.
        if (!self)
            co_return;
        if (!text)
            continue;
        if (std::optional<DraftEntry> entry = readDraft(kind, *text))
            found.append(*entry);
    }
    // With the sheet gone or closing there is nobody to show drafts to, so the signal is not
    // emitted either.
    if (!self || !m_sheet || m_sheet->isClosed())
        co_return;
    if (!found.isEmpty()) {
        // Stored first, because showDrafts takes its entries from m_drafts.
        m_drafts = found;
        showDrafts();
    }
    emit draftsLoaded();
}

// Appends a caption and one card per draft to m_draftColumn. It removes nothing beforehand, so it
// is meant to run once per sheet; loadDrafts calls it only with at least one draft.
void CreateSheetContent::showDrafts()
{
    m_draftColumn->addSpacing(16);
    auto *caption = new AppGroupLabel(QStringLiteral("Entwurf fortsetzen"), this);
    m_draftColumn->addWidget(caption);
    AppController *c = &m_controller;
    const QList<CreateEntryContribution> creators = m_areas.createEntries();
    for (const DraftEntry &entry : std::as_const(m_drafts)) {
        // The first create entry with the draft's kind supplies both the title and the page
        // builder. An entry without a kind is an empty optional and never equals one.
        const auto creator =
            std::find_if(creators.begin(), creators.end(),
                         [&entry](const CreateEntryContribution &c) { return c.draftKind == entry.kind; });
        if (creator == creators.end())
            continue;
        auto *card = new Card(this);
        card->setObjectName(QStringLiteral("create-draft-") + key(entry.kind));
        card->setMinimumHeight(60);
        card->setFill(kDraftFill);
        card->setBorder(QColor());
        card->setElevated(false);
        card->setRadius(12);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 10, 10, 10);
        row->setSpacing(8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *label = new TextLabel(entry.label, card);
        label->setObjectName(QStringLiteral("create-draft-label"));
        label->setTextFont(15, 700);
        label->setTextColor(colors::ink);
        label->setMaxLines(1);
        QString kindText = creator->draftTitle;
        if (!entry.dateText.isEmpty())
            kindText += QStringLiteral(" · ") + entry.dateText;
        auto *subtitle = new TextLabel(kindText, card);
        subtitle->setObjectName(QStringLiteral("create-draft-subtitle"));
        subtitle->setTextFont(13, 400);
        subtitle->setTextColor(colors::muted);
        texts->addWidget(label);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        row->addWidget(new IconTile(IconKind::chevronRight, 24, 20, colors::muted, card), 0,
                       Qt::AlignVCenter);
        card->setAccessibleName(entry.label + QStringLiteral(", ") + kindText);
        // The editors restore the draft themselves; continuing one needs no further check.
        makeWholeCardTappable(
            card, [this, c, build = creator->buildPage] { close([c, build] { return build(*c); }); });
        m_draftColumn->addWidget(card);
        m_draftColumn->addSpacing(8);
    }
    // The cards arrive after the sheet was first laid out, so this widget and its container both
    // have to announce the new size.
    updateGeometry();
    if (QWidget *container = parentWidget())
        container->updateGeometry();
}

// The company is checked at the tap, not when the tile is built, so a selection made meanwhile
// counts. On refusal the sheet stays open beneath the warning.
void CreateSheetContent::open(std::function<QWidget *()> buildPage)
{
    if (const std::optional<QString> reason = quickCreateDisabledReason(m_controller)) {
        snack(this, *reason, FeedbackSeverity::warning);
        return;
    }
    close(std::move(buildPage));
}

void CreateSheetContent::close(std::function<QWidget *()> buildPage)
{
    // Wraps the builder in the type that openChosenPage awaits; the QVariant needs the metatype
    // declared in the header. A null m_sheet, from a sheet already destroyed, makes this do
    // nothing.
    if (m_sheet)
        m_sheet->close(QVariant::fromValue(CreateSheetChoice{std::move(buildPage)}));
}

} // namespace torvana
