/*
 * Builds a card from a header row, made of accent bar and title, above a column of children. The
 * constructor sets up the fixed parts; applyViewport() sets all that depends on the window's width
 * class, once at the end of construction and again whenever the tracker calls back.
 */
#include "kit/section_card.h"

#include "kit/accessible_button.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {

// The 3 x 18 accent bar with fully rounded ends.
class AccentBar : public QWidget
{
public:
    explicit AccentBar(QWidget *parent) : QWidget(parent) { setFixedSize(3, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::primary);
        painter.drawRoundedRect(QRectF(rect()), 1.5, 1.5);
    }
};

} // namespace

SectionCard::SectionCard(const QString &title, const QList<QWidget *> &children, QWidget *parent)
    : Card(parent), m_title(new TextLabel(title, this)), m_accent(new AccentBar(this))
{
    m_title->setObjectName(QStringLiteral("section-card-title"));
    m_title->setTextColor(colors::ink);
    m_title->setLineHeight(1.15);
    setHeadingRole(m_title);
    m_accent->setObjectName(QStringLiteral("section-card-accent"));

    m_column = new QVBoxLayout(this);
    // Made without a parent: addLayout() below hands it to m_column, which then owns it.
    m_header = new QHBoxLayout;
    m_header->setContentsMargins(0, 0, 0, 0);
    m_header->setSpacing(8);
    m_header->addWidget(m_accent, 0, Qt::AlignVCenter);
    m_header->addWidget(m_title, 1);
    m_column->addLayout(m_header);
    m_children = new QVBoxLayout;
    m_children->setContentsMargins(0, 0, 0, 0);
    // No gap is added between children, so any distance has to come from the children or through
    // contentLayout().
    m_children->setSpacing(0);
    m_column->addLayout(m_children);
    for (QWidget *child : children)
        addWidget(child);

    // applyViewport() reads m_viewport and both layouts, so the tracker comes after the layouts
    // and the first call after the tracker.
    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    applyViewport();
}

void SectionCard::addWidget(QWidget *child)
{
    m_children->addWidget(child);
}

void SectionCard::applyViewport()
{
    const bool desktop = m_viewport->isDesktop();
    m_column->setContentsMargins(desktop ? QMargins(16, 15, 16, 16) : QMargins(12, 12, 12, 13));
    m_column->setSpacing(desktop ? 12 : 10);
    m_title->setTextFont(desktop ? 18 : 16, 700);
    // A hidden widget takes no room in the layout, nor does the spacing beside it, so on desktops
    // the title moves to the left margin.
    m_accent->setVisible(!desktop);
}

} // namespace torvana
