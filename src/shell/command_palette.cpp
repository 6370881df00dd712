#include "shell/command_palette.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/invoice_status_rules.h"
#include "kit/empty_state.h"
#include "kit/horizontal_divider.h"
#include "kit/icons.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "offers/offer_status_rules.h"
#include "platform/overlay_host.h"
#include "platform/result_slot.h"
#include "shell/create_sheet.h"
#include "shell/keyboard_hint.h"
#include "shell/page_factory.h"
#include "shell/shell_icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace torvana {

namespace {

const QString kCreate = QStringLiteral("Erstellen");
const QString kGoTo = QStringLiteral("Gehe zu");
const QString kInvoicesGroup = QStringLiteral("Rechnungen");
const QString kOffersGroup = QStringLiteral("Angebote");
const QString kCustomersGroup = QStringLiteral("Kunden");
const QString kMinimumHint =
    QStringLiteral("Gib mindestens 2 Zeichen ein, um Rechnungen, Angebote und Kunden zu finden.");
const QColor kHighlight(0xCB, 0xDD, 0xFF);

CommandPaletteIcon kitGlyph(IconKind kind)
{
    return [kind](QPainter &painter, const QRectF &rect, const QColor &color) {
        paintIcon(painter, kind, rect, color);
    };
}

CommandPaletteIcon shellGlyph(ShellIcon icon)
{
    return [icon](QPainter &painter, const QRectF &rect, const QColor &color) {
        paintShellIcon(painter, icon, false, rect, color);
    };
}

bool hasDestination(const QList<ShellDestination> &destinations, const QString &label)
{
    return std::any_of(destinations.begin(), destinations.end(),
                       [&](const ShellDestination &d) { return d.label == label; });
}

QString foldedLetter(char32_t c)
{
    static const QHash<char32_t, QChar> table = [] {
        QHash<char32_t, QChar> map;
        const auto add = [&map](const QString &letters, QChar base) {
            for (const char32_t letter : letters.toUcs4())
                map.insert(letter, base);
        };
        add(QStringLiteral("àáâãäåāăą"), u'a');
        add(QStringLiteral("çćč"), u'c');
        add(QStringLiteral("ď"), u'd');
        add(QStringLiteral("èéêëēėęě"), u'e');
        add(QStringLiteral("ìíîïīį"), u'i');
        add(QStringLiteral("ñńň"), u'n');
        add(QStringLiteral("òóôõöōő"), u'o');
        add(QStringLiteral("ŕř"), u'r');
        add(QStringLiteral("śšşș"), u's');
        add(QStringLiteral("ťţț"), u't');
        add(QStringLiteral("ùúûüūůűų"), u'u');
        add(QStringLiteral("ýÿ"), u'y');
        add(QStringLiteral("źżž"), u'z');
        return map;
    }();
    const auto it = table.constFind(c);
    if (it != table.constEnd())
        return QString(*it);
    return QString::fromUcs4(&c, 1);
}

QCoro::Task<QList<QJsonObject>> fetchHits(AppController *controller, QString path, QueryMap query)
{
    const RequestOptions options = RequestOptions().withQuery(query);
    QList<QJsonObject> hits;
    try {
        const QJsonValue answer = co_await controller->request(QStringLiteral("GET"), path, options);
        hits = pageContent(answer).mid(0, 5);
    } catch (...) {
        // A failed kind shows no hits; the other kinds still show theirs.
        hits.clear();
    }
    co_return hits;
}

QString moneyOf(const QJsonObject &document)
{
    QString currency = asString(document.value(QStringLiteral("currency"))).trimmed();
    if (currency.isEmpty())
        currency = QStringLiteral("EUR");
    return formatMoney(document.value(QStringLiteral("grossAmount")), currency);
}

// One row of the palette; it paints itself so that dialog and page share one look.
class PaletteRow : public QWidget
{
public:
    PaletteRow(const CommandPaletteEntry &entry, const QString &query, bool resultStyle, bool active,
               QWidget *parent)
        : QWidget(parent), m_entry(entry), m_query(query), m_resultStyle(resultStyle), m_active(active)
    {
        setObjectName(QStringLiteral("command-palette-row-") + entry.key);
        setAttribute(Qt::WA_Hover);
        setCursor(entry.disabledReason ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
        setEnabled(true);
        setAccessibleName(entry.title + (entry.detail.isEmpty() ? QString() : QStringLiteral(", ") + entry.detail));
        if (entry.disabledReason)
            setAccessibleDescription(*entry.disabledReason);
        setMinimumHeight(resultStyle ? 60 : (secondLine().isEmpty() ? 48 : 56));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    std::function<void()> onTap;
    std::function<void()> onHover;

    QString firstLine() const
    {
        if (m_entry.isDocument && !m_entry.detail.trimmed().isEmpty())
            return m_entry.detail;
        return m_entry.title;
    }
    QString secondLine() const
    {
        if (m_entry.disabledReason)
            return *m_entry.disabledReason;
        if (m_entry.isDocument)
            return m_entry.detail.trimmed().isEmpty() ? QString() : m_entry.title;
        return m_entry.detail;
    }

    QSize sizeHint() const override { return {320, minimumHeight()}; }

protected:
    void enterEvent(QEnterEvent *) override
    {
        if (onHover)
            onHover();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            !m_entry.disabledReason && onTap)
            onTap();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PrimaryTones tones = themePrimaryTones(this);
        if (m_entry.disabledReason)
            painter.setOpacity(0.55);
        const QRectF area = QRectF(rect()).adjusted(4, 2, -4, -2);
        if (m_active) {
            QPainterPath path;
            path.addRoundedRect(area, 8, 8);
            painter.fillPath(path, m_resultStyle ? tones.light : withAlpha(tones.primary, 20));
        }
        double x = area.left() + 8;
        if (m_resultStyle) {
            const QRectF tile(x, area.center().y() - 18, 36, 36);
            QPainterPath path;
            path.addRoundedRect(tile, 12, 12);
            painter.fillPath(path, m_active ? colors::white : tones.light);
            if (m_entry.icon)
                m_entry.icon(painter, tile.adjusted(8, 8, -8, -8), tones.dark);
            x = tile.right() + 12;
        } else {
            if (m_entry.icon)
                m_entry.icon(painter, QRectF(x + 4, area.center().y() - 10, 20, 20),
                             m_active ? tones.primary : colors::muted);
            x += 28 + 8;
        }

        double right = area.right() - 10;
        QFont bold = font();
        bold.setPixelSize(14);
        bold.setWeight(QFont::DemiBold);
        QFont small = font();
        small.setPixelSize(12);

        // Status pill and amount sit at the right end.
        if (m_resultStyle && m_entry.statusLabel) {
            QFont pillFont = small;
            pillFont.setWeight(QFont::DemiBold);
            pillFont.setPixelSize(11);
            const QFontMetricsF metrics(pillFont);
            const double width = std::min(150.0, metrics.horizontalAdvance(*m_entry.statusLabel) + 16);
            const QColor color = statusToneColor(m_entry.statusTone.value_or(StatusTone::info));
            const QRectF pill(right - width, area.center().y() + 2, width, 20);
            QPainterPath path;
            path.addRoundedRect(pill, 10, 10);
            painter.fillPath(path, withAlpha(color, 28));
            painter.setPen(color);
            painter.setFont(pillFont);
            painter.drawText(pill, Qt::AlignCenter,
                             metrics.elidedText(*m_entry.statusLabel, Qt::ElideRight, width - 12));
        }
        if (!m_entry.amount.isEmpty()) {
            QFont amountFont = bold;
            painter.setFont(amountFont);
            painter.setPen(colors::ink);
            const double width = QFontMetricsF(amountFont).horizontalAdvance(m_entry.amount);
            const QRectF box(right - width, m_resultStyle ? area.top() + 8 : area.top(), width,
                             m_resultStyle ? 20 : area.height());
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, m_entry.amount);
            right = box.left() - 12;
        }

        const QString second = secondLine();
        const bool twoLines = !second.isEmpty();
        const double textRight = right;
        const double firstTop = twoLines ? area.center().y() - 19 : area.center().y() - 10;
        const QString query = m_resultStyle ? m_query : QString();
        drawSpans(painter, bold, colors::ink, firstLine(), query, QRectF(x, firstTop, textRight - x, 20));
        if (twoLines) {
            double secondRight = area.right() - 10;
            if (m_resultStyle && m_entry.statusLabel)
                secondRight -= 160;
            drawSpans(painter, small, m_entry.disabledReason ? colors::red : colors::muted, second,
                      m_entry.disabledReason ? QString() : query,
                      QRectF(x, firstTop + 21, secondRight - x, 17));
        }
    }

private:
    void drawSpans(QPainter &painter, const QFont &font, const QColor &color, const QString &text,
                   const QString &query, const QRectF &box)
    {
        const QFontMetricsF metrics(font);
        const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width());
        painter.setFont(font);
        double x = box.left();
        for (const CommandPaletteHighlightSpan &span : commandPaletteHighlightSpans(shown, query)) {
            const double width = metrics.horizontalAdvance(span.text);
            if (span.marked)
                painter.fillRect(QRectF(x, box.top(), width, box.height()), kHighlight);
            painter.setPen(color);
            painter.drawText(QRectF(x, box.top(), width + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             span.text);
            x += width;
        }
    }

    CommandPaletteEntry m_entry;
    QString m_query;
    bool m_resultStyle;
    bool m_active;
};

TextLabel *messageLabel(const QString &name, const QString &text, double size)
{
    auto *label = new TextLabel(text);
    label->setObjectName(name);
    label->setTextFont(size, QFont::Normal);
    label->setTextColor(colors::muted);
    label->setWrapping(true);
    return label;
}

// The dimmed layer that holds the palette: a card near the top on desktop widths,
// the whole window otherwise.
class PaletteOverlay : public QWidget
{
public:
    PaletteOverlay(CommandPalettePage *page) : m_page(page)
    {
        setObjectName(QStringLiteral("command-palette-layer"));
        page->setParent(this);
        page->onContentChanged = [this] { place(); };
    }

    CommandPalettePage *page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_page->isFullScreen())
            QPainter(this).fillRect(rect(), QColor(0x08, 0x13, 0x31, 90));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m_page->geometry().contains(event->position().toPoint()))
            m_page->dismiss();
        event->accept();
    }
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place()
    {
        if (m_page->isFullScreen()) {
            m_page->setGeometry(rect());
            return;
        }
        const int top = std::max(int(height() * 0.1), 24);
        const int width = std::min(600, std::max(0, this->width() - 48));
        const int maxHeight = std::min(std::max(int(height() * 0.72), 260), std::max(0, height() - top - 24));
        const int height = std::min(m_page->preferredHeight(), maxHeight);
        m_page->setGeometry((this->width() - width) / 2, top, width, height);
    }

    CommandPalettePage *m_page;
};

} // namespace

QList<CommandPaletteAction> buildCommandPaletteActions(AppController &controller,
                                                       const QList<ShellDestination> &destinations)
{
    AppController *c = &controller;
    const std::optional<QString> createReason = quickCreateDisabledReason(controller);
    QList<CommandPaletteAction> actions;
    const auto add = [&actions](QString title, CommandPaletteIcon icon, QString group, QString keywords,
                                std::optional<QString> reason, QString destination,
                                CommandPalettePageBuilder builder) {
        CommandPaletteAction action;
        action.title = std::move(title);
        action.icon = std::move(icon);
        action.group = std::move(group);
        action.keywords = std::move(keywords);
        action.disabledReason = std::move(reason);
        action.destinationLabel = std::move(destination);
        action.builder = std::move(builder);
        actions.append(action);
    };
    add(QStringLiteral("Neue Rechnung"), kitGlyph(IconKind::add), kCreate, QStringLiteral("neu erstellen anlegen"),
        createReason, {}, [c] { return createInvoiceEditorPage(*c); });
    add(QStringLiteral("Neues Angebot"), kitGlyph(IconKind::add), kCreate, QStringLiteral("neu erstellen anlegen"),
        createReason, {}, [c] { return createOfferEditorPage(*c); });
    add(QStringLiteral("Neuer Kunde"), kitGlyph(IconKind::person), kCreate, QStringLiteral("kunde anlegen neu"),
        createReason, {}, [c] { return createCustomerEditorPage(*c); });
    for (const ShellDestination &destination : destinations) {
        if (destination.label == QLatin1String("Mehr"))
            continue;
        add(destination.label, shellGlyph(destination.icon), kGoTo, {}, std::nullopt, destination.label, {});
    }
    if (!hasDestination(destinations, QStringLiteral("Kunden")))
        add(QStringLiteral("Kunden"), shellGlyph(ShellIcon::people), kGoTo, QStringLiteral("kunde kontakt adresse"),
            std::nullopt, {}, [c] { return createCustomerListPage(*c, false); });
    if (!hasDestination(destinations, QStringLiteral("Mahnungen")))
        add(QStringLiteral("Mahnungen"), shellGlyph(ShellIcon::notificationImportant), kGoTo,
            QStringLiteral("mahnen zahlungserinnerung überfällig forderung"), std::nullopt, {},
            [c] { return createDunningPage(*c, false); });
    add(QStringLiteral("Wiederkehrende Rechnungen"), kitGlyph(IconKind::calendar), kGoTo,
        QStringLiteral("wiederkehrend abo serie vorlage monatlich"), std::nullopt, {},
        [c] { return createRecurringInvoiceListPage(*c); });
    if (!hasDestination(destinations, QStringLiteral("Transaktionsanalyse")))
        add(QStringLiteral("Transaktionsanalyse"), shellGlyph(ShellIcon::statistics), kGoTo, {}, std::nullopt, {},
            [c] { return createTransactionAnalysisPage(*c); });
    if (!hasDestination(destinations, QStringLiteral("Rechnungsdesigner")))
        add(QStringLiteral("Rechnungsdesigner"), shellGlyph(ShellIcon::designTools), kGoTo, {}, std::nullopt, {},
            [c] { return createInvoiceDesignerPage(*c); });
    add(QStringLiteral("Unternehmen"), kitGlyph(IconKind::business), kGoTo,
        QStringLiteral("einstellungen bank iban logo vorlage nummernkreis"), std::nullopt, {},
        [c] { return createCompaniesPage(*c); });
    add(QStringLiteral("Profil"), kitGlyph(IconKind::person), kGoTo, QStringLiteral("name konto sicherheit passwort"),
        std::nullopt, {}, [c] { return createProfileSecurityPage(*c, ProfileSecuritySection::profile); });
    return actions;
}

QString normalizeCommandSearchText(const QString &text)
{
    QString result;
    for (const char32_t c : text.toLower().toUcs4()) {
        if (c >= 0x0300 && c <= 0x036F)
            continue;
        result += foldedLetter(c);
    }
    return result;
}

QList<CommandPaletteAction> filterCommandPaletteActions(const QList<CommandPaletteAction> &actions,
                                                        const QString &query)
{
    const QString needle = normalizeCommandSearchText(query.trimmed());
    if (needle.isEmpty())
        return actions;
    QList<CommandPaletteAction> kept;
    for (const CommandPaletteAction &action : actions) {
        if (normalizeCommandSearchText(action.title + u' ' + action.keywords).contains(needle))
            kept.append(action);
    }
    return kept;
}

QString commandPaletteCustomerDetail(const QJsonObject &customer)
{
    QStringList parts;
    for (const char *field : {"postalCode", "city"}) {
        const QString part = asString(customer.value(QLatin1String(field))).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    if (!parts.isEmpty())
        return parts.join(u' ');
    return asString(customer.value(QStringLiteral("email"))).trimmed();
}

QList<CommandPaletteHighlightSpan> commandPaletteHighlightSpans(const QString &text, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    const QString haystack = text.toLower();
    // Plain substring search: typed text is never read as a pattern.
    const qsizetype at = needle.isEmpty() || haystack.size() != text.size() ? -1 : haystack.indexOf(needle);
    if (at < 0)
        return {{text, false}};
    QList<CommandPaletteHighlightSpan> spans;
    if (at > 0)
        spans.append({text.left(at), false});
    spans.append({text.mid(at, needle.size()), true});
    if (at + needle.size() < text.size())
        spans.append({text.mid(at + needle.size()), false});
    return spans;
}

CommandPalettePage::CommandPalettePage(AppController &controller, QList<CommandPaletteAction> actions,
                                       bool fullScreen, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_actions(std::move(actions)), m_fullScreen(fullScreen),
      m_header(new QWidget), m_field(new QLineEdit), m_progress(new QProgressBar), m_scroll(new QScrollArea),
      m_listHost(new QWidget), m_list(new QVBoxLayout(m_listHost)), m_debounce(new QTimer(this))
{
    setObjectName(QStringLiteral("command-palette"));
    setAccessibleName(QStringLiteral("Schnellsuche"));
    setAttribute(Qt::WA_StyledBackground, false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(fullScreen ? 8 : 16, 10, fullScreen ? 12 : 10, 10);
    header->setSpacing(8);
    const auto iconButton = [this](const QString &name, const QString &tip, IconKind kind) {
        auto *button = new QToolButton;
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setIcon(kitIcon(kind, colors::muted));
        button->setIconSize({20, 20});
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this] { dismiss(); });
        return button;
    };
    if (fullScreen)
        header->addWidget(iconButton(QStringLiteral("command-palette-back"), QStringLiteral("Zurück"),
                                     IconKind::arrowBack));
    m_field->setObjectName(QStringLiteral("command-palette-field"));
    m_field->setAccessibleName(QStringLiteral("Schnellsuche"));
    m_field->setPlaceholderText(fullScreen ? QStringLiteral("Rechnung, Kunde oder Aktion")
                                           : QStringLiteral("Rechnung, Kunde oder Aktion …"));
    m_field->setClearButtonEnabled(false);
    m_field->addAction(kitIcon(IconKind::search, colors::muted), QLineEdit::LeadingPosition);
    QFont fieldFont = m_field->font();
    fieldFont.setPixelSize(16);
    fieldFont.setWeight(QFont::DemiBold);
    m_field->setFont(fieldFont);
    m_field->setMinimumHeight(fullScreen ? 44 : 36);
    m_field->setStyleSheet(
        fullScreen ? QStringLiteral("QLineEdit { background: #FFFFFF; color: #081331; border: 1px solid #D7DFEA;"
                                    " border-radius: 12px; padding: 0 8px; }")
                   : QStringLiteral("QLineEdit { background: transparent; color: #081331; border: none; }"));
    m_field->installEventFilter(this);
    header->addWidget(m_field, 1);
    if (fullScreen) {
        auto *clear = iconButton(QStringLiteral("command-palette-clear"), QStringLiteral("Eingabe löschen"),
                                 IconKind::close);
        disconnect(clear, &QToolButton::clicked, this, nullptr);
        connect(clear, &QToolButton::clicked, this, [this] {
            m_field->clear();
            m_field->setFocus();
        });
        clear->hide();
        m_clear = clear;
        header->addWidget(clear);
    } else {
        header->addWidget(new KeyboardHint(QStringLiteral("Esc")));
        header->addWidget(iconButton(QStringLiteral("command-palette-close"), QStringLiteral("Schließen"),
                                     IconKind::close));
    }
    column->addWidget(m_header);
    column->addWidget(new HorizontalDivider(1));

    auto *strip = new QWidget;
    strip->setFixedHeight(2);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    m_progress->setObjectName(QStringLiteral("command-palette-progress"));
    m_progress->setAccessibleName(QStringLiteral("Suche läuft"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: #EAF1FF; }"
                                             " QProgressBar::chunk { background: #1463FF; }"));
    m_progress->hide();
    stripLayout->addWidget(m_progress);
    column->addWidget(strip);

    m_scroll->setObjectName(QStringLiteral("command-palette-list"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        " QScrollBar:vertical { width: 8px; background: transparent; margin: 4px 2px; }"
        " QScrollBar::handle:vertical { background: #D7DFEA; border-radius: 2px; min-height: 24px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // The card's own colour shows through the list.
    QPalette clear = m_scroll->viewport()->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    m_scroll->viewport()->setPalette(clear);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listHost->setAutoFillBackground(false);
    m_list->setContentsMargins(8, 6, 8, 8);
    m_list->setSpacing(0);
    if (fullScreen) {
        // The list stays readable on wide handset windows: at most 720 wide, centred.
        auto *outer = new QWidget;
        outer->setAutoFillBackground(false);
        auto *row = new QHBoxLayout(outer);
        row->setContentsMargins(0, 0, 0, 0);
        m_listHost->setMaximumWidth(720);
        row->addWidget(m_listHost, 1, Qt::AlignTop);
        m_scroll->setWidget(outer);
    } else {
        m_scroll->setWidget(m_listHost);
    }
    // The scroll area paints its widget's background; the card's colour should show.
    m_scroll->widget()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    if (!fullScreen) {
        column->addWidget(new HorizontalDivider(1));
        m_footer = new QWidget;
        auto *footer = new QHBoxLayout(m_footer);
        footer->setContentsMargins(16, 8, 16, 8);
        footer->setSpacing(18);
        for (const QString &text : {QStringLiteral("↑ ↓ auswählen"), QStringLiteral("Enter öffnen"),
                                    QStringLiteral("Strg + K jederzeit")}) {
            auto *label = new TextLabel(text);
            label->setTextFont(12, QFont::Normal);
            label->setTextColor(colors::muted);
            label->setWrapping(false);
            footer->addWidget(label);
        }
        footer->addStretch(1);
        column->addWidget(m_footer);
    }

    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] { debounceExpired(); });
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) { handleQueryChanged(text); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { open(m_activeIndex); });

    setFocusProxy(m_field);
    redraw();
}

CommandPalettePage::~CommandPalettePage()
{
    m_closed = true;
    m_debounce->stop();
}

std::optional<qint64> CommandPalettePage::companyId() const
{
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    if (!company)
        return std::nullopt;
    return asInt(company->value(QStringLiteral("id")));
}

bool CommandPalettePage::canSearch() const
{
    return m_debouncedQuery.size() >= 2 && companyId().has_value();
}

bool CommandPalettePage::searchPending() const
{
    const QString trimmed = m_query.trimmed();
    return trimmed.size() >= 2 && companyId().has_value() && (m_searching || m_resultsQuery != trimmed);
}

bool CommandPalettePage::noHits(const QList<CommandPaletteEntry> &list) const
{
    return canSearch() && !m_searching && m_results && m_resultsQuery == m_debouncedQuery && list.isEmpty();
}

QList<CommandPaletteEntry> CommandPalettePage::entries() const
{
    QList<CommandPaletteEntry> list;
    for (const CommandPaletteAction &action : filterCommandPaletteActions(m_actions, m_query)) {
        CommandPaletteEntry entry;
        entry.key = QStringLiteral("action-") + action.group + u'-' + action.title;
        entry.group = action.group;
        entry.title = action.title;
        entry.icon = action.icon;
        entry.disabledReason = action.disabledReason;
        entry.selection.destinationLabel = action.destinationLabel;
        entry.selection.builder = action.builder;
        list.append(entry);
    }
    // Hits that answer an older text are never shown beside a newer one.
    if (!canSearch() || !m_results || m_resultsQuery != m_debouncedQuery)
        return list;

    AppController *controller = &m_controller;
    for (const QJsonObject &invoice : m_results->invoices) {
        CommandPaletteEntry entry;
        const qint64 id = asInt(invoice.value(QStringLiteral("id")));
        entry.key = QStringLiteral("invoice-") + QString::number(id);
        entry.group = kInvoicesGroup;
        entry.icon = kitGlyph(IconKind::receipt);
        entry.title = asString(invoice.value(QStringLiteral("invoiceNumber")));
        if (entry.title.isEmpty())
            entry.title = QStringLiteral("Rechnung");
        entry.detail = asString(invoice.value(QStringLiteral("customerName")));
        entry.amount = moneyOf(invoice);
        if (!isOverdueInvoice(invoice) &&
            asString(invoice.value(QStringLiteral("paymentStatus"))) == QLatin1String("PARTIALLY_PAID")) {
            entry.statusLabel = QStringLiteral("Teilweise bezahlt");
            entry.statusTone = StatusTone::info;
        } else {
            entry.statusLabel = invoiceStatusLabel(invoice);
            entry.statusTone = invoiceStatusTone(invoice);
        }
        entry.isDocument = true;
        entry.selection.builder = [controller, id] { return createInvoiceDetailPage(*controller, id); };
        list.append(entry);
    }
    for (const QJsonObject &offer : m_results->offers) {
        CommandPaletteEntry entry;
        const qint64 id = asInt(offer.value(QStringLiteral("id")));
        entry.key = QStringLiteral("offer-") + QString::number(id);
        entry.group = kOffersGroup;
        entry.icon = kitGlyph(IconKind::document);
        entry.title = asString(offer.value(QStringLiteral("offerNumber")));
        if (entry.title.isEmpty())
            entry.title = QStringLiteral("Angebot");
        entry.detail = asString(offer.value(QStringLiteral("customerName")));
        entry.amount = moneyOf(offer);
        entry.statusLabel = offerListStatusLabel(offer);
        entry.statusTone = offerListStatusTone(offer);
        entry.isDocument = true;
        entry.selection.builder = [controller, id] { return createOfferDetailPage(*controller, id); };
        list.append(entry);
    }
    for (const QJsonObject &customer : m_results->customers) {
        CommandPaletteEntry entry;
        const qint64 id = asInt(customer.value(QStringLiteral("id")));
        entry.key = QStringLiteral("customer-") + QString::number(id);
        entry.group = kCustomersGroup;
        entry.icon = kitGlyph(IconKind::person);
        entry.title = QStringLiteral("Kunde");
        for (const char *field : {"displayName", "businessName", "name"}) {
            const QString name = asString(customer.value(QLatin1String(field))).trimmed();
            if (!name.isEmpty()) {
                entry.title = name;
                break;
            }
        }
        entry.detail = commandPaletteCustomerDetail(customer);
        entry.selection.builder = [controller, id] { return createCustomerDetailPage(*controller, id); };
        list.append(entry);
    }
    return list;
}

void CommandPalettePage::handleQueryChanged(const QString &text)
{
    if (m_closed)
        return;
    m_query = text;
    m_activeIndex = 0;
    redraw();
    m_debounce->start();
}

void CommandPalettePage::debounceExpired()
{
    if (m_closed)
        return;
    m_debouncedQuery = m_query.trimmed();
    redraw();
    search(m_debouncedQuery);
}

QCoro::Task<void> CommandPalettePage::search(QString query)
{
    const std::optional<qint64> company = companyId();
    const int generation = ++m_searchGeneration;
    if (query.size() < 2 || !company) {
        m_searching = false;
        redraw();
        co_return;
    }
    m_searching = true;
    redraw();

    QueryMap params;
    params.insert(QStringLiteral("companyId"), QString::number(*company));
    params.insert(QStringLiteral("search"), query);
    params.insert(QStringLiteral("page"), QStringLiteral("0"));
    params.insert(QStringLiteral("size"), QStringLiteral("5"));
    const QPointer<CommandPalettePage> self(this);
    AppController *controller = &m_controller;
    // The three kinds are asked at the same time and awaited together.
    QCoro::Task<QList<QJsonObject>> invoices = fetchHits(controller, QStringLiteral("/api/invoices"), params);
    QCoro::Task<QList<QJsonObject>> offers = fetchHits(controller, QStringLiteral("/api/offers"), params);
    QCoro::Task<QList<QJsonObject>> customers = fetchHits(controller, QStringLiteral("/api/customers"), params);
    Results results;
    results.invoices = co_await invoices;
    results.offers = co_await offers;
    results.customers = co_await customers;
    if (!self || self->m_closed || self->m_searchGeneration != generation)
        co_return;
    self->m_searching = false;
    self->m_resultsQuery = query;
    self->m_results = std::move(results);
    self->redraw();
}

void CommandPalettePage::redraw()
{
    if (m_closed)
        return;
    const QList<CommandPaletteEntry> list = entries();
    if (m_activeIndex >= list.size())
        m_activeIndex = std::max<int>(0, int(list.size()) - 1);
    m_shown = list;
    m_progress->setVisible(m_searching);
    if (m_clear)
        m_clear->setVisible(!m_field->text().isEmpty());

    m_listHost->setUpdatesEnabled(false);
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
    m_rows.clear();

    const QString trimmed = m_query.trimmed();
    if (m_fullScreen && !trimmed.isEmpty() && !list.isEmpty() && !searchPending()) {
        auto *count = messageLabel(QStringLiteral("command-palette-count"),
                                   QString::number(list.size()) + QStringLiteral(" Treffer für „") + trimmed +
                                       QStringLiteral("“"),
                                   13);
        count->setAccessibleDescription(QStringLiteral("live"));
        count->setContentsMargins(8, 6, 8, 6);
        m_list->addWidget(count);
    }

    QString group;
    for (int i = 0; i < list.size(); ++i) {
        const CommandPaletteEntry &entry = list.at(i);
        if (entry.group != group) {
            auto *header = new TextLabel(entry.group.toUpper());
            header->setObjectName(QStringLiteral("command-palette-group-") + entry.group.toLower());
            header->setTextFont(11, QFont::Bold);
            header->setTextColor(colors::muted);
            QFont spaced = header->font();
            spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            header->setFont(spaced);
            header->setContentsMargins(12, group.isEmpty() ? 6 : 14, 12, 4);
            m_list->addWidget(header);
            group = entry.group;
        }
        const bool resultStyle = m_fullScreen && (entry.group == kInvoicesGroup || entry.group == kOffersGroup ||
                                                  entry.group == kCustomersGroup);
        const bool active = i == m_activeIndex && (!m_fullScreen || m_keyboardNavigation);
        auto *row = new PaletteRow(entry, m_fullScreen ? trimmed : QString(), resultStyle, active, m_listHost);
        row->onTap = [this, i] { open(i); };
        row->onHover = [this, i] {
            if (m_activeIndex != i) {
                m_activeIndex = i;
                QTimer::singleShot(0, this, [this] { redraw(); });
            }
        };
        m_rows.insert(entry.key, row);
        m_list->addWidget(row);
    }

    if (noHits(list)) {
        if (m_fullScreen) {
            auto *empty = new EmptyState(IconKind::search, QStringLiteral("Keine Treffer"),
                                         QStringLiteral("Für „") + trimmed + QStringLiteral("“ wurde nichts gefunden."));
            empty->setObjectName(QStringLiteral("command-palette-no-hits"));
            m_list->addWidget(empty);
        } else {
            auto *message = messageLabel(QStringLiteral("command-palette-no-hits"),
                                         QStringLiteral("Keine Treffer für „") + m_debouncedQuery +
                                             QStringLiteral("“."),
                                         14);
            message->setContentsMargins(12, 18, 12, 18);
            m_list->addWidget(message);
        }
    }
    if (trimmed.size() == 1 && !canSearch()) {
        auto *hint = messageLabel(QStringLiteral("command-palette-hint"), kMinimumHint, 12.5);
        hint->setContentsMargins(12, 8, 12, 8);
        m_list->addWidget(hint);
    }
    m_list->addStretch(1);
    m_listHost->setUpdatesEnabled(true);
    // New rows become visible only once the event loop has run, and hidden rows do
    // not count towards the layout's size.
    QTimer::singleShot(0, this, [this] {
        if (!m_closed && onContentChanged)
            onContentChanged();
    });
}

int CommandPalettePage::preferredHeight() const
{
    int height = m_header->sizeHint().height() + 1 + 2 + m_list->sizeHint().height() + 2;
    if (m_footer)
        height += 1 + m_footer->sizeHint().height();
    return height;
}

void CommandPalettePage::open(int index)
{
    if (m_closed || m_shown.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_shown.size()) - 1);
    const CommandPaletteEntry &entry = m_shown.at(index);
    if (entry.disabledReason)
        return;
    close(entry.selection);
}

void CommandPalettePage::close(std::optional<CommandPaletteSelection> selection)
{
    if (m_closed)
        return;
    m_closed = true;
    m_debounce->stop();
    if (auto finished = std::move(onFinished))
        finished(std::move(selection));
}

bool CommandPalettePage::handleKey(QKeyEvent *event)
{
    const int key = event->key();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if ((key == Qt::Key_K && command) || key == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    if (m_shown.isEmpty())
        return false;
    const int count = int(m_shown.size());
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        m_keyboardNavigation = true;
        m_activeIndex = (m_activeIndex + (key == Qt::Key_Down ? 1 : -1) + count) % count;
        redraw();
        revealActive();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        open(m_activeIndex);
        return true;
    }
    return false;
}

void CommandPalettePage::revealActive()
{
    QTimer::singleShot(0, this, [this] {
        if (m_closed || m_activeIndex < 0 || m_activeIndex >= m_shown.size())
            return;
        if (QWidget *row = m_rows.value(m_shown.at(m_activeIndex).key))
            m_scroll->ensureWidgetVisible(row, 0, 0);
    });
}

bool CommandPalettePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    // Ctrl+K would otherwise be claimed by the field's own editing shortcut.
    if (watched == m_field && event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_K && (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CommandPalettePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const int radius = m_fullScreen ? 0 : 16;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(path, m_fullScreen ? colors::pageBackground : colors::white);
    if (!m_fullScreen) {
        painter.setPen(QPen(colors::line, 1));
        painter.drawPath(path);
    }
}

QCoro::Task<std::optional<CommandPaletteSelection>> showCommandPalette(QWidget *context,
                                                                        QList<CommandPaletteAction> actions,
                                                                        AppController &controller)
{
    const bool fullScreen = !isDesktopLayout(context);
    auto *page = new CommandPalettePage(controller, std::move(actions), fullScreen);
    auto *overlay = new PaletteOverlay(page);
    const QPointer<QWidget> focusBefore(QApplication::focusWidget());
    OverlayHost::of(context)->addOverlay(overlay, OverlayHost::ModalLevel, OverlayHost::fill());

    const ResultSlot slot;
    const auto chosen = std::make_shared<std::optional<CommandPaletteSelection>>();
    page->onFinished = [slot, chosen, overlay](std::optional<CommandPaletteSelection> selection) {
        *chosen = std::move(selection);
        overlay->hide();
        overlay->deleteLater();
        slot.complete();
    };
    QObject::connect(overlay, &QObject::destroyed, [slot] { slot.complete(); });
    overlay->show();
    overlay->raise();
    page->field()->setFocus(Qt::PopupFocusReason);

    co_await slot;
    if (focusBefore)
        focusBefore->setFocus(Qt::PopupFocusReason);
    co_return *chosen;
}

} // namespace torvana
