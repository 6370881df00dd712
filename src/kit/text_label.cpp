/*
 * Lays out, measures and paints plain text itself, leaving QLabel to hold the text, the wrapping
 * flag and the alignment. Size queries and painting go through shownLayout, which keeps the lines
 * for a few recent widths and asks layoutFor for a new one. The const methods fill mutable caches,
 * so anything that changes a measure has to drop them: the setters do it through invalidate, a new
 * font or style through changeEvent, and a new text is found by comparison at the next query.
 * Shrinking to fit bypasses the stored lines and scales the painter instead.
 */
#include "kit/text_label.h"

#include "kit/theme_tokens.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace torvana {

namespace {

constexpr QChar kEllipsis(0x2026);

QString elideToWidth(const QFontMetricsF &metrics, const QString &text, double width)
{
    return metrics.elidedText(text, Qt::ElideRight, width);
}

} // namespace

TextLabel::TextLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    // Shown texts come from the service, the user or errors: never interpret them.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWrapping(true);
    QLabel::setText(text);
}

// The measures are not dropped here: setFont raises a FontChange event and changeEvent clears
// them.
void TextLabel::setTextFont(double pixelSize, int weight)
{
    setFont(kitFont(pixelSize, weight));
}

void TextLabel::setTextColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

QColor TextLabel::textColor() const
{
    return m_color.isValid() ? m_color : palette().color(foregroundRole());
}

// The factor changes heights but no line breaks; invalidate still clears everything, since the
// line box is cached with the rest.
void TextLabel::setLineHeight(double factor)
{
    m_lineHeight = factor;
    invalidate();
}

// A negative number becomes 0 and so lifts the limit.
void TextLabel::setMaxLines(int lines)
{
    m_maxLines = std::max(0, lines);
    invalidate();
}

void TextLabel::setWrapping(bool wrap)
{
    setWordWrap(wrap);
    // Height depends on width just while wrapping, and the policy has to agree with
    // hasHeightForWidth. This replaces the whole size policy, so a caller that wants its own must
    // set it after this call.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    invalidate();
}

// The height one line occupies, kept as a fraction: a 14 pixel font with a factor of 1.32 gives
// 18.48. Rounding waits until the lines are added up, so the error does not grow with each line.
double TextLabel::lineBox() const
{
    if (m_lineBox < 0) {
        m_lineBox = m_lineHeight <= 0 ? QFontMetricsF(font()).lineSpacing()
                                      : QFontInfo(font()).pixelSize() * m_lineHeight;
    }
    return m_lineBox;
}

// Centres the font's ascent and descent in the line box. With a box of 20, an ascent of 15 and a
// descent of 4 the baseline lies at (20 - 19) / 2 + 15 = 15.5. A box smaller than the glyphs makes
// the first term negative, and they stick out equally above and below.
double TextLabel::baselineInBox() const
{
    const QFontMetricsF metrics(font());
    return (lineBox() - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
}

TextLabel::Layout TextLabel::layoutFor(double width) const
{
    Layout result;
    const QFontMetricsF metrics(font());
    const QStringList paragraphs = text().split(QLatin1Char('\n'));
    // Shaping a text is the expensive part of a layout: each paragraph's width is measured
    // once per text and font, not again for every width a layout asks about.
    if (m_paragraphWidths.size() != paragraphs.size()) {
        m_paragraphWidths.clear();
        m_paragraphWidths.reserve(paragraphs.size());
        for (const QString &paragraph : paragraphs)
            m_paragraphWidths.append(metrics.horizontalAdvance(paragraph));
    }
    for (const double paragraphWidth : std::as_const(m_paragraphWidths))
        result.naturalWidth = std::max(result.naturalWidth, paragraphWidth);

    const int limit = m_maxLines > 0 ? m_maxLines : std::numeric_limits<int>::max();
    // Margins can leave an inner width of zero or less; the line breaking below gets at least one
    // pixel.
    width = std::max(1.0, width);

    if (!wordWrap()) {
        for (int i = 0; i < paragraphs.size(); ++i) {
            // More paragraphs remain but the limit is reached, so the last line gets an ellipsis
            // even if it fits by itself: "a\nb\nc" with a limit of 2 shows "a" and "b…". Eliding
            // again keeps the longer line within the width.
            if (int(result.lines.size()) == limit) {
                result.elided = true;
                result.lines.last() = elideToWidth(metrics, result.lines.last() + kEllipsis, width);
                break;
            }
            const QString shown = elideToWidth(metrics, paragraphs[i], width);
            result.elided = result.elided || shown != paragraphs[i];
            result.lines.append(shown);
        }
        return result;
    }

    // Every wrapped line as (paragraph, first character, length).
    struct Piece
    {
        int paragraph;
        int start;
        int length;
    };
    QList<Piece> pieces;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (int p = 0; p < paragraphs.size(); ++p) {
        // A blank line of the text keeps a line of its own and so counts towards the height and
        // the limit.
        if (paragraphs[p].isEmpty()) {
            pieces.append({p, 0, 0});
            continue;
        }
        // A paragraph that fits is one line, as the text layout would find.
        if (m_paragraphWidths.at(p) <= width) {
            pieces.append({p, 0, int(paragraphs[p].size())});
            continue;
        }
        QTextLayout layout(paragraphs[p], font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            pieces.append({p, line.textStart(), line.textLength()});
        }
        layout.endLayout();
    }

    const int shown = int(std::min<qsizetype>(pieces.size(), limit));
    for (int i = 0; i < shown; ++i) {
        const Piece &piece = pieces[i];
        if (i == shown - 1 && shown < pieces.size()) {
            // The last allowed line takes the rest of the text, cut to fit.
            QStringList rest{paragraphs[piece.paragraph].mid(piece.start)};
            rest.append(paragraphs.mid(piece.paragraph + 1));
            const QString joined = rest.join(QLatin1Char(' ')).trimmed();
            const QString cut = elideToWidth(metrics, joined, width);
            // Joining can make the rest fit: "a\nb\nc" with a limit of 2 gives "a" and "b c", and
            // nothing counts as cut if "b c" is narrow enough.
            result.elided = cut != joined;
            result.lines.append(cut);
            break;
        }
        // A wrapped line can end in the space it was broken at, which would push centred and
        // right-aligned lines off their place.
        result.lines.append(paragraphs[piece.paragraph].mid(piece.start, piece.length).trimmed());
    }
    return result;
}

void TextLabel::invalidate()
{
    dropMeasures();
    updateGeometry();
    update();
}

void TextLabel::dropMeasures() const
{
    m_naturalSize.reset();
    m_paragraphWidths.clear();
    m_layouts.fill(LayoutAt());
    m_nextLayout = 0;
    m_lineBox = -1;
    m_shortestWidth = -1;
}

void TextLabel::dropMeasuresIfTextChanged() const
{
    // QLabel::setText is not virtual, so a new text is noticed here.
    const QString current = text();
    if (current == m_measuredText)
        return;
    dropMeasures();
    m_measuredText = current;
}

// The slots are reused in turn, so a fifth width overwrites the oldest of four. The reference
// returned holds until its slot is reused or the measures are dropped; don't keep it across
// another size query.
const TextLabel::Layout &TextLabel::shownLayout(int width) const
{
    dropMeasuresIfTextChanged();
    for (const LayoutAt &known : m_layouts) {
        if (known.width == width)
            return known.layout;
    }
    LayoutAt &slot = m_layouts[m_nextLayout];
    m_nextLayout = (m_nextLayout + 1) % int(m_layouts.size());
    slot = {width, layoutFor(width)};
    return slot.layout;
}

// Rounds up once for the whole block: two lines of 18.48 make 36.96, so 37 pixels.
int TextLabel::textHeightFor(int width) const
{
    const int lines = std::max<int>(1, int(shownLayout(width).lines.size()));
    return int(std::ceil(lines * lineBox()));
}

int TextLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return textHeightFor(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

bool TextLabel::hasHeightForWidth() const
{
    return wordWrap();
}

QSize TextLabel::sizeHint() const
{
    dropMeasuresIfTextChanged();
    if (!m_naturalSize) {
        // A width this large neither wraps nor cuts a line, yet the line limit still applies. The
        // natural width covers all paragraphs, those hidden by the limit included.
        const Layout natural = layoutFor(std::numeric_limits<int>::max() / 4);
        // Rounded up so that the text fits its own hint: a paragraph of 100.2 would wrap or be cut
        // at 100.
        const int width = int(std::ceil(natural.naturalWidth));
        const int lines = std::max<int>(1, int(natural.lines.size()));
        const int height = wordWrap() ? textHeightFor(width) : int(std::ceil(lines * lineBox()));
        m_naturalSize = QSize(width, height);
    }
    // The cached size leaves the margins out, so it stays valid when they change.
    const QMargins margins = contentsMargins();
    return m_naturalSize->grownBy(margins);
}

QSize TextLabel::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    const QMargins margins = contentsMargins();
    // Text may shrink to a few characters: what does not fit is cut with an ellipsis.
    if (m_shortestWidth < 0)
        m_shortestWidth = QFontMetricsF(font()).horizontalAdvance(QStringLiteral("Abc") + kEllipsis);
    const int shortest = int(std::ceil(m_shortestWidth));
    // A text narrower than the shortest cut keeps its own width as the minimum.
    const int width = std::min(hint.width(), shortest + margins.left() + margins.right());
    // The height goes with the preferred width, not with the small minimum width, at which wrapped
    // text would ask for far more lines.
    if (wordWrap())
        return {width, heightForWidth(hint.width())};
    return {width, hint.height()};
}

int TextLabel::visibleLineCount() const
{
    return std::max<int>(1, int(shownLayout(contentsRect().width()).lines.size()));
}

bool TextLabel::isElided() const
{
    // A shrunk line is drawn whole, although the layout for this width would report it as cut.
    if (shrinkFactor() < 1)
        return false;
    return shownLayout(contentsRect().width()).elided;
}

void TextLabel::setShrinkToFit(bool shrink)
{
    if (m_shrinkToFit == shrink)
        return;
    m_shrinkToFit = shrink;
    // A repaint is enough, as no size or stored layout depends on this flag.
    update();
}

// Text 200 wide in a space of 150 gives 0.75. Wrapping, a line break in the text, enough room or
// no room at all gives 1, which sends paintEvent down the ordinary path.
double TextLabel::shrinkFactor() const
{
    if (!m_shrinkToFit || wordWrap() || text().contains(QLatin1Char('\n')))
        return 1;
    const double natural = QFontMetricsF(font()).horizontalAdvance(text());
    const int width = contentsRect().width();
    if (natural <= width || natural <= 0 || width <= 0)
        return 1;
    return width / natural;
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(textColor());
    const QRect area = contentsRect();
    if (const double factor = shrinkFactor(); factor < 1) {
        // The whole line, scaled down about the middle of its box.
        const double box = lineBox();
        double top = area.top();
        if (alignment() & Qt::AlignVCenter)
            top += (area.height() - box) / 2;
        else if (alignment() & Qt::AlignBottom)
            top += area.height() - box;
        const double middle = top + box / 2;
        // With the origin on the middle of the line box, scaling leaves that middle in place, and
        // the y passed to drawText is relative to it. Horizontal alignment plays no part, since
        // the scaled line fills the width exactly.
        painter.translate(area.left(), middle);
        painter.scale(factor, factor);
        painter.drawText(QPointF(0, top + baselineInBox() - middle), text());
        return;
    }
    // The reference stays valid through the loop because lineBox and baselineInBox do not touch
    // the layout slots.
    const Layout &layout = shownLayout(area.width());
    const QFontMetricsF metrics(font());
    const double box = lineBox();
    const double block = layout.lines.size() * box;

    double top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - block) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - block;

    const double baseline = baselineInBox();
    for (int i = 0; i < layout.lines.size(); ++i) {
        const QString &line = layout.lines[i];
        double x = area.left();
        // Only centred and end-aligned lines need their width.
        if (alignment() & Qt::AlignHCenter)
            x += (area.width() - metrics.horizontalAdvance(line)) / 2;
        else if (alignment() & Qt::AlignRight)
            x += area.width() - metrics.horizontalAdvance(line);
        painter.drawText(QPointF(x, top + i * box + baseline), line);
    }
}

void TextLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        dropMeasures();
    QLabel::changeEvent(event);
}

} // namespace torvana
