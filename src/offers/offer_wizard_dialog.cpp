/*
 * Runs the five-step offer wizard as a dialog and hands its lines and closing text to the awaiting
 * caller. The user's choices live in members; rebuild() discards the visible frame and builds a
 * new one from them, while the text inputs are carried from build to build. The catalogue loads on
 * opening, and entering the last step sends the answers off for a draft whose prices the user
 * confirms. Both replies arrive in coroutines that check the dialog is still open before touching
 * it. Applying and rejecting both end in finish(), which fills a shared result holder before
 * closing.
 */
#include "offers/offer_wizard_dialog.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/failure_text.h"
#include "core/formatting.h"
#include "documents/document_dialog_opening.h"
#include "documents/invoice_line_units.h"
#include "documents/rich_notes_text.h"
#include "kit/app_combo_box.h"
#include "kit/app_group_label.h"
#include "kit/app_segmented.h"
#include "kit/app_step_header.h"
#include "kit/app_text_field.h"
#include "kit/button_style.h"
#include "kit/dialog_body_scroll.h"
#include "kit/dialog_surface.h"
#include "kit/document_email_alert.h"
#include "kit/flow_layout.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/sheet_choice_chip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "offers/offer_api.h"
#include "offers/offer_handset_controls.h"
#include "offers/offer_wizard_icons.h"
#include "platform/display_settings.h"
#include "platform/modal_layer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace torvana {

namespace {

// Indexed by m_step, which runs from 0 to 4. A further step also needs a case in validateStep()
// and buildStepBody(), and the fixed numbers 4 and 5 in goNext(), goBack(), buildHeader() and
// buildActions() have to follow.
const QStringList kOfferWizardStepTitles{QStringLiteral("Fachbereich"), QStringLiteral("Leistungen"),
                                         QStringLiteral("Details"), QStringLiteral("Rahmen"),
                                         QStringLiteral("Prüfen")};
const QString kOfferWizardCheckFields = QStringLiteral("Bitte prüfe die markierten Felder.");

// Lays its children out in columns: as many as fit at the minimum tile width, at most `columns`.
class OfferWizardGridLayout : public QLayout
{
public:
    // `spacing` serves both between columns and between rows. Handing the parent to QLayout
    // installs the layout on that widget.
    OfferWizardGridLayout(int columns, int minTile, int spacing, QWidget *parent)
        : QLayout(parent), m_columns(columns), m_minTile(minTile), m_gap(spacing)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    ~OfferWizardGridLayout() override
    {
        // QLayout does not free the items a subclass stores, so they are taken out and deleted
        // here. The widgets inside them belong to their parent widget and are not touched.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // value() returns null for an index out of range, which Qt relies on to end its loops over a
    // layout's items.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        // QList::takeAt needs a valid index, while QLayout expects null past the end; the
        // destructor's loop stops on that null.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Measuring runs the same pass as placing, with nothing applied, so the reported height and
    // the placed tiles cannot drift apart.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return QSize(m_minTile, heightForWidth(m_minTile)); }
    // The zero width lets the grid shrink below one tile. The height is the one of a single
    // column, since exactly one tile fits at m_minTile.
    QSize minimumSize() const override { return QSize(0, heightForWidth(m_minTile)); }
    // Tiles of one row take the row's height (cards), or keep their own (inputs).
    void setStretchRows(bool stretch) { m_stretchRows = stretch; }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    int columnsFor(int width) const
    {
        // n tiles need n widths but n - 1 gaps, so one gap is added to the width before dividing.
        // With tiles of 220 and gaps of 8, a width of 676 gives 684 / 228 = 3 columns and 675
        // gives 2. The outer max keeps one column even when the width is below a single tile.
        return std::max(1, std::min(m_columns, int(std::floor(double(width + m_gap) / (m_minTile + m_gap)))));
    }
    static int itemHeight(QLayoutItem *item, int width)
    {
        // Wrapping content is asked for its height at the tile's real width; its size hint would
        // be for another width.
        return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    }
    // Walks the tiles row by row and returns the height they take. With `apply` false nothing is
    // moved, which lets heightForWidth() use it from a const context.
    int arrange(const QRect &rect, bool apply) const
    {
        // Items of hidden widgets report themselves empty. Leaving them out lets the next tile
        // move up instead of leaving a hole.
        QList<QLayoutItem *> shown;
        for (QLayoutItem *item : m_items)
            if (!item->isEmpty())
                shown.append(item);
        const int columns = columnsFor(rect.width());
        // Whole-number division may leave a few pixels free at the right: 702 wide with three
        // columns and gaps of 8 gives tiles of 228 and 2 pixels over. A single column takes the
        // full width.
        const int tile = columns > 1 ? (rect.width() - (columns - 1) * m_gap) / columns : rect.width();
        int y = rect.y();
        for (qsizetype start = 0; start < shown.size(); start += columns) {
            int rowHeight = 0;
            for (qsizetype i = start; i < std::min(shown.size(), start + columns); ++i)
                rowHeight = std::max(rowHeight, itemHeight(shown.at(i), tile));
            for (qsizetype i = start; i < std::min(shown.size(), start + columns); ++i) {
                if (apply) {
                    const int x = rect.x() + int(i - start) * (tile + m_gap);
                    // The row's height is used in both cases to move on to the next row;
                    // stretching merely decides whether the shorter tiles are drawn that high as
                    // well.
                    const int height = m_stretchRows ? rowHeight : itemHeight(shown.at(i), tile);
                    shown.at(i)->setGeometry(QRect(x, y, tile, height));
                }
            }
            y += rowHeight + m_gap;
        }
        // Each row adds a gap after itself, so the last one is taken off again. Without the check
        // an empty grid would measure minus one gap.
        return shown.isEmpty() ? 0 : y - m_gap - rect.y();
    }

    QList<QLayoutItem *> m_items;
    int m_columns;
    int m_minTile;
    int m_gap;
    bool m_stretchRows = false;
};

// The grid comes back without a parent, and adding the children makes them its own. The caller has
// to put it into a layout, which then owns the whole branch.
QWidget *offerWizardGrid(const QList<QWidget *> &children, int columns, int minTile, int spacing,
                         const QString &label = QString(), bool stretchRows = false)
{
    auto *grid = new QWidget;
    auto *layout = new OfferWizardGridLayout(columns, minTile, spacing, grid);
    layout->setStretchRows(stretchRows);
    for (QWidget *child : children)
        layout->addWidget(child);
    if (!label.isEmpty())
        grid->setAccessibleName(label);
    return grid;
}

QWidget *offerWizardColumn(const QList<QWidget *> &children, int spacing)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    return column;
}

TextLabel *offerWizardText(const QString &text, double size, int weight, const QColor &color)
{
    auto *label = new TextLabel(text);
    label->setTextFont(size, weight);
    label->setTextColor(color);
    return label;
}

TextLabel *offerWizardHeading(const QString &text)
{
    TextLabel *heading = offerWizardText(text, 16, 700, colors::ink);
    // The description lets assistive tools announce the text as a heading, which the font alone
    // does not tell them.
    heading->setAccessibleDescription(QStringLiteral("Überschrift"));
    return heading;
}

// A white card with a heading above its content.
class OfferWizardCard : public QWidget
{
public:
    // The card takes over the content widget. An empty title adds no heading row, so the content
    // starts at the top padding.
    OfferWizardCard(const QString &title, QWidget *content)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 16);
        column->setSpacing(12);
        if (!title.isEmpty())
            column->addWidget(offerWizardHeading(title));
        column->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors::line, 1));
        painter.setBrush(colors::white);
        // Insetting by half a pixel centres the one-pixel pen on whole pixels, which keeps the
        // border sharp and inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// A selectable card of the wizard: radio style with an icon badge, or checkbox style.
class OfferWizardChoiceCard : public QAbstractButton
{
public:
    // The look is fixed when the card is made: `selected` picks the icon colours here, so a
    // changed selection shows after a rebuild has made new cards. Passing an icon gives the radio
    // style, passing none the checkbox style.
    OfferWizardChoiceCard(const QString &title, const std::optional<QString> &subtitle,
                          std::optional<OfferWizardIcon> icon, bool selected, std::function<void()> onTap)
        : m_icon(icon)
    {
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(68);
        setAccessibleName(title);
        const PrimaryTones tones = themePrimaryTones(colors::primary);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        if (icon) {
            auto *badge = new IconView(Icon(*icon), 22, selected ? colors::white : tones.dark, this);
            badge->setFixedSize(40, 40);
            // The children let mouse events through, so a press on the icon or on either text
            // still reaches the button beneath.
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Kept so that paintEvent() can draw the round backing exactly where the layout has
            // put the icon.
            m_badge = badge;
            row->addWidget(badge, 0, Qt::AlignVCenter);
        } else {
            auto *box = new IconView(Icon(selected ? IconKind::checkCircleFilled : IconKind::checkCircle), 22,
                                     selected ? colors::primary : colors::hint, this);
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(box, 0, Qt::AlignVCenter);
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        TextLabel *titleLabel = offerWizardText(title, 15, 700, colors::ink);
        titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(titleLabel);
        if (subtitle && !subtitle->isEmpty()) {
            TextLabel *sub = offerWizardText(*subtitle, 13, 400, colors::muted);
            sub->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(sub);
        }
        row->addLayout(texts, 1);
        // In the radio style the leading place is taken by the badge, so the selected mark goes to
        // the right end. The checkbox style shows its state in the leading icon.
        if (icon && selected) {
            auto *check = new IconView(Icon(IconKind::checkCircleFilled), 20, colors::primary, this);
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(check, 0, Qt::AlignVCenter);
        }
        // The callback may rebuild the dialog and so discard this very card. That works because
        // rebuild() releases the old frame with deleteLater(), after the click has been handled.
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    }
    bool hasHeightForWidth() const override { return true; }
    // The minimum height of 68 has to be repeated here, because the dialog adds up heights for a
    // width and a long subtitle may need more than that.
    int heightForWidth(int width) const override { return std::max(68, layout()->heightForWidth(width)); }
    QSize sizeHint() const override { return QSize(240, heightForWidth(240)); }

protected:
    // Left empty so that a click does not flip the checked state by itself. The state comes from
    // the dialog's members through a rebuild; otherwise tapping the trade already chosen would
    // paint it as unselected for a moment.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (!selected) {
            painter.setPen(Qt::NoPen);
            // A faint shape one pixel lower is painted first and then covered by the card, which
            // leaves a thin shadow along the bottom edge.
            painter.setBrush(withAlpha(colors::ink, 10));
            painter.drawRoundedRect(box.translated(0, 1), 14, 14);
        }
        painter.setPen(QPen(selected ? colors::primary : colors::fieldBorder, selected ? 2 : 1));
        painter.setBrush(selected ? colors::lightTint : colors::white);
        painter.drawRoundedRect(box, 14, 14);
        if (m_badge) {
            const PrimaryTones tones = themePrimaryTones(colors::primary);
            painter.setPen(Qt::NoPen);
            painter.setBrush(selected ? colors::primary : tones.light);
            painter.drawEllipse(QRectF(m_badge->geometry()));
        }
        // This paintEvent() replaces the button's own painting, focus mark included, so the ring
        // for keyboard users has to be drawn here.
        if (hasFocus()) {
            painter.setPen(QPen(colors::primary, 2, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 12, 12);
        }
    }

private:
    std::optional<OfferWizardIcon> m_icon;
    QWidget *m_badge = nullptr;
};

// The skeleton of a step while the service answers: light bars, 64 high.
QWidget *offerWizardSkeleton(int bars)
{
    class Bar : public QWidget
    {
    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors::disabledTile);
            painter.drawRoundedRect(QRectF(rect()), 12, 12);
        }
    };
    QList<QWidget *> children;
    for (int i = 0; i < bars; ++i) {
        auto *bar = new Bar;
        bar->setFixedHeight(64);
        children << bar;
    }
    QWidget *column = offerWizardColumn(children, 10);
    column->setObjectName(QStringLiteral("offer-wizard-skeleton"));
    column->setAccessibleName(QStringLiteral("Wird geladen"));
    return column;
}

// A grey unit text at the end of a single-line input, and a prefix before it.
class OfferWizardAffixes : public QObject
{
public:
    // The helper is a child of the line edit and goes with it, which is why callers create it with
    // new and keep no pointer. An empty prefix or suffix creates no label.
    OfferWizardAffixes(QLineEdit *line, const QString &prefix, const QString &suffix)
        : QObject(line), m_line(line)
    {
        auto make = [line](const QString &text, const QString &key) -> TextLabel * {
            if (text.isEmpty())
                return nullptr;
            auto *label = new TextLabel(text, line);
            label->setObjectName(key);
            label->setTextFont(14, 400);
            label->setTextColor(colors::muted);
            label->setWrapping(false);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            return label;
        };
        m_prefix = make(prefix, QStringLiteral("offer-wizard-prefix"));
        m_suffix = make(suffix, QStringLiteral("offer-wizard-unit"));
        line->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The labels are placed by hand, not by a layout, so they have to follow each new size of
        // the input and its first showing.
        if (watched == m_line && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        // The event is just observed; returning true would keep the input from handling its own
        // resize.
        return false;
    }

private:
    void place()
    {
        // Text margins keep what is typed from running under the labels. A suffix 30 wide starts
        // 44 pixels before the right edge and reserves 36 pixels; a prefix 10 wide starts at 14
        // and reserves 12.
        int left = 0;
        int right = 0;
        if (m_suffix) {
            const int width = m_suffix->sizeHint().width();
            m_suffix->setGeometry(m_line->width() - 14 - width, 0, width, m_line->height());
            m_suffix->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
            right = width + 6;
        }
        if (m_prefix) {
            const int width = m_prefix->sizeHint().width();
            m_prefix->setGeometry(14, 0, width, m_line->height());
            m_prefix->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
            left = width + 2;
        }
        m_line->setTextMargins(left, 0, right, 0);
    }

    QLineEdit *m_line;
    TextLabel *m_prefix = nullptr;
    TextLabel *m_suffix = nullptr;
};

QString offerWizardBillingLabel(const QString &code)
{
    if (code == QLatin1String("FLAT"))
        return QStringLiteral("Pauschal");
    if (code == QLatin1String("MEASURED"))
        return QStringLiteral("Nach Aufmaß");
    if (code == QLatin1String("TIME"))
        return QStringLiteral("Nach Aufwand");
    // A code without a wording here is shown as it came, so the option can still be chosen.
    return code;
}

// A one-of-several choice: segments for fewer than three options, pills otherwise.
QWidget *offerWizardChoices(const QList<std::pair<QString, QString>> &options, const QString &current,
                            const QString &label, std::function<void(const QString &)> onChosen)
{
    if (options.size() < 3) {
        AppSegmented::Options segments;
        for (const auto &[code, text] : options)
            segments.append({code, text});
        auto *control = new AppSegmented(
            segments, current, [onChosen](const QVariant &value) { onChosen(value.toString()); }, label);
        // Segments are addressed by position, which holds because they were appended in the order
        // of `options`.
        for (int i = 0; i < control->count(); ++i)
            control->segment(i)->setObjectName(QStringLiteral("offer-wizard-choice-") + options.at(i).first);
        return control;
    }
    auto *wrap = new QWidget;
    wrap->setAccessibleName(label);
    auto *flow = new FlowLayout(8, 8, wrap);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto &[code, text] : options) {
        // A plain copy for the lambda, since structured bindings cannot be captured in standard
        // C++ before C++20.
        const QString chosen = code;
        auto *chip = new SheetChoiceChip(
            text, code == current, [onChosen, chosen] { onChosen(chosen); }, text, true, wrap);
        chip->setObjectName(QStringLiteral("offer-wizard-choice-") + code);
        flow->addWidget(chip);
    }
    return wrap;
}

} // namespace

OfferWizardDialog::OfferWizardDialog(AppController &controller, QString currency, int existingNotesLength,
                                     QWidget *parent)
    : QDialog(parent), m_controller(controller), m_currency(std::move(currency)),
      m_existingNotesLength(existingNotesLength),
      m_outcome(std::make_shared<std::optional<OfferWizardResult>>())
{
    setObjectName(QStringLiteral("offer-wizard"));
    setWindowTitle(QStringLiteral("Angebots-Assistent"));
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    // Makes an input of the fourth step, index 3. These three inputs live as long as the dialog
    // and keep their text over each rebuild. They start hidden because, as direct children without
    // a layout, they would otherwise show in the dialog's corner.
    auto step4 = [this](const QString &key, AppTextFieldOptions options) {
        options.key = key;
        auto *field = new AppTextField(options, this);
        field->hide();
        return field;
    };
    AppTextFieldOptions rate;
    rate.label = QStringLiteral("Stundensatz (netto)");
    rate.helperText = QStringLiteral("Für Stunden und Zusatzarbeiten");
    rate.keyboardType = FieldKeyboardType::decimal;
    m_hourlyRate = step4(QStringLiteral("offer-wizard-hourly-rate"), rate);
    if (TextLabel *helper = m_hourlyRate->helperLabel())
        helper->setMaxLines(2);
    new OfferWizardAffixes(m_hourlyRate->lineEdit(), QString(), QStringLiteral("€/Std."));
    // Typing takes the old error away at once; the new text is checked when the user presses on.
    connect(m_hourlyRate, &AppTextField::textChanged, this,
            [this] { clearError(QStringLiteral("hourlyRate")); });
    AppTextFieldOptions period;
    period.label = QStringLiteral("Ausführungszeitraum");
    period.hint = QStringLiteral("z. B. KW 44–45/2026");
    period.maxLength = 120;
    m_executionPeriod = step4(QStringLiteral("offer-wizard-execution-period"), period);
    AppTextFieldOptions deposit;
    deposit.label = QStringLiteral("Anzahlung (optional)");
    deposit.keyboardType = FieldKeyboardType::decimal;
    m_deposit = step4(QStringLiteral("offer-wizard-deposit"), deposit);
    new OfferWizardAffixes(m_deposit->lineEdit(), QString(), QStringLiteral("%"));
    connect(m_deposit, &AppTextField::textChanged, this,
            [this] { clearError(QStringLiteral("depositPercent")); });

    // A changed text scale can move the dialog over one of the width limits, so the whole frame is
    // built again and not just repainted.
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] { rebuild(); });
    rebuild();
    // The coroutine runs straight away up to its first wait. The returned task is dropped, and the
    // reply is handled later while the dialog is already in use.
    loadCatalog();
}

OfferWizardDialog::~OfferWizardDialog()
{
    // From here on rebuild() and finish() return at once, whatever still calls them while the
    // dialog goes.
    m_closed = true;
}

double OfferWizardDialog::textScale() const
{
    return DisplaySettings::instance().textScale();
}

bool OfferWizardDialog::notesTooLong() const
{
    // Without a draft there is no closing text to add, so nothing counts as too long.
    return m_draft && offerWizardNotesTooLong(m_existingNotesLength, m_draft->notes);
}

void OfferWizardDialog::reject()
{
    // QDialog sends Escape and closing here, as does the header's close button, so each of them
    // ends without a result.
    finish(std::nullopt);
}

void OfferWizardDialog::finish(std::optional<OfferWizardResult> result)
{
    // The first ending wins. A second call, for example a reject() set off by the closing itself,
    // must not overwrite a result already stored.
    if (m_closed)
        return;
    m_closed = true;
    *m_outcome = std::move(result);
    // The holder is filled before done(), because the waiting caller may read it as soon as the
    // dialog reports that it has finished.
    done(*m_outcome ? QDialog::Accepted : QDialog::Rejected);
}

// --- Catalogue and trade ---

QCoro::Task<void> OfferWizardDialog::loadCatalog()
{
    // Turns null when the dialog is destroyed during the wait. After each co_await it has to be
    // tested before any member is read.
    QPointer self(this);
    m_loading = true;
    m_loadFailed = false;
    rebuild();
    AppController &controller = m_controller;
    std::optional<QList<OfferWizardTrade>> trades;
    try {
        const QJsonValue reply = co_await fetchOfferWizardCatalog(controller);
        trades = parseOfferWizardCatalog(reply);
    } catch (...) {
        // A failed request and a reply with a broken list end alike: no trades, and the error view
        // with its retry button.
        trades.reset();
    }
    // `self` comes first because m_closed is itself a member and may be gone. A closed dialog that
    // still exists is left alone as well.
    if (!self || m_closed)
        co_return;
    m_loading = false;
    if (!trades) {
        // A catalogue loaded earlier stays.
        m_loadFailed = true;
        rebuild();
        co_return;
    }
    m_catalog = *trades;
    const std::optional<QString> remembered = readOfferWizardLastTrade(controller.preferences());
    // The remembered trade is preselected just while none is chosen, so a reload does not override
    // the user's choice. An id the catalogue no longer holds selects nothing.
    if (!m_trade && remembered) {
        for (const OfferWizardTrade &trade : *m_catalog) {
            if (trade.id == *remembered) {
                selectTrade(trade);
                break;
            }
        }
    }
    rebuild();
}

void OfferWizardDialog::selectTrade(const OfferWizardTrade &trade)
{
    // Tapping the current trade again must not throw away the answers already given for it.
    if (m_trade && m_trade->id == trade.id)
        return;
    // These inputs belong to the former trade's questions. They are released later instead of at
    // once, since one of them may still be handling an event.
    for (const QPointer<AppTextField> &field : std::as_const(m_inputs))
        if (field)
            field->deleteLater();
    m_inputs.clear();
    m_fieldErrors.clear();
    // What depends on the trade is reset from here on: works, answers, checklist and billing.
    // Pricing mode, hourly rate, period and deposit stay. The method does not rebuild, so the
    // caller has to do that.
    m_trade = trade;
    m_selectedWorks.clear();
    m_answers = offerWizardDefaultAnswers(trade);
    m_checklistIds.clear();
    for (const OfferWizardChecklistItem &item : trade.checklist)
        if (item.preselected)
            m_checklistIds.insert(item.id);
    // The trade's first billing mode becomes the default; a trade without any leaves the choice
    // empty and the request sends null.
    m_billing =
        trade.billingModes.isEmpty() ? std::nullopt : std::optional<QString>(trade.billingModes.first());
    m_stepError.clear();
}

void OfferWizardDialog::toggleWork(const QString &workId)
{
    m_stepError.clear();
    // The set answers whether a work is chosen, and the list is then refilled in the trade's
    // order. With works A, B and C, tapping C and then A gives A, C. An id that occurs twice is
    // taken once.
    QSet<QString> on(m_selectedWorks.begin(), m_selectedWorks.end());
    if (on.contains(workId))
        on.remove(workId);
    else
        on.insert(workId);
    m_selectedWorks.clear();
    for (const OfferWizardWork &work : m_trade->works)
        if (on.contains(work.id) && !m_selectedWorks.contains(work.id))
            m_selectedWorks << work.id;
    rebuild();
}

// --- Steps ---

bool OfferWizardDialog::validateStep()
{
    // Starting empty makes corrected fields lose their mark. The keys put in below are looked up
    // again when the step is drawn, so the forms work/field, "labor/" plus work, "hourlyRate" and
    // "depositPercent" have to match there.
    m_fieldErrors.clear();
    m_stepError.clear();
    switch (m_step) {
    case 0:
        if (!m_trade)
            m_stepError = QStringLiteral("Bitte wähle einen Fachbereich.");
        break;
    case 1:
        if (m_selectedWorks.isEmpty())
            m_stepError = QStringLiteral("Bitte wähle mindestens eine Leistung.");
        break;
    case 2:
        for (const OfferWizardWork &work : m_trade->works) {
            // Answers exist for works that are not chosen too; their required questions must not
            // hold the user up.
            if (!m_selectedWorks.contains(work.id))
                continue;
            for (const OfferWizardField &field : work.fields) {
                const std::optional<QString> error =
                    offerWizardFieldError(field, m_answers.value(work.id).value(field.id));
                if (error)
                    m_fieldErrors.insert(work.id + QLatin1Char('/') + field.id, *error);
            }
            if (m_pricingMode == kOfferWizardMaterialAndLabor && work.splitsLabor) {
                // laborInput() makes the input when there is none yet, so its text can be read
                // without a null check. An untouched one is empty and passes.
                const std::optional<QString> error = offerWizardLaborHoursError(laborInput(work.id)->text());
                if (error)
                    m_fieldErrors.insert(laborKey(work.id), *error);
            }
        }
        break;
    case 3:
        // Both numbers may stay empty. The rate is capped at 100000 and the deposit, a percentage,
        // at 100.
        if (const std::optional<QString> error =
                offerWizardNumberError(m_hourlyRate->text(), false, kOfferWizardMaxAmount))
            m_fieldErrors.insert(QStringLiteral("hourlyRate"), *error);
        if (const std::optional<QString> error = offerWizardNumberError(m_deposit->text(), false, 100))
            m_fieldErrors.insert(QStringLiteral("depositPercent"), *error);
        break;
    default:
        break;
    }
    // One notice above the step sums up all marked fields, and its text also serves as the sign
    // that the step did not pass.
    if (!m_fieldErrors.isEmpty())
        m_stepError = kOfferWizardCheckFields;
    return m_stepError.isEmpty();
}

void OfferWizardDialog::goNext()
{
    const bool passed = validateStep();
    if (passed)
        m_step = std::min(m_step + 1, 4);
    // Each entry to the last step asks for a new draft, because goBack() has dropped the previous
    // one. requestDraft() rebuilds by itself, hence the return.
    if (passed && m_step == 4) {
        m_notesShown = false;
        requestDraft();
        return;
    }
    // Scrolling to the top is wanted in both cases: a new step starts there, and after a failed
    // check the notice sits there.
    rebuild(true);
}

void OfferWizardDialog::goBack()
{
    // Going back checks nothing and loses no answer; the step is checked again on the way forward.
    m_stepError.clear();
    m_fieldErrors.clear();
    if (m_step == 4) {
        // A reply still under way belongs to answers that may change now.
        ++m_requestCounter;
        m_draft.reset();
        m_draftError.reset();
        m_drafting = false;
    }
    m_step = std::max(0, m_step - 1);
    rebuild(true);
}

void OfferWizardDialog::clearError(const QString &key)
{
    // Inputs call this on each keystroke. Leaving early when the key had no error spares a full
    // rebuild for ordinary typing.
    if (!m_fieldErrors.remove(key))
        return;
    // With the last marked field the notice above the step goes too. The rebuild that follows
    // keeps the inputs and their focus, so typing can go on.
    if (m_fieldErrors.isEmpty())
        m_stepError.clear();
    rebuild();
}

QString OfferWizardDialog::laborKey(const QString &workId)
{
    // The same key finds the input in m_inputs and its message in m_fieldErrors. Question inputs
    // use questionKey() for the first and work/field for the second.
    return QStringLiteral("labor/") + workId;
}

QString OfferWizardDialog::questionKey(const QString &workId, const QString &fieldId)
{
    // A control character apart the two: a "/" inside an id cannot make two questions share an input.
    return QStringLiteral("field/") + workId + QChar(0x1f) + fieldId;
}

AppTextField *OfferWizardDialog::laborInput(const QString &workId)
{
    // Each work gets one hours input, made on first use and kept in m_inputs. Its text therefore
    // survives step changes and a switch of the pricing mode that takes it off the screen. It may
    // come back hidden, so the caller has to show it.
    const QString key = laborKey(workId);
    if (AppTextField *existing = m_inputs.value(key))
        return existing;
    AppTextFieldOptions options;
    options.label = QStringLiteral("Arbeitszeit (optional)");
    options.helperText = QStringLiteral("Geschätzte Stunden für diese Leistung");
    options.hint = QStringLiteral("z. B. 10");
    options.keyboardType = FieldKeyboardType::decimal;
    options.key = QStringLiteral("offer-wizard-labor-") + workId;
    auto *field = new AppTextField(options, this);
    new OfferWizardAffixes(field->lineEdit(), QString(), QStringLiteral("Std."));
    connect(field, &AppTextField::textChanged, this, [this, key] { clearError(key); });
    m_inputs.insert(key, field);
    return field;
}

AppTextField *OfferWizardDialog::questionInput(const OfferWizardWork &work, const OfferWizardField &field,
                                               const QString &initial)
{
    // Work and field ids come from the catalogue and may hold a "/" themselves: the input keeps
    // both as they are instead of reading them back out of its key.
    const QString key = questionKey(work.id, field.id);
    // An input that exists keeps its own text; `initial` counts at its creation alone.
    if (AppTextField *existing = m_inputs.value(key))
        return existing;
    AppTextFieldOptions options;
    options.label = field.label + (field.required ? QStringLiteral(" *") : QString());
    options.helperText = field.helper.value_or(QString());
    options.key = QStringLiteral("offer-wizard-field-") + work.id + QLatin1Char('/') + field.id;
    const bool number = field.type == QLatin1String("NUMBER");
    options.keyboardType = number ? FieldKeyboardType::decimal : FieldKeyboardType::text;
    if (!number)
        options.maxLength = kOfferWizardTextLimit;
    auto *edit = new AppTextField(options, this);
    if (TextLabel *helper = edit->helperLabel())
        helper->setMaxLines(2);
    if (field.unit)
        new OfferWizardAffixes(edit->lineEdit(), QString(), *field.unit);
    // The text is set before the connection below, so filling the input does not count as an edit
    // and cannot start a rebuild in the middle of a build.
    edit->setText(initial);
    const QString workId = work.id;
    const QString fieldId = field.id;
    const QString errorKey = workId + QLatin1Char('/') + fieldId;
    // Each keystroke goes to m_answers, and that map is what the checks and the request read. The
    // ids are captured as copies because the references passed in need not outlive this call.
    connect(edit, &AppTextField::textChanged, this, [this, workId, fieldId, errorKey](const QString &text) {
        m_answers[workId][fieldId] = text;
        clearError(errorKey);
    });
    m_inputs.insert(key, edit);
    return edit;
}

// --- Draft and take-over ---

QCoro::Task<void> OfferWizardDialog::requestDraft()
{
    QPointer self(this);
    if (!m_trade)
        co_return;
    // Numbers the request so that a late reply can be recognised. If request 3 is under way, going
    // back raises the counter to 4 and going on again to 5; when reply 3 then arrives, 3 differs
    // from 5 and it is ignored.
    const int number = ++m_requestCounter;
    m_drafting = true;
    m_draftError.reset();
    m_draft.reset();
    // Shows the skeleton while the service works; m_drafting has to be set before.
    rebuild(true);

    OfferWizardDraftInput request;
    request.trade = *m_trade;
    request.selectedWorkIds = m_selectedWorks;
    request.answers = m_answers;
    // Hours are collected for each work of the trade, empty where no input was made.
    // offerWizardDraftRequest() decides which of them count.
    for (const OfferWizardWork &work : m_trade->works) {
        const AppTextField *hours = m_inputs.value(laborKey(work.id));
        request.laborHours.insert(work.id, hours ? hours->text() : QString());
    }
    request.pricingMode = m_pricingMode;
    request.checklistIds = m_checklistIds;
    request.billing = m_billing;
    request.hourlyRate = m_hourlyRate->text();
    request.executionPeriod = m_executionPeriod->text();
    request.depositPercent = m_deposit->text();
    // The body is complete before the wait starts, so later edits cannot change a request that is
    // already under way.
    const QJsonObject body = offerWizardDraftRequest(request);

    AppController &controller = m_controller;
    std::optional<OfferWizardDraft> draft;
    std::optional<QString> failure;
    try {
        const QJsonValue reply = co_await requestOfferWizardDraft(controller, body);
        draft = OfferWizardDraft::fromJson(reply);
    } catch (const ApiError &error) {
        // The service's own sentence, never a gateway's HTML page.
        const QString message = error.message;
        failure = message.trimmed().isEmpty() || isMarkupMessage(message)
                      ? QStringLiteral("Die Positionen konnten nicht erstellt werden.")
                      : message;
    } catch (...) {
        failure = QStringLiteral("Die Positionen konnten nicht erstellt werden.");
    }
    // Only the newest request of a dialog still open changes it.
    if (!self || m_closed || m_requestCounter != number)
        co_return;
    m_drafting = false;
    // A failed request leaves the user on the review step with the message and a retry, which
    // sends the current answers again.
    if (!draft) {
        m_draftError = failure;
        rebuild();
        co_return;
    }
    // Inputs of an earlier draft make way for a new set, one per line. From here on the input at
    // index i belongs to line i, which priceTexts(), reviewLine() and refreshReview() rely on.
    for (const QPointer<AppTextField> &old : std::as_const(m_priceInputs))
        if (old)
            old->deleteLater();
    m_priceInputs.clear();
    for (qsizetype i = 0; i < draft->lines.size(); ++i) {
        const OfferWizardDraftLine &line = draft->lines.at(i);
        AppTextFieldOptions options;
        options.hint = QStringLiteral("Preis");
        options.maxLength = 14;
        options.keyboardType = FieldKeyboardType::decimal;
        options.key = QStringLiteral("offer-wizard-price-") + QString::number(i);
        auto *price = new AppTextField(options, this);
        // Hidden until reviewLine() has put it into its row.
        price->hide();
        price->lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        price->lineEdit()->setAccessibleName(QStringLiteral("Einzelpreis netto ") + line.description);
        new OfferWizardAffixes(price->lineEdit(),
                               m_currency == QLatin1String("EUR") ? QStringLiteral("€ ")
                                                                  : m_currency + QLatin1Char(' '),
                               QString());
        // A line without a proposed price starts empty, not at 0,00. The text is set before the
        // signal is connected, so the totals are not worked out for a half-built list.
        price->setText(line.unitPrice ? formatDecimal(*line.unitPrice, DecimalFormat{false, 2, 2})
                                      : QString());
        // A new price updates the texts in place and does not rebuild, so the cursor stays where
        // it is.
        connect(price, &AppTextField::textChanged, this, [this] { refreshReview(); });
        m_priceInputs.append(price);
    }
    // Moved last, since the loop still reads the lines; the rebuild then finds the draft and its
    // price inputs together.
    m_draft = std::move(draft);
    rebuild();
}

QStringList OfferWizardDialog::priceTexts() const
{
    QStringList texts;
    // A vanished input still adds an empty text, so the positions keep matching the draft's lines.
    for (const QPointer<AppTextField> &price : m_priceInputs)
        texts << (price ? price->text() : QString());
    return texts;
}

bool OfferWizardDialog::anyPriceInvalid() const
{
    for (const QString &text : priceTexts())
        if (offerWizardPriceValue(text).invalid())
            return true;
    return false;
}

void OfferWizardDialog::apply()
{
    // The button is already disabled in these cases; testing again here keeps the rule when the
    // call comes some other way.
    if (!m_draft || !m_trade || anyPriceInvalid() || notesTooLong())
        return;
    // The trade is remembered on take-over, so a wizard that was cancelled leaves the next
    // preselection unchanged.
    rememberOfferWizardTrade(m_controller.preferences(), m_trade->id);
    OfferWizardResult result;
    result.lines = offerWizardResultLines(m_draft->lines, priceTexts());
    result.notes = m_draft->notes;
    finish(result);
}

// --- Building ---

void OfferWizardDialog::resizeEvent(QResizeEvent *event)
{
    // Works out the four layout switches for the new size and rebuilds when one of them flips. The
    // formulas have to equal those in rebuild(); if they differed, each resize would ask for yet
    // another build.
    QDialog::resizeEvent(event);
    const QWidget *host = window();
    const bool compact = host->width() < 600;
    const bool scrolls = host->height() < 640 || textScale() > 1.3;
    const bool stacked = width() / std::max(1.0, textScale()) < 300;
    const int bodyWidth = width() - (compact ? 32 : 48);
    // Example at a dialog width of 420 in a narrow window: the body is 388 wide. At text scale 1
    // that leaves 356 and the price stays in one row; at 1.3 it leaves about 266 and the parts are
    // stacked.
    const bool rows = bodyWidth / std::max(1.0, textScale()) - 32 >= 300;
    // The rebuild waits for the event loop, because replacing the frame in the middle of its own
    // resizing would pull widgets away from the running layout. The row switch matters on the
    // review step alone.
    if (compact != m_compact || scrolls != m_headerScrolls || stacked != m_actionsStacked ||
        (m_step == 4 && rows != m_reviewRows))
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

void OfferWizardDialog::paintEvent(QPaintEvent *)
{
    // In a narrow window the dialog is plain white to its edges; the rounded surface is for wider
    // ones.
    if (!m_compact) {
        paintDialogSurface(this);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
}

// Adds up the frame's parts at the given width. Margins and spacing of that layout are not
// counted, which fits as long as rebuild() sets them to 0.
int OfferWizardDialog::heightForWidth(int width) const
{
    // Before the first build there is nothing to measure, so the base class answers.
    if (!m_frame || !m_frame->layout())
        return QDialog::heightForWidth(width);
    // The body counts with all of its content, not with the scroll area's own small hint:
    // the dialog is as high as what it shows, and the placer caps it at the room there is.
    int height = 0;
    QLayout *column = m_frame->layout();
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem *item = column->itemAt(i);
        QWidget *widget = item->widget();
        if (widget && widget->isHidden())
            continue;
        if (widget && widget == m_scroll && m_scroll->widget()) {
            // The scroll area never makes its content lower than the content's minimum.
            QWidget *body = m_scroll->widget();
            const int wanted = body->layout() && body->layout()->hasHeightForWidth()
                                   ? body->layout()->totalHeightForWidth(width)
                                   : body->sizeHint().height();
            height += std::max(wanted, body->minimumSizeHint().height());
            continue;
        }
        height += item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    }
    return height;
}

void OfferWizardDialog::rebuild(bool toTop)
{
    if (m_closed)
        return;
    // Focus and scroll position are noted before anything is taken apart, since hiding a focused
    // input moves the focus away.
    QPointer<QWidget> focused = QApplication::focusWidget();
    const int scrollValue = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // The inputs outlive the build; they go back to the dialog before the old frame goes.
    QList<QWidget *> kept;
    for (const QPointer<AppTextField> &field : std::as_const(m_inputs))
        if (field)
            kept << field;
    for (const QPointer<AppTextField> &field : std::as_const(m_priceInputs))
        if (field)
            kept << field;
    kept << m_hourlyRate << m_executionPeriod << m_deposit;
    for (QWidget *widget : kept) {
        // Reparenting saves the inputs from being deleted together with the old frame. It also
        // leaves them hidden, so each step has to show the ones it uses.
        widget->hide();
        widget->setParent(this);
    }
    if (m_frame) {
        m_outer->removeWidget(m_frame);
        m_frame->hide();
        // Deleted later because this call often comes from a signal of a widget inside the frame,
        // such as a card or the next button, which still has to return from its click.
        m_frame->deleteLater();
    }
    const QWidget *host = window();
    m_compact = host->width() < 600;
    m_headerScrolls = host->height() < 640 || textScale() > 1.3;
    // Before the dialog has been placed it may have no width yet; 860 stands in so that the first
    // build is not stacked by mistake.
    m_actionsStacked = (width() > 0 ? width() : 860) / std::max(1.0, textScale()) < 300;
    const int bodyWidth = width() - (m_compact ? 32 : 48);
    // First the step's side margins come off, 16 or 24 on each side, and after scaling another 32
    // for the two paddings of 16 in the card that holds the lines.
    m_reviewRows = bodyWidth / std::max(1.0, textScale()) - 32 >= 300;

    m_frame = new QWidget(this);
    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_outer->addWidget(m_frame);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    const int side = m_compact ? 16 : 24;
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(side, 16, side, 20);
    contentColumn->setSpacing(14);
    if (!m_stepError.isEmpty()) {
        auto *notice = new DocumentEmailAlert(FeedbackSeverity::warning, m_stepError);
        notice->setObjectName(QStringLiteral("offer-wizard-step-error"));
        contentColumn->addWidget(notice);
    }
    contentColumn->addWidget(buildStepBody());
    // Takes up the spare height, so a short step stays at the top instead of being spread out.
    contentColumn->addStretch(1);

    QWidget *header = buildHeader();
    // In a low window or with large text the header moves into the scrolled part, which leaves the
    // fixed room to the content and the buttons.
    if (m_headerScrolls) {
        bodyColumn->addWidget(header);
        bodyColumn->addWidget(new HorizontalDivider(1));
    } else {
        column->addWidget(header);
        column->addWidget(new HorizontalDivider(1, m_frame));
    }
    bodyColumn->addWidget(content, 1);

    body->setAutoFillBackground(false);
    m_scroll = createDialogBodyScroll(body, QMargins(), QStringLiteral("offer-wizard-scroll"), m_frame);
    // The wizard's surface is white at every width, the full-screen one included.
    QPalette surface = m_scroll->viewport()->palette();
    surface.setColor(QPalette::Window, colors::white);
    m_scroll->viewport()->setPalette(surface);
    m_scroll->viewport()->setAutoFillBackground(true);
    column->addWidget(m_scroll, 1);
    column->addWidget(new HorizontalDivider(1, m_frame));
    column->addWidget(buildActions());
    // Fills the totals and sets the apply button. It has to come after buildStepBody() and
    // buildActions(), which create those widgets without their final state.
    refreshReview();
    m_frame->show();
    // The old position is restored from the event loop, since the new scroll bar has no range
    // before its layout has run. The guarded pointer covers another rebuild that replaces the
    // scroll area in between. With `toTop` the new area simply stays at its start.
    if (!toTop) {
        QPointer<QScrollArea> scroll = m_scroll;
        QTimer::singleShot(0, this, [scroll, scrollValue] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scrollValue);
        });
    }
    // Just an input carried over and shown again is visible at this point; buttons of the old
    // frame and inputs of another step do not get the focus back.
    if (focused && focused->isVisible())
        focused->setFocus();
    update();
    // Another step, or the same one grown: the layer places the dialog for its new height.
    updateGeometry();
}

QWidget *OfferWizardDialog::buildHeader()
{
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(m_compact ? 8 : 16, 8, m_compact ? 16 : 24, 12);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    auto *close = new QPushButton;
    close->setObjectName(QStringLiteral("offer-wizard-close"));
    close->setFixedSize(48, 48);
    setButtonVariant(close, ButtonVariant::text);
    close->setIcon(kitIcon(Icon(IconKind::close), colors::ink));
    close->setIconSize(QSize(22, 22));
    close->setToolTip(QStringLiteral("Schließen"));
    close->setAccessibleName(QStringLiteral("Schließen"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &OfferWizardDialog::reject);
    row->addWidget(close);
    TextLabel *title = offerWizardText(QStringLiteral("Angebots-Assistent"), 20, 700, colors::ink);
    title->setObjectName(QStringLiteral("offer-wizard-title"));
    title->setMaxLines(2);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    row->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(row);
    // From the second step on the trade's name follows the step title, so the user sees which
    // trade the questions are about.
    QString stepTitle = kOfferWizardStepTitles.at(m_step);
    if (m_step > 0 && m_trade)
        stepTitle += QStringLiteral(" · ") + m_trade->label;
    auto *steps = new AppStepHeader(m_step + 1, 5, stepTitle, header);
    steps->setObjectName(QStringLiteral("offer-wizard-step-header"));
    auto *stepsRow = new QHBoxLayout;
    stepsRow->setContentsMargins(m_compact ? 8 : 8, 0, 0, 0);
    stepsRow->addWidget(steps);
    column->addLayout(stepsRow);
    return header;
}

QWidget *OfferWizardDialog::buildActions()
{
    auto *bar = new QWidget;
    // The casts give both branches one type; the two layouts are unrelated pointers to the
    // conditional operator.
    auto *layout = m_actionsStacked ? static_cast<QBoxLayout *>(new QVBoxLayout(bar))
                                    : static_cast<QBoxLayout *>(new QHBoxLayout(bar));
    const int side = m_compact ? 16 : 24;
    layout->setContentsMargins(side, 12, side, 12);
    layout->setSpacing(10);

    QPushButton *back = nullptr;
    if (m_step > 0) {
        back = createButton(QStringLiteral("Zurück"), ButtonVariant::outlined,
                            m_step < 4 ? std::optional<IconKind>(IconKind::arrowBack) : std::nullopt);
        back->setObjectName(QStringLiteral("offer-wizard-back"));
        back->setMinimumHeight(48);
        connect(back, &QPushButton::clicked, this, &OfferWizardDialog::goBack);
    }
    QPushButton *primary = nullptr;
    if (m_step < 4) {
        primary = createButton(QStringLiteral("Weiter"), ButtonVariant::filled);
        primary->setObjectName(QStringLiteral("offer-wizard-next"));
        primary->setIcon(kitIcon(Icon(IconKind::arrowForward), colors::white));
        // Right-to-left direction puts the arrow behind the word.
        primary->setLayoutDirection(Qt::RightToLeft);
        // Without a catalogue no trade can be chosen, so the first step stays closed until it has
        // loaded. A missing trade alone leaves the button on, and validateStep() then explains
        // what is needed.
        primary->setEnabled(!(m_step == 0 && !m_catalog));
        connect(primary, &QPushButton::clicked, this, &OfferWizardDialog::goNext);
        // The former apply button goes with the old frame; without this refreshReview() could hold
        // on to a pointer to it.
        m_applyButton = nullptr;
    } else {
        primary = createButton(QStringLiteral("In Angebot übernehmen"), ButtonVariant::filled);
        primary->setObjectName(QStringLiteral("offer-wizard-apply"));
        primary->setIcon(kitIcon(Icon(OfferWizardIcon::checklist), colors::white));
        connect(primary, &QPushButton::clicked, this, &OfferWizardDialog::apply);
        m_applyButton = primary;
    }
    primary->setMinimumHeight(48);
    // In a QDialog an auto-default button reacts to Enter in an input. Switching it off keeps
    // Enter from moving on or applying by accident.
    primary->setAutoDefault(false);
    if (back)
        back->setAutoDefault(false);
    // Stacked, the main button comes first; side by side, the way back is on the left.
    if (m_actionsStacked) {
        layout->addWidget(primary);
        if (back)
            layout->addWidget(back);
    } else {
        // On the earlier steps both buttons share the width. On the last one the back button keeps
        // its own size, which leaves the rest to the longer apply text.
        if (back)
            layout->addWidget(back, m_step == 4 ? 0 : 1);
        layout->addWidget(primary, 1);
    }
    return bar;
}

QWidget *OfferWizardDialog::buildStepBody()
{
    switch (m_step) {
    case 0:
        return tradeStep();
    case 1:
        return worksStep();
    case 2:
        return detailsStep();
    case 3:
        return frameStep();
    default:
        return reviewStep();
    }
}

QWidget *OfferWizardDialog::errorView(const QString &message, const QString &retry,
                                      std::function<void()> onRetry)
{
    auto *alert = new DocumentEmailAlert(FeedbackSeverity::error, message);
    alert->setObjectName(QStringLiteral("offer-wizard-error"));
    QPushButton *button = createButton(retry, ButtonVariant::outlined, IconKind::refresh);
    button->setObjectName(QStringLiteral("offer-wizard-retry"));
    button->setMinimumHeight(44);
    connect(button, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] { onRetry(); });
    // The row with its stretch keeps the button at its natural width; put straight into the column
    // it would span the dialog.
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(button);
    rowLayout->addStretch(1);
    return offerWizardColumn({alert, row}, 12);
}

QWidget *OfferWizardDialog::tradeStep()
{
    if (m_loading)
        return offerWizardSkeleton(6);
    // After a failed reload the error view is shown even when an earlier catalogue is still held.
    if (m_loadFailed || !m_catalog)
        return errorView(QStringLiteral("Der Angebots-Assistent konnte nicht geladen werden."),
                         QStringLiteral("Erneut laden"), [this] { loadCatalog(); });
    QList<QWidget *> parts;
    parts << offerWizardText(
        QStringLiteral("Wähle deinen Fachbereich. Danach schlägt dir der Assistent passende "
                       "Leistungen vor."),
        14, 400, colors::muted);
    // Fixes the order and the headings of the groups. A trade whose group code is not in this list
    // gets no card.
    const QList<std::pair<QString, QString>> groups{
        {QStringLiteral("BAU_AUSBAU"), QStringLiteral("Bau & Ausbau")},
        {QStringLiteral("HAUSTECHNIK"), QStringLiteral("Haustechnik")},
        {QStringLiteral("HOLZ_AUSSEN"), QStringLiteral("Holz & Außenbereich")},
        {QStringLiteral("DIENSTLEISTUNG"), QStringLiteral("Dienstleistung")}};
    for (const auto &[code, caption] : groups) {
        QList<QWidget *> cards;
        for (const OfferWizardTrade &trade : *m_catalog) {
            if (trade.group != code)
                continue;
            // The callback owns a copy, because a reload replaces m_catalog and a reference into
            // it would dangle.
            const OfferWizardTrade chosen = trade;
            auto *card =
                new OfferWizardChoiceCard(trade.label, trade.summary, offerWizardTradeIcon(trade.icon),
                                          m_trade && m_trade->id == trade.id, [this, chosen] {
                                              // selectTrade() changes the state alone, so the new
                                              // selection needs this rebuild to become visible.
                                              selectTrade(chosen);
                                              rebuild();
                                          });
            card->setObjectName(QStringLiteral("offer-wizard-trade-") + trade.id);
            card->setAutoExclusive(false);
            cards << card;
        }
        // A group without trades shows no heading either.
        if (cards.isEmpty())
            continue;
        parts << offerWizardColumn(
            {new AppGroupLabel(caption), offerWizardGrid(cards, 3, 220, 8, QString(), true)}, 8);
    }
    return offerWizardColumn(parts, 16);
}

QWidget *OfferWizardDialog::worksStep()
{
    if (!m_trade)
        return new QWidget;
    QList<QWidget *> cards;
    for (const OfferWizardWork &work : m_trade->works) {
        const QString id = work.id;
        // Leaving out the icon gives the checkbox style, which fits a step where several works may
        // be chosen.
        auto *card = new OfferWizardChoiceCard(work.label, work.summary, std::nullopt,
                                               m_selectedWorks.contains(id), [this, id] { toggleWork(id); });
        card->setObjectName(QStringLiteral("offer-wizard-work-") + id);
        cards << card;
    }
    TextLabel *intro = offerWizardText(
        QStringLiteral(
            "Wähle eine oder mehrere Leistungen. Details fragt der Assistent im nächsten Schritt ab."),
        14, 400, colors::muted);
    return offerWizardColumn(
        {intro, offerWizardGrid(cards, 2, 220, 8, QStringLiteral("Leistungen ") + m_trade->label, true)}, 16);
}

QWidget *OfferWizardDialog::detailsStep()
{
    if (!m_trade)
        return new QWidget;
    QList<QWidget *> parts;
    parts << offerWizardHeading(QStringLiteral("Preisaufbau"));
    parts << offerWizardChoices({{kOfferWizardUnitPrices, QStringLiteral("Einheitspreise")},
                                 {kOfferWizardMaterialAndLabor, QStringLiteral("Material + Arbeitszeit")}},
                                m_pricingMode, QStringLiteral("Preisaufbau"), [this](const QString &code) {
                                    // The mode decides whether the hours inputs are there at all,
                                    // hence the full rebuild.
                                    m_pricingMode = code;
                                    rebuild();
                                });
    parts << offerWizardText(
        m_pricingMode == kOfferWizardUnitPrices
            ? QStringLiteral("Je Position ein Preis inklusive Material und Arbeit.")
            : QStringLiteral("Material und Arbeitsstunden stehen als eigene Positionen im Angebot."),
        13, 400, colors::muted);
    for (const OfferWizardWork &work : m_trade->works) {
        if (!m_selectedWorks.contains(work.id))
            continue;
        QList<QWidget *> tiles;
        for (const OfferWizardField &field : work.fields)
            tiles << fieldInput(work, field);
        if (m_pricingMode == kOfferWizardMaterialAndLabor && work.splitsLabor) {
            AppTextField *hours = laborInput(work.id);
            // Set on each build: an absent key yields an empty text, which clears a message left
            // from before.
            hours->setErrorText(m_fieldErrors.value(laborKey(work.id)));
            // rebuild() has hidden the input, and the grid skips hidden tiles, so it has to be
            // shown before it can take its place.
            hours->show();
            tiles << hours;
        }
        auto *card = new OfferWizardCard(work.label, offerWizardGrid(tiles, 2, 240, 14));
        card->setObjectName(QStringLiteral("offer-wizard-work-card-") + work.id);
        parts << card;
    }
    return offerWizardColumn(parts, 12);
}

QWidget *OfferWizardDialog::fieldInput(const OfferWizardWork &work, const OfferWizardField &field)
{
    // A stored answer counts even when it is empty. Testing for the entry and not for text keeps a
    // field the user has cleared from jumping back to its default.
    const QString value = m_answers.value(work.id).contains(field.id)
                              ? m_answers.value(work.id).value(field.id)
                              : field.initialValue();
    const QString errorKey = work.id + QLatin1Char('/') + field.id;
    const QString key = QStringLiteral("offer-wizard-field-") + work.id + QLatin1Char('/') + field.id;
    const QString workId = work.id;
    const QString fieldId = field.id;
    if (field.type == QLatin1String("TOGGLE")) {
        auto *box = new QCheckBox(field.label);
        box->setObjectName(key);
        // Switch answers are kept as the texts "true" and "false"; anything else shows as off.
        box->setChecked(value == QLatin1String("true"));
        // The box already shows its new state, so storing the answer is enough and no rebuild is
        // needed.
        connect(box, &QCheckBox::toggled, this, [this, workId, fieldId](bool on) {
            m_answers[workId][fieldId] = on ? QStringLiteral("true") : QStringLiteral("false");
        });
        QList<QWidget *> parts{box};
        if (field.helper)
            parts << offerWizardText(*field.helper, 12, 400, colors::muted);
        return offerWizardColumn(parts, 2);
    }
    if (field.type == QLatin1String("SELECT")) {
        QList<QWidget *> parts;
        parts << offerWizardText(field.label + (field.required ? QStringLiteral(" *") : QString()), 13, 600,
                                 colors::caption);
        auto *combo = new AppComboBox;
        combo->setObjectName(key);
        combo->setMinimumHeight(44);
        combo->setAccessibleName(field.label);
        // The shown text is cut at 420 pixels, while the full option travels as item data. The
        // answer is read from that data, so a shortened label cannot end up in it.
        for (const QString &option : field.options)
            combo->addItem(combo->fontMetrics().elidedText(option, Qt::ElideRight, 420), option);
        // A value that is not among the options gives -1, which leaves the box without a
        // selection.
        combo->setCurrentIndex(int(field.options.indexOf(value)));
        // `activated` is sent for a choice by the user and not for the setCurrentIndex() above, so
        // building the step does not write an answer.
        connect(combo, &QComboBox::activated, this, [this, combo, workId, fieldId, errorKey](int index) {
            m_answers[workId][fieldId] = index >= 0 ? combo->itemData(index).toString() : QString();
            clearError(errorKey);
        });
        parts << combo;
        if (field.helper) {
            TextLabel *helper = offerWizardText(*field.helper, 12, 400, colors::muted);
            helper->setMaxLines(2);
            parts << helper;
        }
        if (m_fieldErrors.contains(errorKey))
            parts << offerWizardText(m_fieldErrors.value(errorKey), 12, 400, colors::red);
        return offerWizardColumn(parts, 4);
    }
    // NUMBER, TEXT and any type unknown here share the plain input. It is kept from build to
    // build, unlike the check box and the list, which are made anew from m_answers.
    AppTextField *edit = questionInput(work, field, value);
    edit->setErrorText(m_fieldErrors.value(errorKey));
    edit->show();
    return edit;
}

QWidget *OfferWizardDialog::frameStep()
{
    if (!m_trade)
        return new QWidget;
    QList<QWidget *> parts;
    QList<QWidget *> groups;
    // The three groups appear in this order. Each becomes a card of its own, and one without
    // entries is left out.
    for (const QString &group :
         {QStringLiteral("INCLUDED"), QStringLiteral("CLIENT"), QStringLiteral("EXCLUDED")}) {
        QList<QWidget *> rows;
        for (const OfferWizardChecklistItem &item : m_trade->checklist) {
            if (item.group != group)
                continue;
            auto *box = new QCheckBox(item.label);
            box->setObjectName(QStringLiteral("offer-wizard-check-") + item.id);
            box->setChecked(m_checklistIds.contains(item.id));
            const QString id = item.id;
            // The tick goes straight into the set that the request reads; the box shows the change
            // itself.
            connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
                if (on)
                    m_checklistIds.insert(id);
                else
                    m_checklistIds.remove(id);
            });
            rows << box;
        }
        if (rows.isEmpty())
            continue;
        QString title = QStringLiteral("Im Angebot enthalten");
        if (group == QLatin1String("CLIENT"))
            title = m_trade->group == QLatin1String("DIENSTLEISTUNG")
                        ? QStringLiteral("Vom Kunden beizustellen")
                        : QStringLiteral("Bauseits beizustellen");
        else if (group == QLatin1String("EXCLUDED"))
            title = QStringLiteral("Nicht enthalten");
        auto *card = new OfferWizardCard(title, offerWizardColumn(rows, 6));
        card->setObjectName(QStringLiteral("offer-wizard-checklist-") + group.toLower());
        groups << card;
    }
    if (!groups.isEmpty())
        parts << offerWizardGrid(groups, 3, 220, 16, QString(), true);
    if (!m_trade->billingModes.isEmpty()) {
        QList<std::pair<QString, QString>> options;
        // The options follow the order of the trade's modes, and their number decides whether
        // segments or pills are shown.
        for (const QString &code : m_trade->billingModes)
            options.append({code, offerWizardBillingLabel(code)});
        parts << offerWizardHeading(QStringLiteral("Abrechnung"));
        parts << offerWizardChoices(options, m_billing.value_or(QString()), QStringLiteral("Abrechnung"),
                                    [this](const QString &code) {
                                        m_billing = code;
                                        rebuild();
                                    });
    }
    m_hourlyRate->setErrorText(m_fieldErrors.value(QStringLiteral("hourlyRate")));
    m_deposit->setErrorText(m_fieldErrors.value(QStringLiteral("depositPercent")));
    m_executionPeriod->setErrorText(QString());
    // The casts give the braced list one element type. As in the details step, the inputs were
    // hidden by rebuild() and have to be shown before the grid lays them out.
    for (QWidget *field : {static_cast<QWidget *>(m_hourlyRate), static_cast<QWidget *>(m_executionPeriod),
                           static_cast<QWidget *>(m_deposit)})
        field->show();
    parts << new OfferWizardCard(QStringLiteral("Rahmen"),
                                 offerWizardGrid({m_hourlyRate, m_executionPeriod, m_deposit}, 3, 200, 14));
    return offerWizardColumn(parts, 14);
}

QWidget *OfferWizardDialog::reviewStep()
{
    // These pointers lead into the previous frame. They are cleared before the early returns
    // below, because refreshReview() also runs while the skeleton or the error view is shown and
    // must then find null.
    m_lineTotals.clear();
    m_netTotal = nullptr;
    m_priceWarning = nullptr;
    m_emptyPriceNote = nullptr;
    if (m_drafting)
        return offerWizardSkeleton(3);
    // A missing draft without a message is treated as a failure as well, with the general
    // sentence.
    if (m_draftError || !m_draft)
        return errorView(
            m_draftError.value_or(QStringLiteral("Die Positionen konnten nicht erstellt werden.")),
            QStringLiteral("Erneut versuchen"), [this] { requestDraft(); });
    const qsizetype count = m_draft->lines.size();
    auto *countRow = new QWidget;
    auto *countFlow = new FlowLayout(12, 4, countRow);
    countFlow->setContentsMargins(0, 0, 0, 0);
    countFlow->addWidget(offerWizardHeading(QStringLiteral("Positionen")));
    TextLabel *countText = offerWizardText(
        (count == 1 ? QStringLiteral("1 Position") : QString::number(count) + QStringLiteral(" Positionen")) +
            QStringLiteral(", Preise netto"),
        13, 400, colors::muted);
    countText->setObjectName(QStringLiteral("offer-wizard-line-count"));
    countText->setWrapping(false);
    countFlow->addWidget(countText);

    auto *linesCard = new OfferWizardCard(QString(), new QWidget);
    // A widget holds one layout at a time and refuses a second, so the card's own has to go before
    // the one with the tighter padding can be installed.
    delete linesCard->layout();
    auto *linesColumn = new QVBoxLayout(linesCard);
    linesColumn->setContentsMargins(16, 4, 16, 4);
    linesColumn->setSpacing(0);
    linesCard->setObjectName(QStringLiteral("offer-wizard-lines"));
    linesCard->setAccessibleName(QStringLiteral("Positionen aus dem Assistenten"));
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            linesColumn->addWidget(new HorizontalDivider(1));
        linesColumn->addWidget(reviewLine(int(i), m_draft->lines.at(i)));
    }
    // Gives the empty card some height, so it does not collapse into a line when the draft has no
    // lines.
    if (count == 0)
        linesColumn->addSpacing(24);

    auto *totalRow = new QWidget;
    auto *totalFlow = new FlowLayout(12, 4, totalRow);
    totalFlow->setContentsMargins(0, 0, 0, 0);
    totalFlow->addWidget(offerWizardText(QStringLiteral("Summe netto"), 15, 600, colors::ink));
    // Left empty here; refreshReview() writes the sum at the end of the build.
    m_netTotal = offerWizardText(QString(), 16, 700, colors::ink);
    m_netTotal->setObjectName(QStringLiteral("offer-wizard-net-total"));
    m_netTotal->setWrapping(false);
    totalFlow->addWidget(m_netTotal);

    // Both the warning and the note are built each time and then shown or hidden by
    // refreshReview(). That way a typed price can bring them up without a rebuild.
    auto *warning = new DocumentEmailAlert(FeedbackSeverity::warning,
                                           QStringLiteral("Bitte prüfe die Preise: nur Zahlen ab 0."));
    warning->setObjectName(QStringLiteral("offer-wizard-price-warning"));
    m_priceWarning = warning;
    auto *note = new OfferInlineNote(
        QString(), QStringLiteral("Leere Preise trägst du danach im Angebot ein."), IconKind::info);
    note->setObjectName(QStringLiteral("offer-wizard-empty-price-note"));
    m_emptyPriceNote = note;

    auto *toggle = createButton(
        m_notesShown ? QStringLiteral("Schlusstext ausblenden") : QStringLiteral("Schlusstext ansehen"),
        ButtonVariant::text, m_notesShown ? IconKind::chevronUp : IconKind::chevronDown);
    toggle->setObjectName(QStringLiteral("offer-wizard-toggle-notes"));
    toggle->setMinimumSize(48, 48);
    // The flag outlives the rebuild, so the closing text stays open until it is folded again or a
    // new draft is requested.
    connect(toggle, &QPushButton::clicked, this, [this] {
        m_notesShown = !m_notesShown;
        rebuild();
    });
    auto *toggleRow = new QWidget;
    auto *toggleLayout = new QHBoxLayout(toggleRow);
    toggleLayout->setContentsMargins(0, 0, 0, 0);
    toggleLayout->addWidget(toggle);
    toggleLayout->addStretch(1);

    QList<QWidget *> parts{countRow, linesCard, totalRow, warning, note, toggleRow};
    if (m_notesShown) {
        auto *box = new OfferWizardCard(QString(), new RichNotesText(m_draft->notes));
        box->setObjectName(QStringLiteral("offer-wizard-notes"));
        parts << box;
    }
    // The same condition disables the apply button, and this notice tells the user why.
    if (notesTooLong()) {
        auto *tooLong = new DocumentEmailAlert(
            FeedbackSeverity::warning,
            QStringLiteral(
                "Zusammen mit deinem bisherigen Schlusstext wäre der Text zu lang. Kürze den bisherigen "
                "Text oder wähle weniger Klärungspunkte."));
        tooLong->setObjectName(QStringLiteral("offer-wizard-notes-too-long"));
        parts << tooLong;
    }
    return offerWizardColumn(parts, 12);
}

QWidget *OfferWizardDialog::reviewLine(int index, const OfferWizardDraftLine &line)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("offer-wizard-line-") + QString::number(index));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(6);
    column->addWidget(offerWizardText(line.description, 15, 700, colors::ink));
    if (!line.serviceDetails.trimmed().isEmpty())
        column->addWidget(offerWizardText(line.serviceDetails, 13, 400, colors::muted));
    TextLabel *quantity = offerWizardText(
        formatDecimalInput(line.quantity, 3, 0) + QLatin1Char(' ') +
            invoiceLineUnitLabelForQuantity(line.unitType, line.quantity, line.customUnitName) +
            QStringLiteral(" ×"),
        14, 400, colors::ink);
    // Null when there is no input for this line; the row is then built without one.
    AppTextField *price = m_priceInputs.value(index);
    TextLabel *total = offerWizardText(QString(), 14, 700, colors::ink);
    total->setObjectName(QStringLiteral("offer-wizard-line-total-") + QString::number(index));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total->setMinimumWidth(64);
    // Rows are made in line order, so position i in this list, in m_priceInputs and in the draft
    // all mean the same line.
    m_lineTotals.append(total);
    if (price)
        price->show();
    if (m_reviewRows) {
        auto *parts = new QHBoxLayout;
        parts->setSpacing(12);
        parts->addWidget(quantity, 1, Qt::AlignVCenter);
        if (price) {
            // setFixedWidth sets the minimum and the maximum. The stacked branch has to lift both
            // again, because the same input is reused when the dialog gets narrower and would
            // otherwise stay 120 wide.
            price->setFixedWidth(120);
            parts->addWidget(price);
        }
        parts->addWidget(total, 0, Qt::AlignVCenter);
        column->addLayout(parts);
    } else {
        column->addWidget(quantity);
        if (price) {
            price->setMinimumWidth(0);
            price->setMaximumWidth(QWIDGETSIZE_MAX);
            column->addWidget(price);
        }
        column->addWidget(total);
    }
    return row;
}

void OfferWizardDialog::refreshReview()
{
    // The other steps have no prices; rebuild() calls this for each of them, so it has to do
    // nothing there.
    if (m_step == 4) {
        const QStringList prices = priceTexts();
        double net = 0;
        bool invalid = false;
        bool empty = false;
        // Example: 3 pieces at 12,50 and a second line left empty. The first total is 37,50, the
        // second a dash, and the sum 37,50. The note about empty prices appears, and the empty
        // line does not block the take-over.
        for (qsizetype i = 0; i < prices.size(); ++i) {
            const OfferWizardPriceValue price = offerWizardPriceValue(prices.at(i));
            invalid = invalid || price.invalid();
            empty = empty || prices.at(i).trimmed().isEmpty();
            // While a new draft is under way there may be inputs without a draft; the quantity 0
            // then keeps the calculation harmless.
            const double quantity = m_draft && i < m_draft->lines.size() ? m_draft->lines.at(i).quantity : 0;
            if (AppTextField *input = m_priceInputs.value(i))
                input->setErrorText(price.invalid() ? QStringLiteral("Ungültig") : QString());
            // Unreadable text has no number and adds nothing. A negative price is a number and
            // does count here, but it also raises the warning and disables the button.
            if (price.number)
                net += quantity * *price.number;
            if (TextLabel *total = m_lineTotals.value(i)) {
                total->setText(price.number ? formatMoney(quantity * *price.number, m_currency)
                                            : QStringLiteral("–"));
                total->setTextColor(price.number ? colors::ink : colors::hint);
            }
        }
        if (m_netTotal)
            m_netTotal->setText(formatMoney(net, m_currency));
        if (m_priceWarning)
            m_priceWarning->setVisible(invalid);
        if (m_emptyPriceNote)
            m_emptyPriceNote->setVisible(empty);
        // Invalid prices, a closing text that is too long and a draft still under way each block
        // the take-over; empty prices do not.
        if (m_applyButton)
            m_applyButton->setEnabled(m_draft && !m_drafting && !invalid && !notesTooLong());
        // A notice that came or went changes the dialog's height.
        updateGeometry();
    }
}

// Opens the wizard over `context` and resumes when it has closed. The caller gets the result after
// a take-over, and nothing after a cancel or without a context widget.
QCoro::Task<std::optional<OfferWizardResult>>
showOfferWizardDialog(QWidget *context, AppController &controller, QString currency, int existingNotesLength)
{
    if (!context)
        co_return std::nullopt;
    auto *dialog = new OfferWizardDialog(controller, std::move(currency), existingNotesLength);
    // The wizard goes once it has finished; its result lives on in the holder.
    const std::shared_ptr<std::optional<OfferWizardResult>> outcome = dialog->outcomeHolder();
    // Takes the width from documentDialogPlace() and asks the dialog for its height there. That
    // height changes with the step shown, so it is worked out at each placement and not fixed
    // once.
    const ModalLayer::ContentPlacer placer = [](const QRect &area, QWidget *content) {
        // As high as the step shown needs at the width the wizard gets.
        return documentDialogPlace(area, OfferWizardDialog::maxWidth,
                                   [content](int width) { return content->heightForWidth(width); });
    };
    co_await showDocumentDialog(context, dialog, placer);
    // Read from the holder and not from the dialog, which may be gone by now; the shared pointer
    // in this coroutine keeps the value alive.
    co_return *outcome;
}

} // namespace torvana
