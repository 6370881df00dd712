/*
 * Supplies the building blocks of service pages: an app bar, a card, a field label, a numbered
 * step header and a coloured note. They are mostly put together once, in their constructors, from
 * layouts and text labels. The step disc and the note paint themselves and look up their theme
 * tones while painting. The note's tone is the one choice that drives its icon, its colours and
 * whether it is announced.
 */
#include "kit/service_page_controls.h"

#include "kit/accessible_button.h"
#include "kit/app_bar_title.h"
#include "kit/icon_view.h"
#include "kit/live_region.h"
#include "kit/page_top_bar.h"
#include "kit/theme_tokens.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kServiceStepDiscSize = 28;

// The step number on its disc, painted in a font that ignores the text scale. It has no
// text of its own for assistive technology: the heading beside it carries the number.
class ServiceStepDisc : public QWidget
{
public:
    ServiceStepDisc(int number, QWidget *parent) : QWidget(parent), m_number(number)
    {
        setObjectName(QStringLiteral("service-step-disc"));
        setFixedSize(kServiceStepDiscSize, kServiceStepDiscSize);
        // Mouse events over the disc go to the header beneath it, as if the disc were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PrimaryTones tones = themePrimaryTones(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tones.light);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(tones.dark);
        // The disc keeps its 28 pixels at any text scale, so a number that grew with the scale
        // could spill over its edge.
        painter.setFont(kitFont(13, 700, false));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// The switch has no default, so a compiler can warn when a tone is added without an icon. The
// return after it serves values outside the enum.
Icon serviceNoteIcon(ServiceNoteTone tone)
{
    switch (tone) {
    case ServiceNoteTone::info:
        return Icon(IconKind::info);
    case ServiceNoteTone::success:
        return Icon(IconKind::checkCircle);
    case ServiceNoteTone::error:
        return Icon(IconKind::errorOutline);
    }
    return Icon(IconKind::info);
}

} // namespace

PageTopBar *serviceAppBar(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *bar = new PageTopBar(startAppBarTitle(title, subtitle), parent);
    bar->setObjectName(QStringLiteral("service-app-bar"));
    return bar;
}

// The child may be null; the card then starts with an empty column that has its margins and
// spacing set.
ServiceCard::ServiceCard(QWidget *child, QWidget *parent) : Card(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("service-card"));
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(12);
    if (child)
        m_column->addWidget(child);
}

ServiceFieldLabel::ServiceFieldLabel(const QString &text, QWidget *parent) : TextLabel(text, parent)
{
    setObjectName(QStringLiteral("service-field-label"));
    setTextFont(13, 600);
    setTextColor(colors::muted);
    setWrapping(true);
}

// The constructor leaves the label as ordinary text, so a label that titles a group has to be
// marked by its user.
void ServiceFieldLabel::markAsHeading()
{
    setHeadingRole(this);
}

// The accessible name of step 2 titled "Daten" becomes "Schritt 2: Daten". The title is filled in
// last, so a percent sign followed by a digit in it is not taken for a placeholder.
ServiceStepHeader::ServiceStepHeader(int number, const QString &title, const QString &subtitle,
                                     QWidget *parent)
    : QWidget(parent), m_number(number), m_disc(new ServiceStepDisc(number, this)),
      m_title(new TextLabel(title, this)), m_subtitle(new TextLabel(subtitle, this))
{
    setObjectName(QStringLiteral("service-step-header"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Top-aligned, so the disc stays level with the start of the title when the texts wrap over
    // several lines.
    row->addWidget(m_disc, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("service-step-title"));
    m_title->setTextFont(16, 700);
    m_title->setTextColor(colors::ink);
    m_title->setWrapping(true);
    // The heading speaks for the whole row; the number on the disc is not read again.
    m_title->setAccessibleName(QStringLiteral("Schritt %1: %2").arg(number).arg(title));
    setHeadingRole(m_title);
    texts->addWidget(m_title);
    m_subtitle->setObjectName(QStringLiteral("service-step-subtitle"));
    m_subtitle->setTextFont(14, 400);
    m_subtitle->setTextColor(colors::muted);
    m_subtitle->setWrapping(true);
    // The label exists even without a subtitle, but hidden it takes neither height nor the spacing
    // of 2.
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
}

// Title and action are optional: m_title is assigned only for a title that is not empty, and a
// null action leaves out its row. The icon starts with an invalid colour and gets its real one
// from applyLook() at the end.
ServiceNote::ServiceNote(const QString &text, ServiceNoteTone tone, const QString &title,
                         QAbstractButton *action, const QString &textKey, QWidget *parent)
    : QWidget(parent), m_tone(tone), m_icon(new IconView(serviceNoteIcon(tone), 20, QColor(), this)),
      m_text(new TextLabel(text, this)), m_action(action)
{
    setObjectName(QStringLiteral("service-note"));
    m_icon->setObjectName(QStringLiteral("service-note-icon"));
    m_icon->setFixedSize(20, 20);

    auto *outer = new QVBoxLayout(this);
    // The action sits close to the bottom edge.
    outer->setContentsMargins(12, 12, 12, action ? 4 : 12);
    outer->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    if (!title.isEmpty()) {
        m_title = new TextLabel(title, this);
        m_title->setObjectName(QStringLiteral("service-note-title"));
        m_title->setTextFont(14, 700);
        m_title->setTextColor(colors::ink);
        m_title->setWrapping(true);
        texts->addWidget(m_title);
    }
    // A caller that needs to find this particular text can pass its own object name.
    m_text->setObjectName(textKey.isEmpty() ? QStringLiteral("service-note-text") : textKey);
    m_text->setTextFont(14, 400);
    m_text->setTextColor(colors::ink);
    m_text->setWrapping(true);
    texts->addWidget(m_text);
    row->addLayout(texts, 1);
    outer->addLayout(row);
    if (action) {
        // The indent of 30 is the icon's 20 plus the row's spacing of 10, so it has to change
        // along with either of them.
        auto *actionRow = new QHBoxLayout;
        // Indented to the texts' edge.
        actionRow->setContentsMargins(30, 0, 0, 0);
        actionRow->addWidget(action, 0, Qt::AlignLeft);
        actionRow->addStretch(1);
        // Adding the row to the note's layout makes the action a child of the note, which from
        // then on deletes it.
        outer->addLayout(actionRow);
    }
    // Title "Fehler" and text "Kein Netz" give "Fehler, Kein Netz". This has to be set before the
    // announcement below, which reads the name back.
    setAccessibleName(title.isEmpty() ? text : title + QStringLiteral(", ") + text);
    // Success and failure are read out the moment the note appears.
    if (isLiveRegion())
        announceLiveRegionWhenShown(this, accessibleName());
    applyLook();
}

// Info notes stay quiet; the other tones report the outcome of something the user did or waited
// for.
bool ServiceNote::isLiveRegion() const
{
    return m_tone != ServiceNoteTone::info;
}

// The context matters only for the info icon, whose colour comes from the theme at that widget;
// the other colours are fixed by the tone.
ServiceNote::Look ServiceNote::look(ServiceNoteTone tone, const QWidget *context)
{
    switch (tone) {
    case ServiceNoteTone::info:
        return {themePrimaryTones(context).primary, colors::tile, colors::tintBorder};
    case ServiceNoteTone::success:
        return {colors::successInk, colors::successTint, withAlpha(colors::reviewGreen, 0x38)};
    case ServiceNoteTone::error:
        return {colors::destructiveRed, colors::destructiveTint, withAlpha(colors::fieldError, 0x38)};
    }
    return {};
}

void ServiceNote::paintEvent(QPaintEvent *)
{
    const Look colours = look(m_tone, this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The outline runs through pixel centres: in a note 200 wide it goes from 0.5 to 199.5, so the
    // pen of width 1 covers 0 to 200 and is not cut off at the edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, colours.background);
    painter.setPen(QPen(colours.border, 1));
    painter.drawPath(path);
}

void ServiceNote::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icon keeps the colour it was given, so it needs a new one when the palette changes.
    // Background and border are looked up at each paint and need nothing here.
    if (event->type() == QEvent::PaletteChange)
        applyLook();
}

void ServiceNote::applyLook()
{
    m_icon->setColor(look(m_tone, this).icon);
}

} // namespace torvana
