/*
 * Draws a bar of pill-shaped chips, one per section of the company editor, that scrolls sideways
 * when the chips do not fit. A click only reports its section through the callback; the highlight
 * moves when the owner calls setCurrent, which also brings the chip into view. The item list and
 * the chip list run in parallel by index, and rebuild, setItems and chip() rely on that. Heights
 * follow the text scale of DisplaySettings, and its change signal makes the bar measure itself
 * again.
 */
#include "company/company_section_nav.h"

#include "company/company_editor_form.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

const QColor kSectionOpenInk(0x5F, 0x4A, 0x18);
const QString kSectionOpenSuffix = QStringLiteral(" offen");

} // namespace

CompanySectionChip::CompanySectionChip(const CompanySectionNavItem &item, QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by mouse click, so clicking a chip does not bring up the focus
    // ring.
    setFocusPolicy(Qt::TabFocus);
    setItem(item);
}

void CompanySectionChip::setItem(const CompanySectionNavItem &item)
{
    m_item = item;
    // CompanySectionNav::setCurrent finds the chip by this name, so the prefix must be the same in
    // both places.
    setObjectName(QStringLiteral("company-section-") + companyEditorSectionName(item.section));
    setText(shownText());
    setAccessibleName(shownText());
    // The open suffix changes the preferred width, so the row has to lay out again as well as
    // repaint.
    updateGeometry();
    update();
}

void CompanySectionChip::setCurrent(bool current)
{
    m_current = current;
    setChecked(current);
    update();
}

QString CompanySectionChip::shownText() const
{
    return m_item.open ? m_item.label + kSectionOpenSuffix : m_item.label;
}

QSize CompanySectionChip::sizeHint() const
{
    const QFontMetricsF label(kitFont(14, 700));
    // Measured in two parts with the weights paintEvent draws them in, 700 for the label and 600
    // for the suffix. A font changed in only one of the two places would make the chip too narrow
    // or too wide.
    double width = label.horizontalAdvance(m_item.label);
    if (m_item.open)
        width += QFontMetricsF(kitFont(14, 600)).horizontalAdvance(kSectionOpenSuffix);
    const double height = std::max(CompanySectionNav::chipRowHeight() - 16, label.height());
    // The extra 30 pixels are the 15 that paintEvent leaves free on either side: a text 70.4 wide
    // gives 71 + 30 = 101.
    return {int(std::ceil(width)) + 28 + 2, int(std::ceil(height))};
}

void CompanySectionChip::paintEvent(QPaintEvent *)
{
    const PrimaryTones tones = themePrimaryTones(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_current ? tones.primary : colors::fieldBorder, m_current ? 1.5 : 1));
    painter.setBrush(m_current ? tones.light : colors::white);
    painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    if (hasFocus()) {
        painter.setPen(QPen(tones.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring lies 1.5 pixels further in, and its radius shrinks by as much to stay parallel
        // to the pill's edge.
        painter.drawRoundedRect(shape.adjusted(1.5, 1.5, -1.5, -1.5), shape.height() / 2 - 1.5,
                                shape.height() / 2 - 1.5);
    }
    const QFont labelFont = kitFont(14, 700);
    painter.setFont(labelFont);
    painter.setPen(m_current ? tones.dark : colors::caption);
    const QRectF inner = QRectF(rect()).adjusted(15, 0, -15, 0);
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, m_item.label);
    if (m_item.open) {
        // The suffix starts where the bold label ends; its own leading space makes the gap.
        const double x = inner.left() + QFontMetricsF(labelFont).horizontalAdvance(m_item.label);
        painter.setFont(kitFont(14, 600));
        painter.setPen(kSectionOpenInk);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         kSectionOpenSuffix);
    }
}

CompanySectionNav::CompanySectionNav(QList<CompanySectionNavItem> items, CompanyEditorSection current,
                                     std::function<void(CompanyEditorSection)> onSelected, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_current(current), m_onSelected(std::move(onSelected)),
      m_scroll(new QScrollArea(this)), m_row(new QWidget()), m_rowLayout(new QHBoxLayout(m_row))
{
    setObjectName(QStringLiteral("company-section-nav"));
    setAccessibleName(QStringLiteral("Abschnitte"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    // One pixel stays free at the top for the line that paintEvent draws; the scroll area would
    // otherwise cover it.
    column->setContentsMargins(0, 1, 0, 0);
    column->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    m_rowLayout->setContentsMargins(16, 8, 16, 8);
    m_rowLayout->setSpacing(8);
    // This stretch stays the last entry of the row and keeps the chips to the left; rebuild
    // inserts in front of it.
    m_rowLayout->addStretch(1);
    m_scroll->setWidget(m_row);
    rebuild();
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] {
        setFixedHeight(barHeight());
        for (CompanySectionChip *chip : std::as_const(m_chips))
            chip->updateGeometry();
    });
    setFixedHeight(barHeight());
}

double CompanySectionNav::chipRowHeight()
{
    // At scale 1 the text needs 18.2 + 16 = 34.2, so the minimum of 44 applies; at scale 2 it is
    // 52.4.
    return std::max(44.0, 18.2 * DisplaySettings::instance().textScale() + 16);
}

int CompanySectionNav::barHeight()
{
    // The 17 are the row's margins of 8 above and below plus the pixel for the top line: 61 at
    // scale 1, and 69.4 rounded up to 70 at scale 2.
    return int(std::ceil(chipRowHeight() + 17));
}

QSize CompanySectionNav::sizeHint() const
{
    // The bar takes whatever width its page gives it.
    return {320, barHeight()};
}

QSize CompanySectionNav::minimumSizeHint() const
{
    // With no minimum width the bar can be narrower than its chips, which then scroll instead of
    // widening the page.
    return {0, barHeight()};
}

void CompanySectionNav::rebuild()
{
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const CompanySectionNavItem &item : std::as_const(m_items)) {
        auto *chip = new CompanySectionChip(item, m_row);
        chip->setCurrent(item.section == m_current);
        const CompanyEditorSection section = item.section;
        connect(chip, &QAbstractButton::clicked, this, [this, section] {
            if (m_onSelected) {
                // Calls a copy, so the function object lives until the call returns even if the
                // callback destroys this bar and m_onSelected with it.
                const auto callback = m_onSelected;
                callback(section);
            }
        });
        // The position is just before the stretch: the first chip finds a count of 1 and goes to
        // 0, the second finds 2 and goes to 1.
        m_rowLayout->insertWidget(m_rowLayout->count() - 1, chip, 0, Qt::AlignVCenter);
        m_chips.append(chip);
    }
}

// With an equal count the chips are kept and only changed ones updated, so focus and scroll
// position survive. Such a list must name the same sections in the same order, because each click
// handler keeps the section it got in rebuild.
void CompanySectionNav::setItems(const QList<CompanySectionNavItem> &items)
{
    if (items.size() != m_items.size()) {
        m_items = items;
        rebuild();
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!(items.at(i) == m_items.at(i)))
            m_chips.at(i)->setItem(items.at(i));
    }
    m_items = items;
}

void CompanySectionNav::setCurrent(CompanyEditorSection current)
{
    if (current == m_current)
        return;
    m_current = current;
    for (CompanySectionChip *chip : std::as_const(m_chips))
        chip->setCurrent(chip->objectName() ==
                         QStringLiteral("company-section-") + companyEditorSectionName(current));
    // Once the row has laid out the new state.
    QPointer<CompanySectionNav> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->scrollToCurrent();
    });
}

CompanySectionChip *CompanySectionNav::chip(CompanyEditorSection section) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).section == section)
            return m_chips.at(i);
    }
    // Reached when the section has no item; scrollToCurrent then leaves the bar where it is.
    return nullptr;
}

void CompanySectionNav::scrollToCurrent()
{
    CompanySectionChip *current = chip(m_current);
    if (!current || !isVisible())
        return;
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    // Centres the chip as far as the scroll range allows: a centre at 500 in a viewport 320 wide
    // asks for 340, which a range ending at 200 limits to 200.
    const int target = std::clamp(current->geometry().center().x() - m_scroll->viewport()->width() / 2,
                                  bar->minimum(), bar->maximum());
    if (DisplaySettings::instance().reduceMotion()) {
        bar->setValue(target);
        return;
    }
    // No start value is set, so the movement begins at the bar's present position.
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(220);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CompanySectionNav::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

} // namespace torvana
