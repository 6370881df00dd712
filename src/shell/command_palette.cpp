/*
 * Runs the quick search from the typed text to the user's choice. showCommandPalette puts a
 * CommandPalettePage into a modal layer and waits until the page closes or is destroyed. Typing
 * filters the actions at once, while a timer delays the provider searches; entries joins both into
 * one list. redraw rebuilds the rows from that list, so m_shown, m_rows, m_rowMarkers and
 * m_activeIndex have to describe the same entries. A generation number and m_closed keep late
 * answers from changing the page.
 */
#include "shell/command_palette.h"

#include "core/app_controller.h"
#include "core/json_readers.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/empty_state.h"
#include "kit/horizontal_divider.h"
#include "kit/icons.h"
#include "kit/rounded_path.h"
#include "kit/shell_icons.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "platform/modal_layer.h"
#include "platform/result_slot.h"
#include "shell/create_sheet.h"
#include "shell/keyboard_hint.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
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

// The two group names are headings and also a test: buildRow compares against them to tell actions
// from search hits on the full-screen page.
const QString kCreate = QStringLiteral("Erstellen");
const QString kGoTo = QStringLiteral("Gehe zu");
// Marks a row widget of the palette for its accessibility interface.
const char *const kRowProperty = "commandPaletteRow";
// Copied from disabledReason when a row is built, since the accessibility interface sees the
// widget and not its entry.
const char *const kUnavailableProperty = "commandPaletteUnavailable";
// A row that cannot be chosen is drawn at 55 % opacity.
constexpr int kDimmedAlpha = 140;

bool hasDestination(const QList<ShellDestination> &destinations, Destination destination)
{
    return std::any_of(destinations.begin(), destinations.end(),
                       [&](const ShellDestination &d) { return d.destination == destination; });
}

// "Gib mindestens 2 Zeichen ein, um Rechnungen, Angebote und Kunden zu finden." for
// the groups the providers search.
QString minimumHint(const QList<PaletteSearchContribution> &providers)
{
    QStringList groups;
    for (const PaletteSearchContribution &provider : providers)
        groups.append(provider.group);
    // The last group is split off so that it alone is joined with "und": A, B, C gives "A, B und
    // C", and a single A stays "A".
    QString kinds = groups.isEmpty() ? QString() : groups.takeLast();
    if (!groups.isEmpty())
        kinds = groups.join(QStringLiteral(", ")) + QStringLiteral(" und ") + kinds;
    return QStringLiteral("Gib mindestens 2 Zeichen ein, um ") + kinds + QStringLiteral(" zu finden.");
}

// Expects a lower-case letter, because the table holds no capitals. Letters outside the table,
// such as ß, come back unchanged.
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
    // fromUcs4 makes a surrogate pair for characters above U+FFFF, which a single QChar could not
    // hold.
    return QString::fromUcs4(&c, 1);
}

// Wraps one provider's search so that it yields at most five hits and no exception. search() can
// then await several of these in turn without one failure losing the rest.
QCoro::Task<QList<QJsonObject>> fetchHits(QCoro::Task<QList<QJsonObject>> search)
{
    QList<QJsonObject> hits;
    try {
        // The await must be inside the try block, because that is where the task's exception is
        // thrown again.
        const QList<QJsonObject> found = co_await std::move(search);
        hits = found.mid(0, 5);
    } catch (...) {
        // A failed kind shows no hits; the other kinds still show theirs.
        hits.clear();
    }
    co_return hits;
}

// Tool tips guess at markup; names and numbers from the service must show as typed.
QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    // The surrounding tag makes the text rich text for certain, so the escaped characters show as
    // typed. pre-wrap keeps the line break that DialogRow puts between title and second line.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

// A row that cannot be chosen stays an enabled widget, so that it still shows the
// forbidden pointer and becomes active under the mouse; assistive technologies must
// hear it as disabled all the same.
class PaletteRowAccessible : public QAccessibleWidget
{
public:
    explicit PaletteRowAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (unavailable())
            state.disabled = true;
        return state;
    }

    // Replaces the base class's list, so pressing is the one action offered, and an unavailable
    // row offers none.
    QStringList actionNames() const override
    {
        if (unavailable() || !widget()->isEnabled())
            return {};
        return {pressAction()};
    }

    void doAction(const QString &actionName) override
    {
        // The cast relies on paletteRowFactory, which creates this interface for QAbstractButton
        // objects alone.
        if (actionName == pressAction() && !unavailable())
            static_cast<QAbstractButton *>(widget())->click();
    }

private:
    bool unavailable() const { return widget()->property(kUnavailableProperty).toBool(); }
};

// Qt also asks this factory about objects that are not palette rows; nullptr leaves those to its
// other factories.
QAccessibleInterface *paletteRowFactory(const QString &, QObject *object)
{
    auto *button = qobject_cast<QAbstractButton *>(object);
    if (button && button->property(kRowProperty).toBool())
        return new PaletteRowAccessible(button);
    return nullptr;
}

void installRowAccessibility()
{
    // Each row's constructor comes through here; the local static keeps the installation to a
    // single time.
    static const bool installed = [] {
        QAccessible::installFactory(paletteRowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// What both row kinds share: a button that reports activity by pointer and keyboard
// focus and chooses on a click, Space or Enter.
class PaletteRowBase : public QAbstractButton
{
public:
    // Keeps its own copy of the entry, so painting does not depend on the page's list.
    PaletteRowBase(const CommandPaletteEntry &entry, QWidget *parent)
        : QAbstractButton(parent), m_entry(entry)
    {
        installRowAccessibility();
        // The two marks are set before the accessible texts, because setting those may already
        // make Qt request the row's interface, and Qt keeps the one it gets first.
        setProperty(kRowProperty, true);
        setProperty(kUnavailableProperty, entry.disabledReason.has_value());
        setObjectName(QStringLiteral("command-palette-row-") + entry.key);
        setAttribute(Qt::WA_Hover);
        // Tab reaches every row; a click chooses at once and needs no focus.
        setFocusPolicy(Qt::TabFocus);
        setCursor(entry.disabledReason ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
        if (entry.disabledReason)
            setAccessibleDescription(QStringLiteral("Nicht verfügbar: ") + *entry.disabledReason);
    }

    // applyActive calls this on all rows for each step of the arrow keys; the early return limits
    // repainting to the rows that change.
    void setActive(bool active)
    {
        if (m_active == active)
            return;
        m_active = active;
        update();
    }
    bool isActive() const { return m_active; }

    // Both callbacks are assigned by buildRow after construction, so they can be empty and are
    // checked before use.
    std::function<void()> onHover;
    std::function<void()> onFocus;

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        if (onHover)
            onHover();
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusInEvent(event);
        if (onFocus)
            onFocus();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // QAbstractButton handles Space itself but not Enter. Returning without the base call
        // leaves the event accepted, so it does not travel on to the page's keyPressEvent, which
        // would press the focused button again.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    // Qt sets this attribute on the window when the focus was moved by key, so a focus set by the
    // mouse draws no ring.
    bool keyboardFocused() const { return hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange); }

    // The keyboard focus ring, inside the row's rounded box.
    void paintFocusRing(QPainter &painter, const QRectF &box, double radius)
    {
        if (!keyboardFocused())
            return;
        painter.save();
        // DialogRow paints unavailable rows at reduced opacity; the ring should stay fully visible
        // on those as well.
        painter.setOpacity(1.0);
        // ResultRow leaves the brush of its status dot set, which would fill the whole ring.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(themePrimaryTones(this).primary, 2));
        // The pen is 2 px wide and reaches 1 px to each side of its path, so moving in by 1 px
        // keeps the ring inside the box.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
        painter.restore();
    }

    CommandPaletteEntry m_entry;
    bool m_active = false;
};

// A row of the dialog: the icon, the title in one bold line over the disabled reason
// (up to four lines) or the detail (up to two), and the amount at the end.
class DialogRow : public PaletteRowBase
{
public:
    DialogRow(const CommandPaletteEntry &entry, QWidget *parent) : PaletteRowBase(entry, parent)
    {
        const bool dimmed = entry.disabledReason.has_value();
        // The labels are child widgets that paint themselves, so the painter's opacity in
        // paintEvent does not reach them. Their colours carry the dimming instead: 140 of 255 is
        // about 0.55.
        const auto tone = [dimmed](const QColor &color) {
            return dimmed ? withAlpha(color, kDimmedAlpha) : color;
        };

        m_row = new QHBoxLayout(this);
        // The left margin of 12 + 28 + 8 = 48 px leaves room for the icon, which is painted and is
        // no widget in the layout.
        m_row->setContentsMargins(12 + kIconSlot + 8, 8, 14, 8);
        m_row->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(1);
        m_title = new TextLabel(entry.title, this);
        m_title->setObjectName(QStringLiteral("command-palette-row-title"));
        m_title->setTextFont(14, 700);
        m_title->setTextColor(tone(colors::ink));
        m_title->setWrapping(false);
        m_title->setMaxLines(1);
        texts->addWidget(m_title);
        // The reason takes the place of the detail, so an unavailable row does not show its
        // detail.
        const QString second = entry.disabledReason ? *entry.disabledReason : entry.detail;
        if (!second.isEmpty()) {
            m_second = new TextLabel(second, this);
            m_second->setObjectName(QStringLiteral("command-palette-row-detail"));
            m_second->setTextFont(12.5, 400);
            m_second->setTextColor(tone(colors::muted));
            m_second->setMaxLines(entry.disabledReason ? 4 : 2);
            texts->addWidget(m_second);
        }
        // A single line sits in the middle of the row, level with the icon.
        auto *textBox = new QWidget(this);
        // Installing the layout makes textBox the parent of both labels, so they are no longer
        // direct children of the row.
        textBox->setLayout(texts);
        m_row->addWidget(textBox, 1, Qt::AlignVCenter);
        if (!entry.amount.isEmpty()) {
            m_amount = new TextLabel(entry.amount, this);
            m_amount->setObjectName(QStringLiteral("command-palette-row-amount"));
            m_amount->setTextFont(14, 700);
            m_amount->setTextColor(tone(colors::ink));
            m_amount->setWrapping(false);
            m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_row->addWidget(m_amount, 0, Qt::AlignVCenter);
        }
        // Runs after the last label is made and searches through textBox as well. A label left out
        // would take the clicks and hover meant for the row.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);

        QStringList spoken{entry.title};
        if (!second.isEmpty())
            spoken.append(second);
        if (!entry.amount.isEmpty())
            spoken.append(entry.amount);
        setAccessibleName(spoken.join(QStringLiteral(", ")));

        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Without this flag the surrounding layout would not ask heightForWidth, and wrapped lines
        // would be given too little height.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Layouts ask the row's own layout for its height, which has no answer for a
        // single line; the minimum keeps such a row at its full height.
        setMinimumHeight(kMinimumHeight);
    }

    TextLabel *titleLabel() const { return m_title; }
    // Null when the entry has neither a reason nor a detail.
    TextLabel *secondLabel() const { return m_second; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The layout answers -1 when none of its items depends on the width; the maximum turns
        // that into the 48 px of a single line.
        return std::max(kMinimumHeight, m_row->totalHeightForWidth(width));
    }
    QSize sizeHint() const override
    {
        const int width = std::max(320, m_row->sizeHint().width());
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {m_row->minimumSize().width(), kMinimumHeight}; }

protected:
    // Whether a line is cut depends on the width, so the tool tip is worked out again at each
    // resize.
    void resizeEvent(QResizeEvent *event) override
    {
        PaletteRowBase::resizeEvent(event);
        // Cut text can be read in full from the tool tip.
        const bool cut = m_title->isElided() || (m_second && m_second->isElided());
        QString full = m_entry.title;
        if (m_second)
            full += u'\n' + m_second->text();
        // An empty string removes an earlier tip once the text fits again.
        setToolTip(cut ? plainToolTip(full) : QString());
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PrimaryTones tones = themePrimaryTones(this);
        // One pixel is left free above and below, so the highlights of neighbouring rows stay 2 px
        // apart although the list has no spacing.
        const QRectF box = QRectF(rect()).adjusted(0, 1, 0, -1);
        if (m_entry.disabledReason)
            painter.setOpacity(0.55);
        if (m_active) {
            QPainterPath path;
            path.addRoundedRect(box, 8, 8);
            painter.fillPath(path, withAlpha(tones.primary, 20));
        }
        if (m_entry.icon) {
            // Level with the title when the row holds more than one line.
            const double titleMiddle = m_title->mapTo(this, m_title->rect().center()).y() + 0.5;
            const double middle = m_second ? titleMiddle + 2 : box.center().y();
            // The 20 px icon is centred in its 28 px slot: 12 + (28 - 20) / 2 puts it at x = 16,
            // and the text starts at 48.
            paintIcon(painter, *m_entry.icon, QRectF(12 + (kIconSlot - 20) / 2.0, middle - 10, 20, 20),
                      m_active ? tones.primary : colors::muted);
        }
        paintFocusRing(painter, box, 8);
    }

private:
    static constexpr int kIconSlot = 28;
    static constexpr int kMinimumHeight = 48;

    QHBoxLayout *m_row;
    TextLabel *m_title;
    TextLabel *m_second = nullptr;
    TextLabel *m_amount = nullptr;
};

// A search hit of the full-screen page: a tile with the icon, two lines with the
// query marked, the amount and the status.
class ResultRow : public PaletteRowBase
{
public:
    ResultRow(const CommandPaletteEntry &entry, const QString &query, QWidget *parent)
        : PaletteRowBase(entry, parent), m_query(query)
    {
        setMinimumHeight(60);
        // With a fixed vertical policy the row takes the 64 px of sizeHint; paintEvent places both
        // lines around the middle of that height.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QStringList spoken{firstLine()};
        if (!secondLine().isEmpty())
            spoken.append(secondLine());
        if (!entry.amount.isEmpty())
            spoken.append(entry.amount);
        if (entry.statusLabel)
            spoken.append(*entry.statusLabel);
        setAccessibleName(spoken.join(QStringLiteral(", ")));
    }

    // Which corners follow the card the row sits in.
    void setRoundedCorners(bool top, bool bottom, double radius)
    {
        // The corners are known once the group is complete, so redraw sets them after the row has
        // been built.
        m_roundTop = top;
        m_roundBottom = bottom;
        m_radius = radius;
        update();
    }

    // A document leads with its detail, other hits with their title. For title T and detail D, a
    // document shows D over T and another hit T over D; a document with a blank detail shows T
    // alone.
    QString firstLine() const
    {
        if (m_entry.isDocument && !m_entry.detail.trimmed().isEmpty())
            return m_entry.detail;
        return m_entry.title;
    }
    // Must use the same test for a blank detail as firstLine, or a document's title would appear
    // twice or not at all.
    QString secondLine() const
    {
        if (m_entry.isDocument)
            return m_entry.detail.trimmed().isEmpty() ? QString() : m_entry.title;
        return m_entry.detail;
    }

    QSize sizeHint() const override { return {320, 64}; }

protected:
    // Paints from the right end inwards: the status pill and the amount take the width they need
    // first, and the two text lines are cut to what remains.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PrimaryTones tones = themePrimaryTones(this);
        const QRectF box = QRectF(rect());
        if (m_active)
            painter.fillPath(cardPath(box), tones.light);
        const QRectF area = box.adjusted(14, 0, -12, 0);
        double x = area.left();
        const QRectF tile(x, area.center().y() - 18, 36, 36);
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, 12, 12);
        // An active row is filled with tones.light, the tile's usual colour, so the tile turns
        // white to stay visible.
        painter.fillPath(tilePath, m_active ? colors::white : tones.light);
        if (m_entry.icon)
            paintIcon(painter, *m_entry.icon, tile.adjusted(8, 8, -8, -8), tones.dark);
        x = tile.right() + 12;

        // The right limit of the upper line, which the amount moves inwards; secondRight does the
        // same for the lower line and the pill.
        double right = area.right();
        const QFont bold = kitFont(15, 700);
        const QFont small = kitFont(13, 400);
        bool cut = false;

        double secondRight = area.right();
        if (m_entry.statusLabel) {
            const QFont pillFont = kitFont(11.5, 700);
            const QFontMetricsF metrics(pillFont);
            // The 24 px are the text's margins, 17 for the dot's side and 7 at the end. A 90 px
            // label gives a pill of 114 px; a 200 px label stops at 150 and is cut to 126.
            const double width = std::min(150.0, metrics.horizontalAdvance(*m_entry.statusLabel) + 24);
            // A status without a tone is shown as information.
            const StatusPillTone pillTone = statusPillTone(m_entry.statusTone.value_or(StatusTone::info));
            const QRectF pill(right - width, area.center().y() + 1, width, 22);
            QPainterPath path;
            // The half pixel places the 1 px outline on whole pixels, so it stays sharp.
            path.addRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
            painter.fillPath(path, pillTone.fill);
            painter.setPen(QPen(pillTone.border, 1));
            painter.drawPath(path);
            painter.setPen(Qt::NoPen);
            painter.setBrush(pillTone.dot);
            painter.drawEllipse(QPointF(pill.left() + 10, pill.center().y()), 3, 3);
            painter.setPen(pillTone.text);
            painter.setFont(pillFont);
            const QString label = metrics.elidedText(*m_entry.statusLabel, Qt::ElideRight, width - 24);
            cut = cut || label != *m_entry.statusLabel;
            painter.drawText(pill.adjusted(17, 0, -7, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
            secondRight = pill.left() - 10;
        }
        if (!m_entry.amount.isEmpty()) {
            painter.setFont(bold);
            painter.setPen(colors::ink);
            // The amount is drawn at its full width and not shortened; the first line gives way to
            // it.
            const double width = QFontMetricsF(bold).horizontalAdvance(m_entry.amount);
            const QRectF amountBox(right - width, area.center().y() - 24, width, 22);
            painter.drawText(amountBox, Qt::AlignRight | Qt::AlignVCenter, m_entry.amount);
            right = amountBox.left() - 12;
        }

        const QString second = secondLine();
        // A single line without a status is centred, 11 px of its 22 on each side of the middle.
        // Otherwise it forms the upper line, from 24 to 2 px above the middle, and the lower one
        // starts 1 px below.
        const double firstTop =
            second.isEmpty() && !m_entry.statusLabel ? area.center().y() - 11 : area.center().y() - 24;
        // drawSpans has to stay left of ||. With cut already true, the short-circuit would skip
        // the call and the line would not be drawn.
        cut = drawSpans(painter, bold, colors::ink, firstLine(), QRectF(x, firstTop, right - x, 22)) || cut;
        if (!second.isEmpty())
            cut = drawSpans(painter, small, colors::muted, second,
                            QRectF(x, area.center().y() + 1, secondRight - x, 22)) ||
                  cut;
        paintFocusRing(painter, box.adjusted(2, 2, -2, -2), 10);
        // The tip is touched when the state changes and not at each repaint. It shows the
        // accessible name, which holds both lines, the amount and the status in full.
        if (cut != m_cut) {
            m_cut = cut;
            setToolTip(m_cut ? plainToolTip(accessibleName()) : QString());
        }
    }

private:
    QPainterPath cardPath(const QRectF &box) const
    {
        return roundedBoxPath(box, m_roundTop ? m_radius : 0, m_roundBottom ? m_radius : 0);
    }

    // Draws the text cut to the box with the query's first match marked; answers
    // whether it had to be cut.
    bool drawSpans(QPainter &painter, const QFont &font, const QColor &color, const QString &text,
                   const QRectF &box)
    {
        const QFontMetricsF metrics(font);
        // The text is cut before the match is looked up, so the marks fit what is drawn; a match
        // in the part cut off is not marked. The width can turn negative beside a wide amount and
        // is held at 0.
        const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0.0, box.width()));
        painter.setFont(font);
        double x = box.left();
        for (const CommandPaletteHighlightSpan &span : commandPaletteHighlightSpans(shown, m_query)) {
            const double width = metrics.horizontalAdvance(span.text);
            if (span.marked)
                painter.fillRect(QRectF(x, box.top() + 1, width, box.height() - 2), colors::tintBorder);
            painter.setPen(color);
            // The extra pixel keeps rounding of the measured width from clipping the last letter.
            painter.drawText(QRectF(x, box.top(), width + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             span.text);
            x += width;
        }
        return shown != text;
    }

    QString m_query;
    bool m_roundTop = false;
    bool m_roundBottom = false;
    double m_radius = 0;
    // The state the tool tip was last set for.
    bool m_cut = false;
};

// The label has no parent yet; the layout it is added to hands it to the list's widget.
TextLabel *messageLabel(const QString &name, const QString &text, double size)
{
    auto *label = new TextLabel(text);
    label->setObjectName(name);
    label->setTextFont(size, QFont::Normal);
    label->setTextColor(colors::muted);
    label->setWrapping(true);
    return label;
}

// Where the dialog sits in the window: near the top, as tall as its content allows.
QRect dialogPlace(const QRect &area, const CommandPalettePage *page)
{
    // In an area of 1280 x 800 the dialog starts 80 px down and is 600 wide, which leaves 340 px
    // on either side.
    const int top = std::max(int(area.height() * 0.1), 24);
    const int width = std::min(600, std::max(0, area.width() - 48));
    // Takes 72 % of the height, at least 260 px, but no more than fits above a 24 px margin. A
    // height of 800 allows min(576, 696) = 576; a height of 300 allows min(260, 246) = 246.
    // Shorter content gets just the height it needs.
    const int maxHeight =
        std::min(std::max(int(area.height() * 0.72), 260), std::max(0, area.height() - top - 24));
    const int height = std::min(page->preferredHeight(width), maxHeight);
    return {area.x() + (area.width() - width) / 2, area.y() + top, width, height};
}

} // namespace

// Lists the create actions, then the shown destinations, then the further pages to go to. The last
// two share one group and follow each other, so they appear under a single heading.
QList<CommandPaletteAction> buildCommandPaletteActions(AppController &controller,
                                                       const QList<ShellDestination> &destinations,
                                                       const AreaRegistry &areas)
{
    // The builders capture this pointer and run after this function has returned, so the
    // controller has to outlive the actions.
    AppController *c = &controller;
    // Asked once and given to all create actions; it is not asked again while the list is in use.
    const std::optional<QString> createReason = quickCreateDisabledReason(controller);
    QList<CommandPaletteAction> actions;
    const auto addPage = [&actions, c](const PaletteActionContribution &contribution, const QString &group,
                                       std::optional<QString> reason) {
        CommandPaletteAction action;
        action.title = contribution.title;
        action.icon = contribution.icon;
        action.group = group;
        action.keywords = contribution.keywords;
        action.disabledReason = std::move(reason);
        // The page is not built here but when a choice is carried out. The contribution's builder
        // is copied into the lambda, which therefore does not depend on the registry's list.
        action.builder = [build = contribution.buildPage, c] { return build(*c); };
        actions.append(action);
    };
    for (const PaletteActionContribution &contribution : areas.paletteActions(PaletteActionGroup::create))
        addPage(contribution, kCreate, createReason);

    // Asks for both values of the flag, so a destination is found whichever way it was registered.
    const QList<DestinationContribution> registered = areas.destinations(true) + areas.destinations(false);
    for (const ShellDestination &destination : destinations) {
        const auto contribution =
            std::find_if(registered.begin(), registered.end(), [&](const DestinationContribution &d) {
                return d.destination == destination.destination;
            });
        // A registered destination can opt out of the palette; one without a registration is still
        // listed.
        if (contribution != registered.end() && !contribution->inPalette)
            continue;
        CommandPaletteAction action;
        action.title = destination.label();
        action.icon = destination.icon;
        action.group = kGoTo;
        // A destination entry carries the destination and no builder; the entries from addPage do
        // the reverse.
        action.destination = destination.destination;
        actions.append(action);
    }
    for (const PaletteActionContribution &contribution : areas.paletteActions(PaletteActionGroup::goTo)) {
        // Leaves out a page whose destination is already among the shown ones, which would offer
        // the same target twice.
        if (contribution.unlessShown && hasDestination(destinations, *contribution.unlessShown))
            continue;
        addPage(contribution, kGoTo, std::nullopt);
    }
    return actions;
}

// Brings text and query to a common form, so "Müller" and "muller" both become "muller". The
// spelling "mueller" is not equated with them.
QString normalizeCommandSearchText(const QString &text)
{
    QString result;
    for (const char32_t c : text.toLower().toUcs4()) {
        // Drops combining accents, so an e followed by a separate accent gives the same result as
        // the single character é.
        if (c >= 0x0300 && c <= 0x036F)
            continue;
        result += foldedLetter(c);
    }
    return result;
}

QList<CommandPaletteAction> filterCommandPaletteActions(const QList<CommandPaletteAction> &actions,
                                                        const QString &query)
{
    // A blank query keeps the full list, which is what the palette shows before anything is typed.
    const QString needle = normalizeCommandSearchText(query.trimmed());
    if (needle.isEmpty())
        return actions;
    QList<CommandPaletteAction> kept;
    for (const CommandPaletteAction &action : actions) {
        // Title and keywords form one string, so the query can match in either, at any position,
        // but has to occur there in one piece.
        if (normalizeCommandSearchText(action.title + u' ' + action.keywords).contains(needle))
            kept.append(action);
    }
    return kept;
}

QList<CommandPaletteHighlightSpan> commandPaletteHighlightSpans(const QString &text, const QString &query)
{
    // Lower-casing is the one step taken here: "muller" finds an action named "Müller" through the
    // filter, yet nothing in it is marked.
    const QString needle = query.trimmed().toLower();
    // A position found in this copy is applied to the original text. If lower-casing changed the
    // length, positions would not agree, so nothing is marked.
    const QString haystack = text.toLower();
    // Plain substring search: typed text is never read as a pattern.
    const qsizetype at = needle.isEmpty() || haystack.size() != text.size() ? -1 : haystack.indexOf(needle);
    if (at < 0)
        return {{text, false}};
    // For "Rechnung 12" and the query "nung" the match is at 4, which gives "Rech", the marked
    // "nung" and " 12". Empty pieces before or after the match are left out, and the spans joined
    // together are the text again.
    QList<CommandPaletteHighlightSpan> spans;
    if (at > 0)
        spans.append({text.left(at), false});
    spans.append({text.mid(at, needle.size()), true});
    if (at + needle.size() < text.size())
        spans.append({text.mid(at + needle.size()), false});
    return spans;
}

// Builds the fixed frame of header, progress strip, scroll area and, in the dialog, footer. The
// rows come from redraw. The widgets start without a parent and are adopted when their layouts are
// put in place.
CommandPalettePage::CommandPalettePage(AppController &controller, QList<CommandPaletteAction> actions,
                                       QList<PaletteSearchContribution> providers, bool fullScreen,
                                       QWidget *parent)
    : QWidget(parent), m_controller(controller), m_actions(std::move(actions)),
      m_providers(std::move(providers)), m_fullScreen(fullScreen), m_header(new QWidget),
      m_field(new QLineEdit), m_progress(new QProgressBar), m_scroll(new QScrollArea),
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
        // Reached with Tab inside the palette; a click leaves the focus in the field.
        button->setFocusPolicy(Qt::TabFocus);
        // Each button made here closes the palette; the clear button has to undo this connection
        // below.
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
    // The theme pads every field by 13 px, 12 px while focused; the palette's field sets
    // its own padding for both states so the text keeps room for its descenders.
    m_field->setStyleSheet(
        fullScreen ? QStringLiteral("QLineEdit, QLineEdit:focus { background: #FFFFFF; color: #081331;"
                                    " border: 1px solid #D7DFEA; border-radius: 12px; padding: 0px 8px; }")
                   : QStringLiteral("QLineEdit, QLineEdit:focus { background: transparent; color: #081331;"
                                    " border: none; padding: 0px; }"));
    const int lineHeight = QFontMetrics(fieldFont).height();
    // Twelve pixels beyond the line height win over the fixed minimum when the font is tall: a 28
    // px line gives 40 in the dialog, where 36 would be the minimum.
    m_field->setMinimumHeight(std::max(fullScreen ? 44 : 36, lineHeight + 12));
    // The filter sees keys before the line edit does, which is how the arrow keys can move through
    // the list while the focus stays in the field.
    m_field->installEventFilter(this);
    header->addWidget(m_field, 1);
    if (fullScreen) {
        auto *clear = iconButton(QStringLiteral("command-palette-clear"), QStringLiteral("Eingabe löschen"),
                                 IconKind::close);
        // Without this, clearing the text would also dismiss the palette.
        disconnect(clear, &QToolButton::clicked, this, nullptr);
        connect(clear, &QToolButton::clicked, this, [this] {
            m_field->clear();
            m_field->setFocus();
        });
        clear->hide();
        // Set on the full-screen page alone; redraw tests it for null and shows the button while
        // there is text.
        m_clear = clear;
        header->addWidget(clear);
    } else {
        header->addWidget(new KeyboardHint(QStringLiteral("Esc")));
        header->addWidget(iconButton(QStringLiteral("command-palette-close"), QStringLiteral("Schließen"),
                                     IconKind::close));
    }
    column->addWidget(m_header);
    column->addWidget(new HorizontalDivider(1));

    // The strip keeps its 2 px while the bar inside is hidden, so the list does not move when a
    // search starts or ends.
    auto *strip = new QWidget;
    strip->setFixedHeight(2);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    m_progress->setObjectName(QStringLiteral("command-palette-progress"));
    m_progress->setAccessibleName(QStringLiteral("Suche läuft"));
    // An empty range makes the bar a busy indicator, since the progress of a search is not known.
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
    // Keeps the scroll area itself out of the Tab order, so Tab goes from the field to the buttons
    // and rows.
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
        row->addWidget(m_listHost, 1, Qt::AlignTop | Qt::AlignHCenter);
        m_scroll->setWidget(outer);
    } else {
        m_scroll->setWidget(m_listHost);
    }
    // The scroll area paints its widget's background; the card's colour should show.
    m_scroll->widget()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    if (!fullScreen) {
        column->addWidget(new HorizontalDivider(1));
        // Stays null on the full-screen page, so code that uses it has to check.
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

    // Being single-shot and started again by each change, the timer fires once, after typing has
    // paused for kDebounceMs.
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] { debounceExpired(); });
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { handleQueryChanged(text); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { open(m_activeIndex); });

    // Focus given to the page goes to the field, so typing works at once.
    setFocusProxy(m_field);
    // Comes last because it uses the widgets made above; it shows the full list of actions for the
    // empty query.
    redraw();
}

CommandPalettePage::~CommandPalettePage()
{
    // Makes handlers that still run during destruction return at once. onFinished is not called
    // from here; showCommandPalette listens to destroyed for this case.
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

// Looks at the debounced text, so it lags behind the field until the timer fires.
bool CommandPalettePage::canSearch() const
{
    return m_debouncedQuery.size() >= 2 && companyId().has_value();
}

// Looks at the typed text instead. The comparison with m_resultsQuery covers the time before the
// timer fires: right after "me" is typed m_searching is still false, but no results for "me"
// exist, so the answer is true.
bool CommandPalettePage::searchPending() const
{
    const QString trimmed = m_query.trimmed();
    return trimmed.size() >= 2 && companyId().has_value() && (m_searching || m_resultsQuery != trimmed);
}

// The list holds actions as well, so a matching action is enough to suppress the message.
// m_results is tested so that a search not yet made does not look like one without hits.
bool CommandPalettePage::noHits(const QList<CommandPaletteEntry> &list) const
{
    return canSearch() && !m_searching && m_results && m_resultsQuery == m_debouncedQuery && list.isEmpty();
}

QList<CommandPaletteEntry> CommandPalettePage::entries() const
{
    QList<CommandPaletteEntry> list;
    // Actions are filtered by the text as typed, the hits below by the debounced text, which
    // follows when the timer fires.
    for (const CommandPaletteAction &action : filterCommandPaletteActions(m_actions, m_query)) {
        CommandPaletteEntry entry;
        // The key identifies a row across rebuilds, for focus and scrolling, so an action's title
        // should be unique within its group.
        entry.key = QStringLiteral("action-") + action.group + u'-' + action.title;
        entry.group = action.group;
        entry.title = action.title;
        entry.icon = action.icon;
        entry.disabledReason = action.disabledReason;
        entry.selection.destination = action.destination;
        entry.selection.builder = action.builder;
        list.append(entry);
    }
    // Hits that answer an older text are never shown beside a newer one.
    if (!canSearch() || !m_results || m_resultsQuery != m_debouncedQuery)
        return list;

    // The two lists run in parallel: position kind holds the answers of provider kind. Checking
    // both sizes keeps the index valid for each.
    for (int kind = 0; kind < m_providers.size() && kind < m_results->size(); ++kind) {
        const PaletteSearchContribution &provider = m_providers.at(kind);
        for (const QJsonObject &record : m_results->at(kind)) {
            const PaletteHit hit = provider.hit(m_controller, record);
            CommandPaletteEntry entry;
            entry.key = hit.key;
            entry.group = provider.group;
            entry.icon = hit.icon;
            entry.title = hit.title;
            entry.detail = hit.detail;
            entry.amount = hit.amount;
            entry.statusLabel = hit.statusLabel;
            entry.statusTone = hit.statusTone;
            entry.isDocument = hit.isDocument;
            entry.selection.builder = hit.buildPage;
            list.append(entry);
        }
    }
    return list;
}

void CommandPalettePage::handleQueryChanged(const QString &text)
{
    if (m_closed)
        return;
    m_query = text;
    // The old position refers to a list that no longer applies, so the first entry becomes active
    // again.
    m_activeIndex = 0;
    redraw();
    // Starting a running timer begins its interval anew.
    m_debounce->start();
}

void CommandPalettePage::debounceExpired()
{
    if (m_closed)
        return;
    // Set before redraw, so hits for the previous text drop out of the list before the new search
    // begins.
    m_debouncedQuery = m_query.trimmed();
    redraw();
    search(m_debouncedQuery);
}

// Takes the query by value, since m_debouncedQuery can change while the coroutine is suspended.
QCoro::Task<void> CommandPalettePage::search(QString query)
{
    const std::optional<qint64> company = companyId();
    // Counted up even for a query too short to search. If "me" is still being searched and the
    // text shrinks to "m", that answer carries an old number and is dropped.
    const int generation = ++m_searchGeneration;
    if (query.size() < 2 || !company) {
        m_searching = false;
        redraw();
        co_return;
    }
    m_searching = true;
    redraw();

    // The page can be destroyed during an await, so the code after it goes through this pointer
    // and not through this.
    const QPointer<CommandPalettePage> self(this);
    // Every kind is asked at the same time; the answers are awaited together.
    std::vector<QCoro::Task<QList<QJsonObject>>> searches;
    for (const PaletteSearchContribution &provider : std::as_const(m_providers))
        searches.push_back(fetchHits(provider.search(m_controller, *company, query)));
    QList<QList<QJsonObject>> results;
    // Awaiting in the order of the providers keeps each answer at its provider's position,
    // whichever arrives first.
    for (QCoro::Task<QList<QJsonObject>> &search : searches)
        results.append(co_await std::move(search));
    // The order of the tests matters: a destroyed page must be ruled out before its members are
    // read.
    if (!self || self->m_closed || self->m_searchGeneration != generation)
        co_return;
    self->m_searching = false;
    // Query and results are stored together before redraw, because entries compares the query to
    // decide whether the results may be shown.
    self->m_resultsQuery = query;
    self->m_results = std::move(results);
    self->redraw();
}

// Rebuilds the list from the current state and is called after each change of query, search state
// or results. All rows are new afterwards, so pointers to old ones must not be kept.
void CommandPalettePage::redraw()
{
    if (m_closed)
        return;
    const QList<CommandPaletteEntry> list = entries();
    // A shorter list moves the active row to its end: index 4 with 3 entries becomes 2, and an
    // empty list gives 0.
    if (m_activeIndex >= list.size())
        m_activeIndex = std::max<int>(0, int(list.size()) - 1);
    // open and the arrow keys work on this copy, so an index always refers to what is on screen.
    m_shown = list;
    m_progress->setVisible(m_searching);
    if (m_clear)
        m_clear->setVisible(!m_field->text().isEmpty());

    // A row with the keyboard focus is rebuilt below; the focus moves to its successor.
    QString focusedKey;
    bool focusInList = false;
    if (QWidget *focus = QApplication::focusWidget(); focus && m_listHost->isAncestorOf(focus)) {
        focusInList = true;
        for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it) {
            // The focus may be on a child of the row, so ancestors are compared too.
            if (it.value() && (it.value() == focus || it.value()->isAncestorOf(focus)))
                focusedKey = it.key();
        }
        // The focus leaves the row before it is deleted; otherwise Qt would choose the next widget
        // itself.
        m_field->setFocus(Qt::OtherFocusReason);
    }

    m_listHost->setUpdatesEnabled(false);
    // takeAt gives up the item but does not delete its widget, so both are deleted here. Spacing
    // items have no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rows.clear();
    m_rowMarkers.clear();

    const QString trimmed = m_query.trimmed();
    // The count waits until the answers for the typed text are in, so it does not announce a
    // number that changes a moment later. It includes matching actions.
    if (m_fullScreen && !trimmed.isEmpty() && !list.isEmpty() && !searchPending()) {
        const QString text =
            QString::number(list.size()) + QStringLiteral(" Treffer für „") + trimmed + QStringLiteral("“");
        auto *count = messageLabel(QStringLiteral("command-palette-count"), text, 13);
        count->setContentsMargins(4, 6, 4, 10);
        // A live region: the name carries the text and an alert tells that it changed.
        count->setProperty("liveRegion", true);
        count->setAccessibleName(text);
        m_list->addWidget(count);
        if (QAccessible::isActive()) {
            // updateAccessibility handles the event before it returns, so an event on the stack is
            // enough.
            QAccessibleEvent event(count, QAccessible::Alert);
            QAccessible::updateAccessibility(&event);
        }
    }

    if (m_fullScreen) {
        // One menu group per group of entries, in the order they first appear.
        AppMenuGroup *menu = nullptr;
        QList<ResultRow *> resultRows;
        // Closes the current group: its last row is known only now, so the rounded corners are set
        // here. It does nothing before the first group.
        const auto finishGroup = [&] {
            if (!menu)
                return;
            const double radius = menu->card()->radius();
            for (int r = 0; r < resultRows.size(); ++r)
                resultRows[r]->setRoundedCorners(r == 0 && menu->rows().isEmpty(), r == resultRows.size() - 1,
                                                 radius);
            resultRows.clear();
            m_list->addWidget(menu);
            m_list->addSpacing(12);
        };
        for (int i = 0; i < list.size(); ++i) {
            const CommandPaletteEntry &entry = list.at(i);
            // The first test also guards the second: at index 0 there is no menu yet, so at(i - 1)
            // is not evaluated.
            if (!menu || entry.group != list.at(i - 1).group) {
                finishGroup();
                menu = new AppMenuGroup(entry.group);
                menu->setObjectName(QStringLiteral("command-palette-group-") + entry.group.toLower());
            }
            // Must be called once per entry and in order, since each call appends one marker whose
            // position serves as the entry's index.
            QWidget *row = buildRow(entry, i, trimmed);
            menu->addRow(row);
            if (auto *result = dynamic_cast<ResultRow *>(row))
                resultRows.append(result);
        }
        finishGroup();
    } else {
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
                // The first heading gets 6 px above it, the later ones 14 to set the groups apart.
                header->setContentsMargins(12, group.isEmpty() ? 6 : 14, 12, 4);
                m_list->addWidget(header);
                group = entry.group;
            }
            m_list->addWidget(buildRow(entry, i, trimmed));
        }
    }
    // New rows start unmarked, so the active one has to be marked again.
    applyActive();

    if (noHits(list)) {
        if (m_fullScreen) {
            auto *empty = new EmptyState(IconKind::search, QStringLiteral("Keine Treffer"),
                                         QStringLiteral("Für „") + trimmed +
                                             QStringLiteral("“ wurde nichts gefunden."));
            empty->setObjectName(QStringLiteral("command-palette-no-hits"));
            m_list->addWidget(empty);
        } else {
            auto *message = messageLabel(
                QStringLiteral("command-palette-no-hits"),
                QStringLiteral("Keine Treffer für „") + m_debouncedQuery + QStringLiteral("“."), 14);
            message->setContentsMargins(12, 18, 12, 18);
            m_list->addWidget(message);
        }
    }
    // After shortening "me" to "m", canSearch stays true until the timer fires, so the hint
    // appears just when the earlier search no longer counts.
    if (trimmed.size() == 1 && !canSearch()) {
        auto *hint = messageLabel(QStringLiteral("command-palette-hint"), minimumHint(m_providers), 12.5);
        hint->setContentsMargins(12, 8, 12, 8);
        m_list->addWidget(hint);
    }
    // Takes up spare height, so a short list stays at the top.
    m_list->addStretch(1);
    m_listHost->setUpdatesEnabled(true);

    if (focusInList) {
        // The focus returns if the new list has a row with the same key that can take it;
        // otherwise it stays in the field.
        if (QWidget *again = m_rows.value(focusedKey);
            again && again->focusPolicy() != Qt::NoFocus && again->isEnabled())
            again->setFocus(Qt::OtherFocusReason);
    }
    // New rows count towards the size only once the event loop has run; then the
    // dialog asks its layer for the height it now wants.
    QTimer::singleShot(0, this, [this] {
        if (!m_closed)
            updateGeometry();
    });
}

// Makes one of three kinds of row: a menu row for actions on the full-screen page, a ResultRow for
// hits there, and a DialogRow in the dialog. All are registered in m_rows and m_rowMarkers. The
// index they capture is valid until the next redraw, which replaces the rows together with
// m_shown.
QWidget *CommandPalettePage::buildRow(const CommandPaletteEntry &entry, int index, const QString &query)
{
    QWidget *widget = nullptr;
    if (m_fullScreen && (entry.group == kCreate || entry.group == kGoTo)) {
        AppMenuRow::Options options;
        options.key = QStringLiteral("command-palette-row-") + entry.key;
        options.chevron = entry.group == kGoTo;
        if (entry.disabledReason) {
            options.subtitle = *entry.disabledReason;
        } else {
            // An unavailable row gets no tap handler and shows the reason as its subtitle instead.
            options.onTap = [this, index] { open(index); };
        }
        auto *row = new AppMenuRow(entry.icon.value_or(IconKind::info), entry.title, options);
        if (entry.disabledReason)
            row->setAccessibleDescription(QStringLiteral("Nicht verfügbar: ") + *entry.disabledReason);
        const QPointer<AppMenuRow> guard(row);
        m_rowMarkers.append([guard, this](bool active) {
            // The invalid QColor takes the mark away again.
            if (guard)
                guard->setBackground(active ? themePrimaryTones(this).light : QColor());
        });
        widget = row;
    } else {
        PaletteRowBase *row = m_fullScreen
                                  ? static_cast<PaletteRowBase *>(new ResultRow(entry, query, m_listHost))
                                  : new DialogRow(entry, m_listHost);
        connect(row, &QAbstractButton::clicked, this, [this, index] { open(index); });
        row->onHover = [this, index] {
            // On the full-screen page the pointer does not move the active row; the arrow keys do
            // that.
            if (!m_fullScreen)
                setActiveFromPointer(index);
        };
        const QPointer<PaletteRowBase> guard(row);
        // Moving with Tab can reach a row outside the visible part, so the list scrolls to it.
        row->onFocus = [this, guard] {
            if (guard)
                m_scroll->ensureWidgetVisible(guard, 0, 0);
        };
        m_rowMarkers.append([guard](bool active) {
            if (guard)
                guard->setActive(active);
        });
        widget = row;
    }
    m_rows.insert(entry.key, widget);
    return widget;
}

void CommandPalettePage::applyActive()
{
    // The page marks the active row only once the arrow keys were used; the dialog always.
    const bool marked = !m_fullScreen || m_keyboardNavigation;
    for (int i = 0; i < m_rowMarkers.size(); ++i)
        m_rowMarkers.at(i)(marked && i == m_activeIndex);
}

// Changes the mark without scrolling, so the list does not move under the pointer.
void CommandPalettePage::setActiveFromPointer(int index)
{
    if (m_closed || m_activeIndex == index || index < 0 || index >= m_shown.size())
        return;
    m_activeIndex = index;
    applyActive();
}

int CommandPalettePage::preferredHeight(int width) const
{
    int list = m_list->sizeHint().height();
    // Wrapped lines make the list's height depend on the width, which the size hint does not take
    // into account.
    if (m_list->hasHeightForWidth())
        list = m_list->totalHeightForWidth(width);
    // The 1 and the first 2 are the divider and the progress strip. With a header of 56, a list of
    // 300 and a footer of 33 the sum is 361, and with the footer and its divider 395.
    int height = m_header->sizeHint().height() + 1 + 2 + list + 2;
    if (m_footer)
        height += 1 + m_footer->sizeHint().height();
    return height;
}

void CommandPalettePage::open(int index)
{
    if (m_closed || m_shown.isEmpty())
        return;
    // Protects at() from an index outside the list; the empty list has been ruled out above.
    index = std::clamp(index, 0, int(m_shown.size()) - 1);
    const CommandPaletteEntry &entry = m_shown.at(index);
    // Choosing an unavailable entry does nothing and leaves the palette open.
    if (entry.disabledReason)
        return;
    close(entry.selection);
}

void CommandPalettePage::close(std::optional<CommandPaletteSelection> selection)
{
    if (m_closed)
        return;
    // Set before the callback, which hides the page and could lead back here; the second call then
    // returns at once.
    m_closed = true;
    m_debounce->stop();
    // The callback is moved into a local variable, so it stays valid while it runs even if the
    // page goes away.
    if (auto finished = std::move(onFinished))
        finished(std::move(selection));
}

bool CommandPalettePage::isCloseKey(const QKeyEvent *event)
{
    // Accepts Control and Meta alike, since Qt maps the Command key to Control on macOS. K without
    // either of them remains ordinary text.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    return (event->key() == Qt::Key_K && command) || event->key() == Qt::Key_Escape;
}

// Answers whether the key was used; keys it declines go on to the field as normal editing.
bool CommandPalettePage::handleKey(QKeyEvent *event)
{
    const int key = event->key();
    if (isCloseKey(event)) {
        dismiss();
        return true;
    }
    // Stands after the close keys, so Escape works with an empty list too, and before the modulo
    // below, which must not divide by zero.
    if (m_shown.isEmpty())
        return false;
    const int count = int(m_shown.size());
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        m_keyboardNavigation = true;
        // Adding count keeps the value from turning negative, so the ends join up: with 5 rows, Up
        // from 0 gives (0 - 1 + 5) % 5 = 4, and Down from 4 gives 10 % 5 = 0. Unavailable rows are
        // not skipped.
        m_activeIndex = (m_activeIndex + (key == Qt::Key_Down ? 1 : -1) + count) % count;
        applyActive();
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
    // Waits for the event loop, so freshly built rows have their positions. The list may have
    // changed by then, hence the new bounds check.
    QTimer::singleShot(0, this, [this] {
        if (m_closed || m_activeIndex < 0 || m_activeIndex >= m_shown.size())
            return;
        if (QWidget *row = m_rows.value(m_shown.at(m_activeIndex).key))
            m_scroll->ensureWidgetVisible(row, 0, 0);
    });
}

bool CommandPalettePage::eventFilter(QObject *watched, QEvent *event)
{
    // Answering true keeps the key from the line edit, which would otherwise act on Enter and the
    // arrows itself.
    if (watched == m_field && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    // Ctrl+K would otherwise be claimed by the field's own editing shortcut.
    if (watched == m_field && event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_K && (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            // An accepted override makes Qt deliver Ctrl+K as a normal key press instead of a
            // shortcut, and the branch above then closes the palette.
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Receives the keys that the focused child did not use, so closing also works while a row or
// button has the focus.
void CommandPalettePage::keyPressEvent(QKeyEvent *event)
{
    if (isCloseKey(event)) {
        event->accept();
        dismiss();
        return;
    }
    // Enter on a focused button inside (a menu row, the close button) presses it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            button && isAncestorOf(button) && button->isEnabled()) {
            event->accept();
            button->click();
            return;
        }
    }
    // Nothing the palette leaves unhandled may reach the page underneath; the modal
    // layer stops it.
    event->ignore();
}

void CommandPalettePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_fullScreen) {
        // The full-screen page covers the whole area and needs neither border nor rounded corners.
        painter.fillRect(rect(), colors::pageBackground);
        return;
    }
    // The content keeps clear of the rounded corners.
    QPainterPath path;
    // The half pixel keeps the 1 px border on whole pixels and inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(path, colors::white);
    painter.setPen(QPen(colors::line, 1));
    painter.drawPath(path);
}

// Yields the chosen entry, or nothing when the palette was dismissed or destroyed. The controller
// must stay alive while the palette is open.
QCoro::Task<std::optional<CommandPaletteSelection>> showCommandPalette(QWidget *context,
                                                                       QList<CommandPaletteAction> actions,
                                                                       AppController &controller,
                                                                       const AreaRegistry &areas)
{
    // Decided once on opening; a window resized later keeps the form it started with.
    const bool fullScreen = !isDesktopLayout(context);
    auto *page = new CommandPalettePage(controller, std::move(actions), areas.searchProviders(), fullScreen);
    const ResultSlot slot;
    // Shared between the callback and this coroutine, so the choice can still be read when the
    // page is gone.
    const auto chosen = std::make_shared<std::optional<CommandPaletteSelection>>();
    const QPointer<CommandPalettePage> guard(page);
    page->onFinished = [slot, chosen, guard](std::optional<CommandPaletteSelection> selection) {
        *chosen = std::move(selection);
        // The choice is stored before this call, because completing the slot lets the coroutine go
        // on to read it.
        slot.complete();
        // Hiding the palette ends its modal layer, which gives the focus back.
        if (guard)
            guard->hide();
    };
    // A page destroyed without closing, for example together with its window, would otherwise
    // leave the caller waiting forever. The result is then empty.
    QObject::connect(page, &QObject::destroyed, [slot] { slot.complete(); });

    ModalLayer *layer = ModalLayer::open(context, page, [](const QRect &area, QWidget *content) {
        // The layer passes back the page it was opened with, so the cast is valid.
        auto *palette = static_cast<CommandPalettePage *>(content);
        if (palette->isFullScreen())
            return area;
        return dialogPlace(area, palette);
    });
    QObject::connect(layer, &ModalLayer::dismissRequested, page, [guard] {
        if (guard)
            guard->dismiss();
    });
    // Follows the opening of the layer, because a widget has to be visible to take the focus.
    page->field()->setFocus(Qt::PopupFocusReason);

    co_await slot;
    co_return *chosen;
}

} // namespace torvana
