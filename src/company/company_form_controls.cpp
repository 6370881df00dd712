/*
 * Builds the painted widgets of a company form: status line, action bar, notice, switch row,
 * choice pills, colour swatch, field pair and text field. Labels and inputs are child widgets,
 * while backgrounds, dots, switches and swatches are painted in paintEvent from the current state.
 * The switch row and the pills do not change their own value on a click: they report the wanted
 * value through a callback, and their owner answers with setValue() or setSelected(). Widgets
 * whose geometry depends on their width recompute it in resizeEvent.
 */
#include "company/company_form_controls.h"

#include "company/company_icons.h"
#include "documents/document_field_pair.h"
#include "kit/flow_layout.h"
#include "kit/icon_view.h"
#include "kit/live_announcer.h"
#include "kit/sheet_choice_chip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QResizeEvent>

#include <algorithm>

namespace torvana {

namespace {

const QColor kStatusDirtyDot(0xB8, 0x87, 0x1D);
const QColor kStatusCleanDot(0x2D, 0x6A, 0x5B);
const QColor kNoticeFill(0xF5, 0xF8, 0xFF);
// Shared by the content's maximum width and the width arrange() reckons with; if the two differed,
// the bar would stack at the wrong point.
constexpr int kBarContentWidth = 760;

// The painted switch of a switch row; it follows the row's value.
void paintCompanyToggle(QPainter &painter, const QRectF &track, bool on, bool enabled, const QColor &primary)
{
    painter.setPen(Qt::NoPen);
    QColor fill = on ? primary : QColor(0xC9, 0xD2, 0xE0);
    if (!enabled)
        fill = withAlpha(fill, 110);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob keeps 3 pixels of air on every side. On a 44 × 24 track it is 18 wide and starts 3
    // from the left edge when off and 23 when on (44 - 3 - 18).
    const double knob = track.height() - 6;
    const double x = on ? track.right() - 3 - knob : track.left() + 3;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}

} // namespace

// --- Status line ---

CompanyStatusLine::CompanyStatusLine(const QString &text, bool unsaved, QWidget *parent)
    : QWidget(parent), m_text(new TextLabel(text, this)), m_announcer(new LiveAnnouncer(this)),
      m_unsaved(unsaved)
{
    auto *row = new QHBoxLayout(this);
    // The left margin leaves room for the dot that paintEvent() draws: 8 pixels of dot and 6 of
    // gap.
    row->setContentsMargins(14, 0, 0, 0);
    row->setSpacing(0);
    m_text->setTextFont(13, 600);
    m_text->setObjectName(QStringLiteral("company-status-text"));
    row->addWidget(m_text, 1);
    row->addWidget(m_announcer);
    // Label and flag already hold these values, so this call sets the colour and the accessible
    // name without announcing anything.
    setState(text, unsaved);
}

void CompanyStatusLine::setState(const QString &text, bool unsaved)
{
    // Compared before the members are overwritten, so that repeating the same state stays silent.
    // A changed flag with the same text is still announced.
    const bool changed = text != m_text->text() || unsaved != m_unsaved;
    m_unsaved = unsaved;
    m_text->setText(text);
    m_text->setTextColor(unsaved ? colors::warningInk : colors::calmGreenInk);
    setAccessibleName(text);
    if (changed)
        m_announcer->announce(text);
    update();
}

QString CompanyStatusLine::text() const
{
    return m_text->text();
}

void CompanyStatusLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_unsaved ? kStatusDirtyDot : kStatusCleanDot);
    const QRect label = m_text->geometry();
    // QRect::center() gives a whole pixel, so half a pixel is made up here: a label 17 high at y 0
    // has its centre at 8, and the dot runs from 4.5 to 12.5, around the true middle of 8.5.
    painter.drawEllipse(QRectF(0, label.center().y() - 3.5, 8, 8));
}

// --- Action bar ---

CompanyActionBar::CompanyActionBar(QWidget *primary, QWidget *secondary, CompanyStatusLine *status,
                                   QWidget *parent)
    : QWidget(parent), m_primary(primary), m_secondary(secondary), m_status(status),
      m_content(new QWidget(this))
{
    setObjectName(QStringLiteral("company-action-bar"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 13, 16, 12);
    outer->setSpacing(0);
    // The content's stretch of 100 against 1 on either side gives it nearly the whole width; once
    // it reaches its maximum, the two side stretches share the rest equally and centre it.
    outer->addStretch(1);
    m_content->setMaximumWidth(kBarContentWidth);
    outer->addWidget(m_content, 100);
    outer->addStretch(1);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (m_status) {
        m_status->setParent(m_content);
        column->addWidget(m_status);
    }
    m_buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_buttons);
    // The secondary button goes in first, so it stands on the left, and arrange() can put the
    // primary on top merely by reversing the direction. The primary must not be null, the
    // secondary may be.
    if (m_secondary) {
        m_secondary->setParent(m_content);
        m_buttons->addWidget(m_secondary, 1);
    }
    m_primary->setParent(m_content);
    m_buttons->addWidget(m_primary, 1);
    // The display settings can change the outcome without a resize, so the arrangement is worked
    // out again then. With the bar as context, the connection ends when the bar is destroyed.
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] { arrange(); });
    arrange();
}

void CompanyActionBar::arrange()
{
    // The 32 are the outer layout's side margins, 16 each. Where scaledWidth() returns its
    // argument unchanged, a bar 312 wide has 280 available and keeps the buttons side by side, and
    // one 311 wide stacks them.
    const int available = std::max(0, std::min(width() - 32, kBarContentWidth));
    const bool stacked =
        m_secondary && width() > 0 && DisplaySettings::instance().scaledWidth(available) < 280;
    m_stacked = stacked;
    if (!m_secondary)
        return;
    // Stacked, the primary button stands on top.
    m_buttons->setDirection(stacked ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight);
    // Only the spacing and direction of the existing layout change, so the buttons keep their
    // parent and focus when the bar switches over.
    m_buttons->setSpacing(stacked ? 8 : 12);
}

void CompanyActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void CompanyActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

// --- Notice box ---

CompanyNoticeBox::CompanyNoticeBox(const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto *icon = new IconView(Icon(CompanyIcon::lock), 20, themePrimaryTones(this).primary, this);
    // The lock is decoration, so it gets no name of its own; the title and message carry the
    // content.
    icon->setAccessibleName(QString());
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *heading = new TextLabel(title, this);
    heading->setTextFont(14, 700);
    heading->setTextColor(colors::ink);
    heading->setWrapping(true);
    auto *body = new TextLabel(message, this);
    body->setTextFont(14, 400);
    body->setTextColor(colors::caption);
    body->setWrapping(true);
    texts->addWidget(heading);
    texts->addWidget(body);
    row->addLayout(texts, 1);
}

void CompanyNoticeBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::tintBorder, 1));
    painter.setBrush(kNoticeFill);
    // Moving the rectangle in by half a pixel centres the 1 pixel pen on the outermost pixels, so
    // the border is neither clipped nor smeared over two rows.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// --- Switch row ---

CompanySwitchRow::CompanySwitchRow(const QString &title, const QString &subtitle, bool value,
                                   std::function<void(bool)> onChanged, QWidget *parent)
    : QAbstractButton(parent), m_title(new TextLabel(title, this)), m_subtitle(new TextLabel(subtitle, this)),
      m_onChanged(std::move(onChanged))
{
    // Has to come before setChecked(), which a button that is not checkable ignores.
    setCheckable(true);
    setChecked(value);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    m_title->setTextFont(15, 600);
    m_title->setTextColor(colors::ink);
    m_title->setWrapping(true);
    // Both labels let the mouse through, so a press on the text reaches the button and the whole
    // row stays clickable.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setTextFont(13, 400);
    m_subtitle->setTextColor(colors::muted);
    m_subtitle->setWrapping(true);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setVisible(!subtitle.isEmpty());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // nextCheckState() is overridden to do nothing, so isChecked() still holds the old value here
    // and its negation is the value asked for. The switch moves once the owner calls setValue();
    // an owner that refuses the change leaves the row as it was.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onChanged) {
            // Called through a local copy, because the callback may lead to this row being
            // deleted, which would destroy m_onChanged while it is still running.
            const auto callback = m_onChanged;
            callback(!isChecked());
        }
    });
}

void CompanySwitchRow::setValue(bool value)
{
    // setChecked() does not emit clicked, so setting the value from outside does not call the
    // callback again.
    setChecked(value);
    update();
}

int CompanySwitchRow::heightForWidth(int width) const
{
    // What is left beside the switch: 12 of margin on each side, a gap of 12 and the track of 44.
    // A row 360 wide leaves 280 for the text. resizeEvent() and paintEvent() use the same numbers,
    // so they must be changed together.
    const int textWidth = std::max(40, width - 24 - 12 - 44);
    int height = m_title->heightForWidth(textWidth);
    // isHidden() tells whether the subtitle itself was hidden; isVisible() would also be false
    // while the row has not been shown yet, and the height would come out too small.
    if (!m_subtitle->isHidden())
        height += 2 + m_subtitle->heightForWidth(textWidth);
    // A title of 20 and a subtitle of 18 make 40 with the gap of 2, and with 16 of padding exactly
    // the minimum of 56.
    return std::max(56, height + 16);
}

QSize CompanySwitchRow::sizeHint() const
{
    return {360, heightForWidth(360)};
}

QSize CompanySwitchRow::minimumSizeHint() const
{
    return {120, 56};
}

void CompanySwitchRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    const int textWidth = std::max(40, width() - 24 - 12 - 44);
    int height = m_title->heightForWidth(textWidth);
    if (!m_subtitle->isHidden())
        height += 2 + m_subtitle->heightForWidth(textWidth);
    // Centres the text block vertically: 40 of text in a row 56 high starts at 8, with the
    // subtitle at 30 below a title 20 high.
    int y = (this->height() - height) / 2;
    const int titleHeight = m_title->heightForWidth(textWidth);
    m_title->setGeometry(12, y, textWidth, titleHeight);
    y += titleHeight + 2;
    if (!m_subtitle->isHidden())
        m_subtitle->setGeometry(12, y, textWidth, m_subtitle->heightForWidth(textWidth));
}

void CompanySwitchRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        // Focus takes precedence over hovering and gets the stronger tint, so keyboard users can
        // see which row is active.
        painter.setBrush(withAlpha(colors::ink, hasFocus() ? 14 : 8));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    const QRectF track(width() - 12 - 44, (height() - 24) / 2.0, 44, 24);
    paintCompanyToggle(painter, track, isChecked(), isEnabled(), themePrimaryTones(this).primary);
}

// --- Field label ---

CompanyFieldLabel::CompanyFieldLabel(const QString &text, QWidget *parent)
    : QWidget(parent), m_text(new TextLabel(text, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    m_text->setTextFont(13, 600);
    m_text->setTextColor(colors::caption);
    m_text->setWrapping(true);
    // The input it names carries its own label for screen readers.
    m_text->setAccessibleName(QString());
    setAccessibleName(QString());
    column->addWidget(m_text);
}

QString CompanyFieldLabel::text() const
{
    return m_text->text();
}

// --- Choice pills ---

CompanyChoicePills::CompanyChoicePills(const QString &label, const QString &selected, Options options,
                                       std::function<void(const QString &)> onChanged, QWidget *parent)
    : QWidget(parent), m_label(label), m_selected(selected), m_options(std::move(options)),
      m_onChanged(std::move(onChanged))
{
    setAccessibleName(label);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new CompanyFieldLabel(label, this));
    auto *chips = new QWidget(this);
    auto *flow = new FlowLayout(8, 8, chips);
    // Chips are appended in the order of the options, so index i means the same choice in m_chips
    // and m_options. setSelected() and chip() rely on that.
    for (const auto &[value, text] : std::as_const(m_options)) {
        auto *chip = new SheetChoiceChip(
            text, value == m_selected,
            [this, value = value] {
                // m_selected is read at the time of the click, not when the chip was built.
                // Clicking the current choice reports nothing, and a new choice is only reported:
                // m_selected changes when the owner calls setSelected().
                if (value == m_selected || !m_onChanged)
                    return;
                // The copy keeps the function alive should the callback delete these pills.
                const auto callback = m_onChanged;
                callback(value);
            },
            QString(), true, chips);
        chip->setObjectName(QStringLiteral("company-choice-") + label + QLatin1Char('-') + value);
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    column->addWidget(chips);
}

void CompanyChoicePills::setSelected(const QString &value)
{
    // A value that matches none of the options is kept as it is and leaves every chip unchosen.
    // The callback is not called.
    m_selected = value;
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setChosen(m_options.at(i).first == value);
}

SheetChoiceChip *CompanyChoicePills::chip(const QString &value) const
{
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        if (m_options.at(i).first == value)
            return m_chips.at(i);
    }
    // Reached when no option has this value, so callers must expect null. If a value occurs twice,
    // the first chip is returned.
    return nullptr;
}

// --- Colour swatch ---

CompanyColorSwatch::CompanyColorSwatch(const QString &text, QWidget *parent) : QWidget(parent)
{
    setFixedSize(22, 22);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setColorText(text);
}

std::optional<QColor> CompanyColorSwatch::parse(const QString &text)
{
    // Static, so the expression is compiled once for all swatches. The short form is not accepted:
    // "#FFF" gives nothing, while " #2D6A5B " is trimmed and matches.
    static const QRegularExpression pattern(QStringLiteral("^#([0-9A-Fa-f]{6})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern has let through exactly six hexadecimal digits, so the conversion cannot fail or
    // overflow and needs no check.
    const uint rgb = match.captured(1).toUInt(nullptr, 16);
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

void CompanyColorSwatch::setColorText(const QString &text)
{
    // Unfinished input such as "#2D6" clears the colour, so the swatch turns white while the user
    // is typing.
    m_color = parse(text);
    update();
}

QColor CompanyColorSwatch::shownColor() const
{
    return m_color.value_or(Qt::white);
}

void CompanyColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::fieldBorder, 1));
    painter.setBrush(shownColor());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

// --- Field pair ---

CompanyFieldPair::CompanyFieldPair(QWidget *first, QWidget *second, int minimumWidth, int firstFlex,
                                   int secondFlex, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The invoice header dialog's pair follows the same rule; this is its company form.
    auto *pair = new DocumentFieldPair(first, second, minimumWidth, this);
    pair->setShares(firstFlex, secondFlex);
    column->addWidget(pair);
}

bool CompanyFieldPair::isStacked() const
{
    // findChild() prefers the closest descendant, so the pair created in the constructor is found
    // even if one of the inputs contains another.
    const auto *pair = findChild<DocumentFieldPair *>();
    return pair && pair->isStacked();
}

// --- Text field ---

namespace {

// Suffix, colour swatch and autocorrect are not passed on here; the CompanyTextField constructor
// applies them to the line edit itself.
AppTextFieldOptions companyKitFieldOptions(const CompanyTextFieldOptions &options)
{
    AppTextFieldOptions kit;
    kit.key = options.key;
    kit.label = options.label;
    kit.hint = options.hint;
    kit.helperText = options.explanation;
    kit.validator = options.validator;
    kit.onChanged = options.onChanged;
    kit.keyboardType = options.keyboardType;
    kit.capitalization = options.capitalization;
    return kit;
}

} // namespace

CompanyTextField::CompanyTextField(CompanyTextFieldOptions options, QWidget *parent)
    : AppTextField(companyKitFieldOptions(options), parent)
{
    QLineEdit *line = lineEdit();
    // The flag is added to the hints already set, so those chosen for the keyboard type survive.
    if (!options.autocorrect)
        line->setInputMethodHints(line->inputMethodHints() | Qt::ImhNoPredictiveText);
    int left = 0;
    int right = 0;
    if (options.colorSwatch) {
        // A child of the line edit, so it moves with it and lies over its left end. It starts from
        // the text already there and then follows each textChanged.
        m_swatch = new CompanyColorSwatch(line->text(), line);
        connect(this, &AppTextField::textChanged, m_swatch, &CompanyColorSwatch::setColorText);
        left = 22 + 8;
    }
    if (!options.suffix.isEmpty()) {
        m_suffix = new TextLabel(options.suffix, line);
        m_suffix->setTextFont(14, 400);
        m_suffix->setTextColor(colors::muted);
        m_suffix->setWrapping(false);
        m_suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
        right = m_suffix->sizeHint().width() + 8;
    }
    // Keeps the typed text clear of both adornments: 30 on the left for the swatch and its gap,
    // and on the right the suffix's width plus 8. Without an adornment that side stays 0.
    line->setTextMargins(left, 0, right, 0);
    placeAdornments();
}

void CompanyTextField::resizeEvent(QResizeEvent *event)
{
    AppTextField::resizeEvent(event);
    placeAdornments();
}

void CompanyTextField::placeAdornments()
{
    QLineEdit *line = lineEdit();
    const int inset = 12;
    if (m_swatch)
        m_swatch->move(inset, (line->height() - 22) / 2);
    if (m_suffix) {
        const QSize size = m_suffix->sizeHint();
        m_suffix->setGeometry(line->width() - inset - size.width(), (line->height() - size.height()) / 2,
                              size.width(), size.height());
    }
}

} // namespace torvana
