/*
 * Lays out and paints a checkable button whose checked state is changed by its caller and not by a
 * tap. A click runs the stored callback and leaves the state alone, because the class overrides
 * nextCheckState with an empty body. The caller answers with setChosen, which sets the checked
 * flag and hands matching colours to the icon tile and the radio mark. paintEvent then reads that
 * flag for the frame and fill, so the button's own checked state is the single record of the
 * choice.
 */
#include "kit/app_choice_card.h"

#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kChoiceCardMinimumHeight = 64;
const QColor kRadioOff(0x8A, 0x96, 0xAD);

// Has no Q_OBJECT and is local to this file, so the card keeps it as a plain QWidget pointer and
// casts it back statically in setChosen.
class RadioMark : public QWidget
{
public:
    explicit RadioMark(QWidget *parent) : QWidget(parent) { setFixedSize(22, 22); }
    void setChosen(bool chosen, const QColor &color)
    {
        m_chosen = chosen;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        painter.setPen(QPen(m_chosen ? m_color : kRadioOff, 2));
        painter.setBrush(Qt::NoBrush);
        // Radius 9 with a 2 wide pen reaches 10 from the centre, which leaves 1 pixel of the 22
        // pixel widget free on each side for the smoothed edge. The ring's inner edge is at 8, so
        // the dot of radius 5 keeps a gap of 3.
        painter.drawEllipse(centre, 9, 9);
        if (m_chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_color);
            painter.drawEllipse(centre, 5, 5);
        }
    }

private:
    bool m_chosen = false;
    QColor m_color;
};

} // namespace

AppChoiceCard::AppChoiceCard(const QString &title, const QString &subtitle, std::optional<IconKind> icon,
                             bool chosen, std::function<void()> onTap, const QString &key, QWidget *parent)
    : QAbstractButton(parent), m_onTap(std::move(onTap))
{
    setObjectName(key.isEmpty() ? QStringLiteral("app-choice-card") : key);
    // Has to come before setChosen: Qt ignores setChecked on a button that is not checkable.
    setCheckable(true);
    // A subtitle of blanks counts as none, here and where the label is built, so the spoken name
    // never ends in a bare comma.
    setAccessibleName(subtitle.trimmed().isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the card when the pointer enters or leaves, which the underMouse test in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(12, 12, 14, 12);
    m_row->setSpacing(12);
    if (icon) {
        m_icon = new IconTile(*icon, 40, 20, colors::white, this);
        m_icon->setRadius(-1);
        m_row->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title = new TextLabel(title, this);
    m_title->setObjectName(QStringLiteral("app-choice-card-title"));
    m_title->setTextFont(15, 700);
    m_title->setTextColor(colors::ink);
    m_title->setLineHeight(1.25);
    texts->addWidget(m_title);
    if (!subtitle.trimmed().isEmpty()) {
        m_subtitle = new TextLabel(subtitle, this);
        m_subtitle->setObjectName(QStringLiteral("app-choice-card-subtitle"));
        m_subtitle->setTextFont(13, 400);
        m_subtitle->setTextColor(colors::muted);
        m_subtitle->setLineHeight(1.3);
        texts->addWidget(m_subtitle);
    }
    auto *textBox = new QWidget(this);
    textBox->setLayout(texts);
    m_row->addWidget(textBox, 1, Qt::AlignVCenter);
    m_radio = new RadioMark(this);
    m_row->addWidget(m_radio, 0, Qt::AlignVCenter);
    // Runs after the last child is added, since it marks only widgets that exist by now. The
    // search is recursive and so reaches the labels inside the text box. Without it a press on a
    // label would go to the label first and not to the card.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap) {
            // The copy keeps the function alive while it runs, even if the callback deletes this
            // card. Nothing of the card is touched after the call.
            const auto callback = m_onTap;
            callback();
        }
    });
    setChosen(chosen);
}

// Does not run the tap callback: setChecked emits no clicked signal. A caller can therefore use it
// from inside that callback without a loop.
void AppChoiceCard::setChosen(bool chosen)
{
    setChecked(chosen);
    const PrimaryTones tones = themePrimaryTones(this);
    if (m_icon) {
        m_icon->setFill(chosen ? tones.primary : tones.light);
        m_icon->setIconColor(chosen ? colors::white : tones.dark);
    }
    static_cast<RadioMark *>(m_radio)->setChosen(chosen, tones.primary);
    update();
}

QSize AppChoiceCard::sizeHint() const
{
    const QSize hint = m_row->sizeHint();
    return {hint.width(), std::max(kChoiceCardMinimumHeight, hint.height())};
}

QSize AppChoiceCard::minimumSizeHint() const
{
    // The height at the natural width: layouts that know the real width ask heightForWidth.
    return {m_row->minimumSize().width(), heightForWidth(sizeHint().width())};
}

int AppChoiceCard::heightForWidth(int width) const
{
    // A layout height of 50 gives 64, one of 80 stays 80.
    return std::max(kChoiceCardMinimumHeight, m_row->totalHeightForWidth(width));
}

void AppChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PrimaryTones tones = themePrimaryTones(this);
    const bool chosen = isChecked();
    const double border = chosen ? 1.5 : 1.0;
    // A pen is centred on its path, so the frame moves in by half the border to keep the whole
    // stroke inside the widget. At 1.5 it starts 0.75 from each edge, at 1.0 it starts 0.5 from
    // it.
    const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(chosen ? tones.primary : colors::line, border));
    painter.setBrush(chosen ? tones.light : colors::white);
    painter.drawRoundedRect(frame, 12, 12);
    // Painted over the fill as a translucent layer, so it darkens chosen and unchosen cards alike;
    // a press is stronger than a hover.
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors::ink, isDown() ? 16 : 7));
        painter.drawRoundedRect(frame, 12, 12);
    }
    // Qt sets this window attribute once the focus has been moved by keyboard, so a mouse click
    // alone brings up no ring.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(tones.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
}

} // namespace torvana
