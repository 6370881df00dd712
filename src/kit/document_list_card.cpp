/*
 * Builds the card of one document from labels, a pill and an optional footer, and places them by
 * hand instead of through a layout. heightForWidth tells a parent how tall the card has to be,
 * resizeEvent works out the same inner width again, and placeContent repeats the steps of
 * contentHeight, so a gap or branch changed in one must change in the other. Selection state and
 * lock come from the data given at construction and have no setter, so a new state needs a new
 * card. The meta line works alike on a smaller scale, choosing one or two lines by its width.
 */
#include "kit/document_list_card.h"

#include "kit/document_title_amount.h"
#include "kit/icons.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace torvana {

namespace {

const QColor kReasonIcon(0x65, 0x71, 0x8C);
const QColor kLockedBox(0xEE, 0xF2, 0xF8);
const QColor kLockedBoxBorder(0xC5, 0xCE, 0xDD);
const QString kSeparator = QStringLiteral(" · ");

// Box and gap together take 24 + 12 = 36 pixels off the content column in selection mode, in
// heightForWidth and resizeEvent alike.
constexpr int kCheckBox = 24;
constexpr int kCheckGap = 12;
constexpr int kPillGapBeside = 12;
// Limits the pill only while it stands beside the meta line; a stacked pill may take the full
// content width.
constexpr int kPillMaximumWidth = 150;
constexpr int kPillGapUnder = 6;
constexpr int kMetaGap = 4;
constexpr int kFooterGap = 6;
constexpr int kReasonGap = 6;

// A widget whose height follows its width is asked for the height at that width, directly or
// through its layout. For others the size hint counts, which takes no notice of the width.
int listCardHeightOf(const QWidget *widget, int width)
{
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(width);
    if (widget->layout() && widget->layout()->hasHeightForWidth())
        return widget->layout()->totalHeightForWidth(width);
    return widget->sizeHint().height();
}

// The check box of selection mode: it shows the selected flag it is given and reports a
// press; the card's caller toggles the selection.
class SelectionCheckBox : public QAbstractButton
{
public:
    SelectionCheckBox(bool checked, bool locked, QWidget *parent) : QAbstractButton(parent), m_locked(locked)
    {
        setCheckable(true);
        setChecked(checked);
        setFixedSize(kCheckBox, kCheckBox);
        // A disabled button emits no clicked signal, so a locked entry cannot reach onTap through
        // the box.
        setEnabled(!locked);
        setCursor(locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }

protected:
    // The base class would flip the checked flag here on a click. With an empty body the flag
    // stays as constructed while clicked is still emitted, so the tick cannot run ahead of the
    // caller's own selection.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An 18-pixel box drawn at 4/3: 24 across, 6 round, a 2-pixel border.
        const double border = 1.5 * 4 / 3;
        const double radius = 4.5 * 4 / 3;
        // The pen is centred on the outline, so half the border comes off each side: the box runs
        // from 1 to 23 and its 2-pixel stroke ends exactly at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        const PrimaryTones tones = themePrimaryTones(this);
        // Tested before the checked flag, so an entry that is both locked and selected shows the
        // locked box without a tick.
        if (m_locked) {
            painter.setPen(QPen(kLockedBoxBorder, border));
            painter.setBrush(kLockedBox);
            painter.drawRoundedRect(box, radius, radius);
            return;
        }
        if (isChecked()) {
            painter.setPen(QPen(tones.primary, border));
            painter.setBrush(tones.primary);
            painter.drawRoundedRect(box, radius, radius);
            painter.setPen(QPen(colors::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(QPolygonF({QPointF(6.5, 12.3), QPointF(10.3, 16), QPointF(17.5, 8.4)}));
        } else {
            painter.setPen(QPen(kReasonIcon, border));
            painter.setBrush(colors::white);
            painter.drawRoundedRect(box, radius, radius);
        }
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            painter.setPen(QPen(tones.primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
        }
    }

private:
    bool m_locked;
};

// The icon is drawn over the whole fixed square, so the row that holds it reserves exactly size by
// size pixels.
class GlyphBox : public QWidget
{
public:
    GlyphBox(IconKind glyph, int size, const QColor &color, QWidget *parent)
        : QWidget(parent), m_glyph(glyph), m_color(color)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintIcon(painter, m_glyph, QRectF(rect()), m_color);
    }

private:
    IconKind m_glyph;
    QColor m_color;
};

} // namespace

// --- Meta line ---

DocumentMetaLine::DocumentMetaLine(const QString &primary, const QString &secondary, const QFont &font,
                                   const QColor &color, QWidget *parent)
    : QWidget(parent), m_primaryText(primary), m_secondaryText(secondary),
      m_first(new TextLabel(primary, this)), m_second(new TextLabel(secondary, this)),
      m_joined(new TextLabel(primary + kSeparator + secondary, this))
{
    setObjectName(QStringLiteral("document-meta-line"));
    // The labels must share one font: isSplitAt measures the joined text with the font of m_first
    // and decides by that for all three.
    for (TextLabel *label : {m_first, m_second, m_joined}) {
        label->setFont(font);
        label->setTextColor(color);
        label->setLineHeight(1.4);
    }
    // One line: the secondary part is cut at the end when it must.
    m_joined->setWrapping(false);
    m_joined->setMaxLines(1);
    // A first state only; resizeEvent sets the visibility of all three labels again from the real
    // width.
    m_second->setVisible(!secondary.isEmpty());
    m_joined->hide();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool DocumentMetaLine::isSplitAt(int width) const
{
    if (m_secondaryText.isEmpty())
        return false;
    // Measured with the line's own font, which already carries the text scale.
    const double joined = QFontMetricsF(m_first->font()).horizontalAdvance(m_joined->text());
    // The 2 pixels are slack against rounding, and sizeHint adds the same 2. A joined text 198
    // wide fits at 200 and splits at 199.
    return joined + 2 > width;
}

QString DocumentMetaLine::shownText() const
{
    if (m_secondaryText.isEmpty())
        return m_primaryText;
    // Goes by the current width, so the answer can change with a resize.
    if (isSplitAt(width()))
        return m_primaryText + QLatin1Char('\n') + m_secondaryText;
    return m_joined->text();
}

int DocumentMetaLine::heightForWidth(int width) const
{
    if (m_secondaryText.isEmpty())
        return m_first->heightForWidth(width);
    if (isSplitAt(width))
        return m_first->heightForWidth(width) + m_second->heightForWidth(width);
    // The joined label does not wrap, so one line is its height at whatever width it fits.
    return m_joined->sizeHint().height();
}

QSize DocumentMetaLine::sizeHint() const
{
    const QString longest = m_secondaryText.isEmpty() ? m_primaryText : m_joined->text();
    // Rounded up and widened by the slack of isSplitAt, so the line does not split at its own
    // hint: 198.4 gives 199 + 2 = 201, and 198.4 + 2 is not above 201.
    const int width = int(std::ceil(QFontMetricsF(m_first->font()).horizontalAdvance(longest))) + 2;
    return {width, heightForWidth(width)};
}

QSize DocumentMetaLine::minimumSizeHint() const
{
    // The joined label serves as the measure of one text line here, even while it is hidden.
    return {40, m_joined->sizeHint().height()};
}

void DocumentMetaLine::resizeEvent(QResizeEvent *)
{
    const int w = width();
    const bool split = isSplitAt(w);
    // Three states follow from the two flags: joined shows m_joined alone, split shows m_first
    // above m_second, and with no secondary text both are false and m_first stands alone.
    const bool joined = !m_secondaryText.isEmpty() && !split;
    m_joined->setVisible(joined);
    m_first->setVisible(!joined);
    m_second->setVisible(split);
    if (joined) {
        m_joined->setGeometry(0, 0, w, m_joined->sizeHint().height());
        return;
    }
    const int firstHeight = m_first->heightForWidth(w);
    m_first->setGeometry(0, 0, w, firstHeight);
    if (split)
        m_second->setGeometry(0, firstHeight, w, m_second->heightForWidth(w));
}

// --- Card ---

DocumentListCard::DocumentListCard(DocumentListCardData data, QWidget *parent)
    : Card(parent), m_data(std::move(data))
{
    setObjectName(QStringLiteral("document-list-card"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const PrimaryTones tones = themePrimaryTones(this);
    const bool selecting = isSelectionMode();
    const bool locked = isLocked();
    const bool selected = isSelected();

    // The lock wins over the selected flag, so a locked entry does not get the tinted fill and
    // border even when it is marked as selected.
    if (locked) {
        setFill(colors::pageBackground);
        setElevated(false);
    } else if (selecting && selected) {
        setFill(tones.light);
        setBorder(tones.primary, 1);
    }
    // A locked entry has no tap target at all.
    if (!locked)
        setOnTap(m_data.onTap);
    setAccessibleName(m_data.primaryMeta + QStringLiteral(", ") + m_data.title + QStringLiteral(", ") +
                      m_data.amount);

    // The content has a widget of its own so that one opacity effect can dim it as a whole. The
    // check box and the reason row are children of the card instead and keep their full strength.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("document-card-content"));
    // Without a narrow flag the title block decides on its own width. It gets the full content
    // width, so outside selection mode it changes to two lines at the same width at which the pill
    // moves under the meta line.
    m_titleAmount = new DocumentTitleAmount(m_data.title, m_data.amount, std::nullopt, m_content);

    QFont metaFont = kitFont(13, m_data.metaColor ? 600 : 400);
    const QColor metaColor = m_data.metaColor.value_or(selected ? colors::caption : colors::muted);
    m_meta = new DocumentMetaLine(m_data.primaryMeta, m_data.secondaryMeta, metaFont, metaColor, m_content);
    m_pill = new StatusPill(m_data.statusLabel, m_data.statusTone, m_content);
    // From here the content widget owns the footer and deletes it with the card. The pointer in
    // m_data stays in use for measuring and placing.
    if (m_data.footer)
        m_data.footer->setParent(m_content);

    if (selecting) {
        m_check = new SelectionCheckBox(selected, locked, this);
        m_check->setObjectName(QStringLiteral("document-card-check"));
        m_check->setAccessibleName(accessibleName());
        connect(m_check, &QAbstractButton::clicked, this, [this] {
            if (m_data.onTap) {
                // The copy keeps the callable alive while it runs, even if the call deletes this
                // card and m_data with it. For the same reason nothing of the card may be used
                // after the call.
                const auto callback = m_data.onTap;
                callback();
            }
        });
        if (locked) {
            auto *dim = new QGraphicsOpacityEffect(m_content);
            dim->setOpacity(0.6);
            m_content->setGraphicsEffect(dim);
        }
        // A reason of blanks only counts as none; otherwise the text is shown as given, untrimmed.
        // Without the row m_reason stays null, and the height computations leave out its gap.
        if (locked && !m_data.unselectableReason.trimmed().isEmpty()) {
            m_reasonRow = new QWidget(this);
            m_reasonRow->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto *row = new QHBoxLayout(m_reasonRow);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            row->addWidget(new GlyphBox(IconKind::block, 16, kReasonIcon, m_reasonRow), 0, Qt::AlignTop);
            m_reason = new TextLabel(m_data.unselectableReason, m_reasonRow);
            m_reason->setObjectName(QStringLiteral("document-card-reason"));
            m_reason->setTextFont(13, 400);
            m_reason->setTextColor(colors::caption);
            m_reason->setLineHeight(1.3);
            row->addWidget(m_reason, 1);
        }
    }
}

QMargins DocumentListCard::padding() const
{
    // Left padding shrinks from 16 to 12 in selection mode, where the check box comes first; the
    // other sides stay the same.
    return {isSelectionMode() ? 12 : 16, 12, 16, 12};
}

int DocumentListCard::minimumHeight() const
{
    return isSelectionMode() ? 96 : 72;
}

bool DocumentListCard::isPillStacked() const
{
    // Reads the width that placeContent gave the title block, which is the full content width, so
    // the answer matches the last layout. Before the first resize it does not yet describe the
    // card's real width.
    return isSelectionMode() || documentCardIsNarrow(m_titleAmount->width());
}

// Height of the content widget without padding, check box or reason. Side by side, with a width of
// 300, a title of 20, a meta line of 18 and a pill of 90 by 24, it is 20 + 4 + max(18, 24) = 48; a
// footer of 30 adds 6 + 30 and makes it 84.
int DocumentListCard::contentHeight(int width) const
{
    const bool stacked = isSelectionMode() || documentCardIsNarrow(width);
    int height = m_titleAmount->heightForWidth(width) + kMetaGap;
    const QSize pill = m_pill->sizeHint();
    if (stacked) {
        height += m_meta->heightForWidth(width) + kPillGapUnder + pill.height();
    } else {
        // The meta line must be measured at the width left beside the capped pill, because it may
        // split there although it would fit on one line across the full width.
        const int pillWidth = std::min(pill.width(), kPillMaximumWidth);
        height +=
            std::max(m_meta->heightForWidth(std::max(1, width - kPillGapBeside - pillWidth)), pill.height());
    }
    if (m_data.footer)
        height += kFooterGap + listCardHeightOf(m_data.footer, width);
    return height;
}

int DocumentListCard::heightForWidth(int width) const
{
    const QMargins surface = contentsMargins();
    const QMargins pad = padding();
    // With no surface margins, a width of 360 leaves 360 - 16 - 16 = 328, or in selection mode 360
    // - 12 - 16 - 36 = 296.
    int inner = width - surface.left() - surface.right() - pad.left() - pad.right();
    if (isSelectionMode())
        inner -= kCheckBox + kCheckGap;
    // Keeps the widths handed to the labels positive when the card is narrower than its own
    // padding.
    inner = std::max(1, inner);
    int column = contentHeight(inner);
    if (m_reasonRow)
        column += kReasonGap + listCardHeightOf(m_reasonRow, inner);
    if (isSelectionMode())
        column = std::max(column, kCheckBox);
    // The minimum applies to the card with its padding: a column of 40 gives 40 + 24 = 64 and is
    // raised to 72 outside selection mode. The surface margins come on top.
    const int card = std::max(minimumHeight(), column + pad.top() + pad.bottom());
    return card + surface.top() + surface.bottom();
}

QSize DocumentListCard::sizeHint() const
{
    return {360, heightForWidth(360)};
}

QSize DocumentListCard::minimumSizeHint() const
{
    // The height at the natural width: layouts that know the real width ask heightForWidth.
    return {160, heightForWidth(360)};
}

void DocumentListCard::resizeEvent(QResizeEvent *)
{
    const QRect surface = contentsRect();
    const QMargins pad = padding();
    QRect inner = surface.marginsRemoved(pad);
    int left = inner.left();
    // Has to give the same width as inner in heightForWidth, or the texts would wrap differently
    // from the height that was asked for.
    const int width = std::max(1, inner.width() - (isSelectionMode() ? kCheckBox + kCheckGap : 0));
    int column = contentHeight(width);
    if (m_reasonRow)
        column += kReasonGap + listCardHeightOf(m_reasonRow, width);
    // A surface 72 high with a row of 40 starts it at (72 - 40) / 2 = 16. With too little height
    // the top padding still holds and the row runs over at the bottom.
    const int rowHeight = isSelectionMode() ? std::max(column, kCheckBox) : column;
    // The whole row is centred in the card; inside it everything is aligned at the top.
    const int top = surface.top() + std::max(pad.top(), (surface.height() - rowHeight) / 2);
    if (m_check) {
        m_check->move(left, top);
        left += kCheckBox + kCheckGap;
    }
    const int contentHeightNow = contentHeight(width);
    m_content->setGeometry(left, top, width, contentHeightNow);
    // Positions inside the content widget start at its own corner, so the area begins at 0, 0 and
    // not at left, top.
    placeContent(QRect(0, 0, width, contentHeightNow));
    if (m_reasonRow)
        m_reasonRow->setGeometry(left, top + contentHeightNow + kReasonGap, width,
                                 listCardHeightOf(m_reasonRow, width));
}

// Only the width of the area is used. Each step down of y mirrors a term that contentHeight adds.
void DocumentListCard::placeContent(const QRect &area)
{
    const int width = area.width();
    const bool stacked = isSelectionMode() || documentCardIsNarrow(width);
    int y = 0;
    const int titleHeight = m_titleAmount->heightForWidth(width);
    m_titleAmount->setGeometry(0, y, width, titleHeight);
    y += titleHeight + kMetaGap;
    const QSize pill = m_pill->sizeHint();
    if (stacked) {
        const int metaHeight = m_meta->heightForWidth(width);
        m_meta->setGeometry(0, y, width, metaHeight);
        y += metaHeight + kPillGapUnder;
        m_pill->setGeometry(0, y, std::min(pill.width(), width), pill.height());
        y += pill.height();
    } else {
        // At a width of 300 a pill of 90 leaves 300 - 12 - 90 = 198 for the meta line and starts
        // at 210. The lower of the two is centred on the taller: 18 against 24 moves down by 3.
        const int pillWidth = std::min(pill.width(), kPillMaximumWidth);
        const int metaWidth = std::max(1, width - kPillGapBeside - pillWidth);
        const int metaHeight = m_meta->heightForWidth(metaWidth);
        const int rowHeight = std::max(metaHeight, pill.height());
        m_meta->setGeometry(0, y + (rowHeight - metaHeight) / 2, metaWidth, metaHeight);
        m_pill->setGeometry(width - pillWidth, y + (rowHeight - pill.height()) / 2, pillWidth, pill.height());
        y += rowHeight;
    }
    if (m_data.footer) {
        y += kFooterGap;
        m_data.footer->setGeometry(0, y, width, listCardHeightOf(m_data.footer, width));
    }
}

} // namespace torvana
