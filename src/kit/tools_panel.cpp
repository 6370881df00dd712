/*
 * Supplies the margins, the card and the heading of the tool-style pages. The card leaves
 * placement to a vertical box layout, while the heading positions its labels itself. One routine,
 * arrange(), holds all of the heading's geometry: heightForWidth() runs it without moving anything
 * and resizeEvent() runs it to place the labels, so the reported height and the drawn positions
 * follow the same rules.
 */
#include "kit/tools_panel.h"

#include "kit/accessible_button.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kTitleTrailingGap = 12;
constexpr int kWrappedLineGap = 2;
constexpr int kSubtitleGap = 2;

} // namespace

QMargins toolsPagePadding(AppViewportClass viewport)
{
    const int side = viewport == AppViewportClass::compact ? 12 : 16;
    return QMargins(side, 16, side, 24);
}

QMargins toolsPagePadding(const QWidget *context)
{
    // The class comes from the window's width, not the widget's own. A null context counts as
    // desktop, so its sides are 16.
    return toolsPagePadding(viewportClass(context));
}

ToolsPanel::ToolsPanel(int gap, const QMargins &padding, QWidget *parent) : Card(parent)
{
    setElevated(false);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(padding);
    m_column->setSpacing(gap);
}

void ToolsPanel::addWidget(QWidget *child)
{
    m_column->addWidget(child);
}

ToolsPanelTitle::ToolsPanelTitle(const QString &title, const QString &subtitle, const QString &trailing,
                                 QWidget *parent)
    : QWidget(parent)
{
    m_title = new TextLabel(title, this);
    m_title->setObjectName(QStringLiteral("tools-panel-title"));
    m_title->setTextFont(17, 700);
    m_title->setTextColor(colors::ink);
    m_title->setWrapping(true);
    setHeadingRole(m_title);
    if (!trailing.isEmpty()) {
        m_trailing = new TextLabel(trailing, this);
        m_trailing->setObjectName(QStringLiteral("tools-panel-trailing"));
        m_trailing->setTextFont(13, 600);
        m_trailing->setTextColor(colors::muted);
    }
    if (!subtitle.isEmpty()) {
        m_subtitle = new TextLabel(subtitle, this);
        m_subtitle->setObjectName(QStringLiteral("tools-panel-subtitle"));
        m_subtitle->setTextFont(13, 400);
        m_subtitle->setTextColor(colors::muted);
        m_subtitle->setWrapping(true);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool ToolsPanelTitle::wraps(int width) const
{
    if (!m_trailing)
        return false;
    // Uses the title's preferred width, not a wrapped one. A title of 200 with a trailing text of
    // 80 needs 200 + 12 + 80 = 292: at 292 they share the line, at 291 the trailing text moves
    // down.
    return m_title->sizeHint().width() + kTitleTrailingGap + m_trailing->sizeHint().width() > width;
}

// Returns the total height for the width. With apply false it only measures, so both branches must
// compute the same heights whether or not they set geometry.
int ToolsPanelTitle::arrange(int width, bool apply)
{
    int y = 0;
    if (m_trailing && !wraps(width)) {
        const int trailingWidth = m_trailing->sizeHint().width();
        // Since wraps() was false, this is at least the title's preferred width.
        const int titleWidth = width - trailingWidth - kTitleTrailingGap;
        const int titleHeight = m_title->heightForWidth(titleWidth);
        const int trailingHeight = m_trailing->sizeHint().height();
        const int line = std::max(titleHeight, trailingHeight);
        if (apply) {
            // The shorter label is centred on the taller: heights 22 and 17 put the trailing text
            // at (22 - 17) / 2 = 2.
            m_title->setGeometry(0, (line - titleHeight) / 2, titleWidth, titleHeight);
            m_trailing->setGeometry(width - trailingWidth, (line - trailingHeight) / 2, trailingWidth,
                                    trailingHeight);
        }
        y = line;
    } else {
        const int titleHeight = m_title->heightForWidth(width);
        if (apply)
            m_title->setGeometry(0, 0, width, titleHeight);
        y = titleHeight;
        if (m_trailing) {
            y += kWrappedLineGap;
            const int trailingHeight = m_trailing->sizeHint().height();
            if (apply)
                m_trailing->setGeometry(0, y, std::min(width, m_trailing->sizeHint().width()),
                                        trailingHeight);
            y += trailingHeight;
        }
    }
    if (m_subtitle) {
        y += kSubtitleGap;
        const int subtitleHeight = m_subtitle->heightForWidth(width);
        if (apply)
            m_subtitle->setGeometry(0, y, width, subtitleHeight);
        y += subtitleHeight;
    }
    return y;
}

QSize ToolsPanelTitle::sizeHint() const
{
    int width = m_title->sizeHint().width();
    if (m_trailing)
        width += kTitleTrailingGap + m_trailing->sizeHint().width();
    // A long subtitle asks for at most 480 and wraps beyond that; a wider title line still wins.
    if (m_subtitle)
        width = std::max(width, std::min(m_subtitle->sizeHint().width(), 480));
    return QSize(width, heightForWidth(width));
}

QSize ToolsPanelTitle::minimumSizeHint() const
{
    // The height is measured at the same width of 80, so it includes the extra lines that wrapping
    // causes there.
    return QSize(80, heightForWidth(80));
}

int ToolsPanelTitle::heightForWidth(int width) const
{
    // The const_cast holds only as long as arrange() changes no state when apply is false. Widths
    // of zero or less are measured as 1.
    return const_cast<ToolsPanelTitle *>(this)->arrange(std::max(width, 1), false);
}

void ToolsPanelTitle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

} // namespace torvana
