/*
 * Stacks a header, the given rows and an optional link into a card. The header is a small widget
 * that measures and places its title and trailing control by hand, since whether they share a line
 * depends on the width. Its height is reported through height-for-width, so the card's layout can
 * follow a wrap. The link sits outside the padded part to span the card, and is masked to the
 * card's rounded outline on every resize.
 */
#include "kit/document_info_card.h"

#include "kit/accessible_button.h"
#include "kit/horizontal_divider.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QBoxLayout>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

namespace torvana {

namespace {

constexpr int kPadding = 16;
constexpr int kBesideGap = 12;
constexpr int kWrapGap = 4;

// The title at the start and the trailing control at the end of one line; the control
// goes to a line of its own when both do not fit.
class CardHeader : public QWidget
{
public:
    CardHeader(TextLabel *title, QWidget *trailing) : m_title(title), m_trailing(trailing)
    {
        m_title->setParent(this);
        if (m_trailing)
            m_trailing->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    // Compares the unwrapped title width with the room left. A title of 200 and a control of 80
    // need 200 + 12 + 80 = 292, so they share a line at 300 and wrap at 290. Without a control the
    // answer is true.
    bool besideAt(int width) const
    {
        return !m_trailing ||
               m_title->sizeHint().width() + kBesideGap + m_trailing->sizeHint().width() <= width;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int titleHeight = m_title->heightForWidth(std::max(1, width));
        if (!m_trailing)
            return titleHeight;
        const int trailingHeight = m_trailing->sizeHint().height();
        if (besideAt(width))
            return std::max(titleHeight, trailingHeight);
        // In the wrapped form the two heights add up with the gap: 24 and 32 give 24 + 4 + 32 =
        // 60.
        return titleHeight + kWrapGap + trailingHeight;
    }
    QSize sizeHint() const override
    {
        const int width =
            m_title->sizeHint().width() + (m_trailing ? kBesideGap + m_trailing->sizeHint().width() : 0);
        return {width, heightForWidth(width)};
    }
    // A small fixed minimum lets the card shrink below the title's full width; the height is the
    // one the header needs at that width.
    QSize minimumSizeHint() const override { return {60, heightForWidth(60)}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int w = std::max(1, width());
        if (!m_trailing) {
            m_title->setGeometry(0, 0, w, m_title->heightForWidth(w));
            return;
        }
        const QSize trailing = m_trailing->sizeHint();
        if (besideAt(w)) {
            // The line is as high as the taller part and both are centred in it: a title of 24
            // beside a control of 32 starts at (32 - 24) / 2 = 4.
            const int line =
                std::max(m_title->heightForWidth(w - trailing.width() - kBesideGap), trailing.height());
            const int titleWidth = w - trailing.width() - kBesideGap;
            const int titleHeight = m_title->heightForWidth(titleWidth);
            m_title->setGeometry(0, (line - titleHeight) / 2, titleWidth, titleHeight);
            m_trailing->setGeometry(w - trailing.width(), (line - trailing.height()) / 2, trailing.width(),
                                    trailing.height());
        } else {
            const int titleHeight = m_title->heightForWidth(w);
            m_title->setGeometry(0, 0, w, titleHeight);
            // The control keeps its preferred width unless the header is narrower, so it is cut
            // down rather than running past the edge.
            m_trailing->setGeometry(0, titleHeight + kWrapGap, std::min(w, trailing.width()),
                                    trailing.height());
        }
        updateGeometry();
    }

private:
    TextLabel *m_title;
    QWidget *m_trailing;
};

} // namespace

DocumentInfoCard::DocumentInfoCard(const QString &title, QWidget *trailing, const QList<QWidget *> &rows,
                                   int titleSpacing, int bottomPadding, DocumentInfoCardLink *link,
                                   QWidget *parent)
    : Card(parent), m_title(new TextLabel(title)), m_trailing(trailing), m_link(link),
      m_bottomPadding(bottomPadding)
{
    m_title->setTextFont(17, 700);
    m_title->setTextColor(colors::ink);
    m_title->setWrapping(true);
    setHeadingRole(m_title);
    m_header = new CardHeader(m_title, m_trailing);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *padded = new QVBoxLayout;
    padded->setContentsMargins(kPadding, kPadding, kPadding, bottomPadding);
    padded->setSpacing(0);
    padded->addWidget(m_header);
    // The gap after the title exists only when rows follow; a card without rows ends with its
    // bottom padding alone.
    if (!rows.isEmpty())
        padded->addSpacing(titleSpacing);
    for (QWidget *row : rows)
        padded->addWidget(row);
    column->addLayout(padded);
    if (m_link) {
        column->addWidget(new HorizontalDivider(1));
        column->addWidget(m_link);
    }
}

QString DocumentInfoCard::title() const
{
    return m_title->text();
}

bool DocumentInfoCard::trailingBesideTitle() const
{
    // The cast relies on the constructor, which creates m_header as a CardHeader; keep the two in
    // step if the header type changes.
    return m_trailing && static_cast<CardHeader *>(m_header)->besideAt(m_header->width());
}

void DocumentInfoCard::resizeEvent(QResizeEvent *event)
{
    Card::resizeEvent(event);
    // The link's highlight must not reach past the rounded corners.
    if (m_link) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(surfaceRect()), radius(), radius());
        // The outline is built in the card's coordinates, but a mask uses the link's own, so it is
        // shifted back by the link's position. A link at y = 150 needs the shape moved up by 150.
        shape.translate(-m_link->pos());
        m_link->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
}

} // namespace torvana
