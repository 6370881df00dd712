/*
 * Shows a form for feedback or a bug report and sends what was entered. Clicks on the cards and
 * stars and edits of the text change the page's fields, and refresh() then brings the widgets in
 * line with them; only the message text itself lives in its widget. send() validates the form,
 * locks it while the request runs and unlocks it afterwards. Apart from that, the width of the
 * page decides whether the one send button sits in the scrolled content or in a bar at the bottom.
 */
#include "tools/feedback_page.h"

#include "core/app_controller.h"
#include "kit/adaptive_content_frame.h"
#include "kit/area_glyphs.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/feedback.h"
#include "kit/icon_tile.h"
#include "kit/live_region.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/responsive_editor_action_bar.h"
#include "kit/service_page_controls.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "tools/feedback_api.h"
#include "tools/service_icons.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScroller>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>

namespace torvana {

namespace feedback_page_detail {

// One of the two kinds of message: a card with the kind's icon, title and subtitle and a
// radio mark (a filled tick when chosen). The page decides which one is chosen.
class FeedbackTypeCard : public QRadioButton
{
public:
    // The title given to the base class is not painted by it, since paintEvent() replaces its
    // drawing; the label created here shows it instead.
    FeedbackTypeCard(const QString &type, Icon icon, const QString &title, const QString &subtitle,
                     QWidget *parent)
        : QRadioButton(title, parent), m_type(type)
    {
        setObjectName(QStringLiteral("feedback-type-") + type);
        // Radio buttons with the same parent exclude each other by default. That is switched off
        // because refresh() sets the checked state of each card from the page's type.
        setAutoExclusive(false);
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        m_icon = new IconTile(icon, 34, 19, colors::primary, this);
        m_icon->setRadius(-1);
        // The tile and both labels let mouse events through, so that a click on them reaches the
        // card itself.
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *titleLabel = new TextLabel(title, this);
        titleLabel->setTextFont(15, 700);
        titleLabel->setTextColor(colors::ink);
        titleLabel->setWrapping(true);
        titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(titleLabel);
        auto *subtitleLabel = new TextLabel(subtitle, this);
        subtitleLabel->setTextFont(13, 400);
        subtitleLabel->setTextColor(colors::muted);
        subtitleLabel->setWrapping(true);
        subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(subtitleLabel);
        texts->addStretch(1);
        row->addLayout(texts, 1);
        row->addSpacing(18); // the radio mark
    }

    QString type() const { return m_type; }

    // The sizes come from the layout, as the base class would measure only its own mark and a
    // single line of text. The height for a width lets the card grow when the title or subtitle
    // wraps.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    // A click emits clicked() but does not change the checked state; chooseType() and refresh() do
    // that. The default would toggle: a click on the chosen card would uncheck it, and
    // chooseType() returns early for the same type, so nothing would check it again.
    void nextCheckState() override {}
    // The whole card takes the click, where the base class would accept only its own mark and
    // text.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent *) override
    {
        const PrimaryTones tones = themePrimaryTones(this);
        // Card and tile swap their fills: the chosen card is tinted with a white tile, the other
        // one is white with a tinted tile.
        m_icon->setFill(isChecked() ? colors::white : tones.light);
        m_icon->setIconColor(tones.primary);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards on each side, so that a pen of width 1 covers whole pixels and is
        // not cut off at the widget's edge.
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = currentRadii().card - 2;
        painter.setPen(QPen(isChecked() ? tones.primary : colors::fieldBorder, isChecked() ? 1.5 : 1));
        painter.setBrush(isChecked() ? tones.light : colors::white);
        painter.drawRoundedRect(card, radius, radius);
        // The base class no longer draws a focus frame, so the card paints its own. The ring lies
        // 2 inside the outline with a radius smaller by 2, which keeps the corners parallel.
        if (hasFocus()) {
            painter.setPen(QPen(tones.primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(card.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
        }
        // The mark fills the gap of 18 that the constructor leaves at the end of the row, before
        // the margin of 12. In a card 200 wide it spans 170 to 188, so a change to one of these
        // numbers needs the same change in the other place.
        const QRectF mark(width() - 12 - 18, 14, 18, 18);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(tones.primary);
            painter.drawEllipse(mark);
            QPainterPath tick;
            tick.moveTo(mark.left() + 5.5, mark.center().y() + 0.5);
            tick.lineTo(mark.left() + 8.8, mark.center().y() + 3.6);
            tick.lineTo(mark.right() - 5, mark.top() + 6.5);
            painter.setPen(QPen(colors::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(tick);
        } else {
            painter.setPen(QPen(colors::hint, 1.6));
            painter.setBrush(Qt::NoBrush);
            // Moved in by 1 so that the outer half of the 1.6 wide pen, 0.8, stays inside the
            // mark's square.
            painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
        }
    }

private:
    QString m_type;
    IconTile *m_icon;
};

// The two cards side by side when the picker's width over the text scale is at least 260,
// else one above the other.
class FeedbackTypePicker : public QWidget
{
public:
    explicit FeedbackTypePicker(QWidget *parent)
        : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    {
        setObjectName(QStringLiteral("feedback-type-picker"));
        setAccessibleName(QStringLiteral("Art"));
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(10);
    }

    void addCard(FeedbackTypeCard *card) { m_layout->addWidget(card, 1); }
    bool isSideBySide() const { return m_layout->direction() == QBoxLayout::LeftToRight; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // At a text scale of 1.5 a picker 390 wide counts as 260 and keeps the cards side by side;
        // at 380 it counts as about 253 and stacks them.
        const bool wide = DisplaySettings::instance().scaledWidth(width()) >= 260;
        const QBoxLayout::Direction direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_layout->direction() != direction)
            m_layout->setDirection(direction);
    }

private:
    QBoxLayout *m_layout;
};

// "12 / 2.500" in tabular figures, red beyond the limit. Painted, so that assistive
// technology does not read it.
class FeedbackCounter : public QWidget
{
public:
    explicit FeedbackCounter(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("feedback-counter"));
        setFont(kitFont(12, 600));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setCount(int length)
    {
        m_text = feedbackCount(length) + QStringLiteral(" / ") + feedbackCount(kFeedbackMaxLength);
        // A text of exactly the maximum length is still within the limit; the colour changes from
        // one character more.
        m_over = length > kFeedbackMaxLength;
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    bool isOver() const { return m_over; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The width is measured from a fixed sample with four digits on both sides, not from the
        // current text, so the hint beside the counter does not shift or wrap anew while the
        // person types.
        return {metrics.horizontalAdvance(QStringLiteral("0.000 / 0.000")) + 4, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(m_over ? colors::red : colors::muted);
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    bool m_over = false;
};

} // namespace feedback_page_detail

using feedback_page_detail::FeedbackCounter;
using feedback_page_detail::FeedbackTypeCard;
using feedback_page_detail::FeedbackTypePicker;

namespace {

constexpr int kFeedbackMaxWidth = 720;
const QColor kFeedbackStarGold{0xF5, 0xA6, 0x23};

// Qt evaluates style sheet rules that depend on a dynamic property when a widget is polished, not
// when the property changes. Taking the style off and putting it on again makes the new value
// visible.
void feedbackRepolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

// Builds the widgets once, from top to bottom. Several texts stay empty here, among them those of
// the send button and the message label, because refresh() fills them in by type and state.
// placeSendButton() and refresh() come last, since they use widgets created throughout the
// constructor.
FeedbackPage::FeedbackPage(AppController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("feedback-page"));
    setAccessibleName(QStringLiteral("Feedback"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    PageTopBar *bar = serviceAppBar(QStringLiteral("Feedback"), QString(), this);
    bar->addBackButton(this);
    m_column->addWidget(bar);

    auto *scroll = new PageScrollArea(nullptr);
    scroll->setObjectName(QStringLiteral("feedback-scroll"));
    QWidget *content = scroll->content();
    QVBoxLayout *body = scroll->contentLayout();
    body->setSpacing(12);

    auto *typeLabel = new ServiceFieldLabel(QStringLiteral("Art"), content);
    typeLabel->markAsHeading();
    body->addWidget(typeLabel);
    m_typePicker = new FeedbackTypePicker(content);
    const QList<std::tuple<QString, Icon, QString, QString>> kinds{
        {kFeedbackTypeFeedback, Icon(AreaIcon::feedback), QStringLiteral("Feedback"),
         QStringLiteral("Idee oder Rückmeldung")},
        {kFeedbackTypeBug, Icon(ServiceIcon::bug), QStringLiteral("Fehler melden"),
         QStringLiteral("Etwas funktioniert nicht")}};
    for (const auto &[kind, icon, title, subtitle] : kinds) {
        auto *card = new FeedbackTypeCard(kind, icon, title, subtitle, m_typePicker);
        // The click handler outlives the local list of kinds, so it keeps its own copy of the
        // type.
        const QString chosen = kind;
        connect(card, &QAbstractButton::clicked, this, [this, chosen] { chooseType(chosen); });
        m_typePicker->addCard(card);
        m_typeCards.append(card);
    }
    body->addWidget(m_typePicker);
    body->addSpacing(4);

    auto *formCard = new ServiceCard(nullptr, content);
    formCard->setObjectName(QStringLiteral("feedback-form"));
    formCard->column()->setSpacing(8);

    // Rating.
    m_ratingField = new QWidget(formCard);
    m_ratingField->setObjectName(QStringLiteral("feedback-rating"));
    auto *ratingColumn = new QVBoxLayout(m_ratingField);
    ratingColumn->setContentsMargins(0, 0, 0, 8);
    ratingColumn->setSpacing(6);
    auto *ratingLabel = new ServiceFieldLabel(QStringLiteral("Bewertung"), m_ratingField);
    ratingLabel->markAsHeading();
    ratingColumn->addWidget(ratingLabel);
    auto *starRow = new QHBoxLayout;
    starRow->setSpacing(2);
    for (int star = 1; star <= 5; ++star) {
        auto *button = new QToolButton(m_ratingField);
        const QString name = star == 1 ? QStringLiteral("1 Stern") : QStringLiteral("%1 Sterne").arg(star);
        button->setObjectName(QStringLiteral("feedback-star-%1").arg(star));
        button->setToolTip(name);
        button->setAccessibleName(name);
        // A click on a checkable button toggles it before clicked() is emitted; chooseRating()
        // then lets refresh() set the right state on all stars.
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIconSize(QSize(30, 30));
        button->setFixedSize(42, 42);
        button->setCursor(Qt::PointingHandCursor);
        // The filled stars show the choice; the checked state is for assistive technology.
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: none; background: transparent; border-radius: 8px; }"
                           "QToolButton:hover { background: %1; }")
                .arg(colors::tile.name()));
        connect(button, &QToolButton::clicked, this, [this, star] { chooseRating(star); });
        starRow->addWidget(button);
        m_stars.append(button);
    }
    starRow->addSpacing(8);
    m_ratingValue = new TextLabel(QString(), m_ratingField);
    m_ratingValue->setObjectName(QStringLiteral("feedback-rating-value"));
    m_ratingValue->setTextFont(14, 700);
    m_ratingValue->setTextColor(colors::ink);
    starRow->addWidget(m_ratingValue, 0, Qt::AlignVCenter);
    starRow->addStretch(1);
    ratingColumn->addLayout(starRow);
    m_ratingHint = new TextLabel(QString(), m_ratingField);
    m_ratingHint->setObjectName(QStringLiteral("feedback-rating-hint"));
    m_ratingHint->setTextFont(13, 400);
    m_ratingHint->setWrapping(true);
    ratingColumn->addWidget(m_ratingHint);
    formCard->column()->addWidget(m_ratingField);

    // Message.
    m_messageLabel = new ServiceFieldLabel(QString(), formCard);
    m_messageLabel->setObjectName(QStringLiteral("feedback-message-label"));
    formCard->column()->addWidget(m_messageLabel);
    m_message = new QPlainTextEdit(formCard);
    m_message->setObjectName(QStringLiteral("feedback-message"));
    // Tab moves on to the next control instead of entering a tab character, so the field can be
    // left with the keyboard.
    m_message->setTabChangesFocus(true);
    m_message->setInputMethodHints(Qt::ImhNone);
    m_message->setFont(kitFont(14, 400));
    {
        const QFontMetrics metrics(m_message->font());
        // The space above and below the text: a fixed 11 plus the document's margin, twice. With
        // Qt's default margin of 4 that is 30, so a line spacing of 17 gives a height from 132
        // (six lines) to 200 (ten lines).
        const int frame = 2 * (10 + 1 + int(m_message->document()->documentMargin()));
        m_message->setMinimumHeight(metrics.lineSpacing() * 6 + frame);
        m_message->setMaximumHeight(metrics.lineSpacing() * 10 + frame);
    }
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // From here on a change of the text runs refresh(), which uses the hint, the counter and the
    // send button created further down. A text must therefore not be set before those exist.
    connect(m_message, &QPlainTextEdit::textChanged, this, &FeedbackPage::messageChanged);
    formCard->column()->addWidget(m_message);
    auto *underRow = new QHBoxLayout;
    underRow->setSpacing(12);
    m_messageHint = new TextLabel(QString(), formCard);
    m_messageHint->setObjectName(QStringLiteral("feedback-message-hint"));
    m_messageHint->setTextFont(13, 400);
    m_messageHint->setWrapping(true);
    underRow->addWidget(m_messageHint, 1, Qt::AlignTop);
    m_counter = new FeedbackCounter(formCard);
    underRow->addWidget(m_counter, 0, Qt::AlignTop);
    formCard->column()->addLayout(underRow);
    body->addWidget(formCard);

    auto *note = new ServiceNote(
        QStringLiteral("Mitgesendet werden dein aktives Unternehmen und dein Betriebssystem samt Version. "
                       "Feedback wird nach einem Monat automatisch gelöscht."),
        ServiceNoteTone::info, QString(), nullptr, QStringLiteral("feedback-privacy-note"), content);
    body->addWidget(note);

    m_sendButton = createButton(QString(), ButtonVariant::filled, IconKind::send, content);
    m_sendButton->setObjectName(QStringLiteral("feedback-send"));
    m_sendButton->setMinimumHeight(48);
    m_sendBusy = new ButtonBusyState(m_sendButton);
    m_sendBusy->setIdleIcon(m_sendButton->icon());
    // The returned task is dropped. A QCoro task starts at once and runs on without its handle,
    // but nobody awaits it here, so send() has to catch a failed request and show it itself.
    connect(m_sendButton, &QPushButton::clicked, this, [this] { send(); });
    m_inlineSendRow = new QHBoxLayout;
    m_inlineSendRow->setContentsMargins(0, 4, 0, 0);
    m_inlineSendRow->addStretch(1);
    body->addLayout(m_inlineSendRow);
    body->addStretch(1);

    // A drag on the list moves it rather than the text, and puts the keyboard away.
    QScroller::grabGesture(scroll->viewport(), QScroller::TouchGesture);

    m_column->addWidget(new AdaptiveContentFrame(scroll, kFeedbackMaxWidth, this), 1);
    // Gives the button its first place without waiting for a resize event; later ones move it when
    // the width crosses the limit.
    placeSendButton();
    refresh();
}

QString FeedbackPage::counterText() const
{
    return m_counter->text();
}

void FeedbackPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSendButton();
}

void FeedbackPage::placeSendButton()
{
    const bool wide = width() >= 600;
    // Resize events come often, so the button moves only when the width crosses 600, which itself
    // counts as wide. m_sendPlaced lets the first call through, when m_sendInline does not yet
    // describe a real placement.
    if (m_sendPlaced && wide == m_sendInline)
        return;
    m_sendPlaced = true;
    m_sendInline = wide;
    if (wide) {
        // Adding the button to the row makes the content widget its parent again. This has to come
        // before the bar is deleted, because a widget deletes its children with it.
        m_inlineSendRow->addWidget(m_sendButton);
        m_sendButton->setMinimumWidth(220);
        // Qt hides a widget when its parent changes, so the button is shown again after the move,
        // here and in the other branch.
        m_sendButton->show();
        delete m_bottomBar;
        m_bottomBar = nullptr;
    } else {
        // Takes back the minimum of 220 set for the inline row, so that it does not force a width
        // on the bar.
        m_sendButton->setMinimumWidth(0);
        m_bottomBar = new ResponsiveEditorActionBar(m_sendButton, nullptr, QString(), QString(), this);
        m_bottomBar->setObjectName(QStringLiteral("feedback-bottom-bar"));
        m_column->addWidget(m_bottomBar);
        m_sendButton->show();
    }
}

// Ignored while a request runs and when the type is already chosen. The message text is kept
// across the switch, and so is its error; only the rating's error goes.
void FeedbackPage::chooseType(const QString &type)
{
    if (m_sending || type == m_type)
        return;
    m_type = type;
    // The rating field is hidden for a bug report, so a rating given earlier must not stay behind
    // unseen. It does not come back either: after four stars, a switch to the bug report and back
    // shows no stars.
    if (type == kFeedbackTypeBug)
        m_rating.reset();
    m_errors.rating.reset();
    refresh();
}

void FeedbackPage::chooseRating(int rating)
{
    if (m_sending)
        return;
    // The same rating is not skipped, unlike the same type in chooseType(): the click has already
    // unchecked the chosen star, and refresh() has to check it again.
    m_rating = rating;
    m_errors.rating.reset();
    refresh();
}

// Runs for each change of the text, the clear() in send() included. The error disappears with the
// first edit and is not checked again until the next send.
void FeedbackPage::messageChanged()
{
    m_errors.message.reset();
    refresh();
}

// Brings the widgets in line with the type, rating, errors and sending state, and can be called
// after any change to them. It must not set the message text, as that would lead through
// messageChanged() back into this method.
void FeedbackPage::refresh()
{
    const bool bug = m_type == kFeedbackTypeBug;
    for (FeedbackTypeCard *card : std::as_const(m_typeCards)) {
        card->setChecked(card->type() == m_type);
        card->setEnabled(!m_sending);
        card->update();
    }

    m_ratingField->setVisible(!bug);
    // No rating counts as 0, so no star is filled or checked. A rating of 3 fills the stars at
    // index 0, 1 and 2 but checks only the one at index 2, as the stars are numbered from 1.
    const int rating = m_rating.value_or(0);
    for (int index = 0; index < m_stars.size(); ++index) {
        QToolButton *star = m_stars.at(index);
        const bool filled = index < rating;
        star->setIcon(kitIcon(Icon(ServiceIcon::star, filled ? IconForm::filled : IconForm::outlined),
                              filled ? kFeedbackStarGold : colors::hint));
        star->setChecked(index + 1 == rating);
        star->setEnabled(!m_sending);
    }
    m_ratingValue->setVisible(m_rating.has_value());
    m_ratingValue->setText(m_rating ? QString::number(*m_rating) + QStringLiteral(" von 5") : QString());
    // One label shows either the error or the general hint. The live region gets the error alone,
    // and an empty text when there is none.
    m_ratingHint->setText(m_errors.rating.value_or(QStringLiteral("1 Stern schlecht, 5 Sterne sehr gut.")));
    m_ratingHint->setTextColor(m_errors.rating ? colors::red : colors::muted);
    setLiveRegionText(m_ratingHint, m_errors.rating.value_or(QString()));

    m_messageLabel->setText(bug ? QStringLiteral("Was ist passiert?")
                                : QStringLiteral("Was möchtest du uns sagen?"));
    m_message->setPlaceholderText(bug ? QStringLiteral("Beschreib kurz den Fehler und was du erwartet hast.")
                                      : QStringLiteral("Teil kurz deine Idee oder Rückmeldung."));
    m_message->setAccessibleName(m_messageLabel->text());
    m_message->setReadOnly(m_sending);
    m_message->setEnabled(!m_sending);
    // This method runs on each keystroke, so the field is restyled only when the error state
    // flips. A property not set yet reads as false, which matches a form without an error.
    if (m_message->property("error").toBool() != m_errors.message.has_value()) {
        m_message->setProperty("error", m_errors.message.has_value());
        feedbackRepolish(m_message);
    }
    m_messageHint->setText(m_errors.message.value_or(QStringLiteral("Mindestens 10 Zeichen.")));
    m_messageHint->setTextColor(m_errors.message ? colors::red : colors::muted);
    setLiveRegionText(m_messageHint, m_errors.message.value_or(QString()));
    // Spaces and line breaks at both ends are not counted: "  hallo  " gives 5. The size is in
    // UTF-16 units, so a character such as an emoji can count as two.
    m_counter->setCount(int(m_message->toPlainText().trimmed().size()));

    m_sendBusy->setBusy(m_sending);
    m_sendButton->setEnabled(!m_sending);
    m_sendButton->setText(m_sending ? QStringLiteral("Wird gesendet …")
                          : bug     ? QStringLiteral("Meldung senden")
                                    : QStringLiteral("Feedback senden"));
}

// Checks the form, locks it, waits for the request and then shows the outcome. The page can be
// deleted during the wait, so the code after it goes through the guarded pointer and not through
// the members directly.
QCoro::Task<void> FeedbackPage::send()
{
    // Keeps a second request from starting while one runs, even when the call does not come from
    // the disabled button.
    if (m_sending)
        co_return;
    const QString message = m_message->toPlainText();
    const FeedbackFormErrors errors = validateFeedbackForm(message, m_rating, m_type);
    if (!errors.isValid()) {
        // The errors found are shown together, and the form stays editable since no request has
        // started.
        m_errors = errors;
        refresh();
        co_return;
    }
    m_errors.rating.reset();
    m_errors.message.reset();
    // Set before the wait, so that refresh() disables the cards, stars, text and button before
    // control returns to the event loop.
    m_sending = true;
    refresh();
    const QPointer<FeedbackPage> self(this);
    // The body is put together before the wait and so holds the type, rating, text and active
    // company as they were at the moment of sending.
    const QJsonObject body =
        feedbackRequestBody(m_type, m_rating, m_controller.selectedCompanyId(), message, feedbackUserAgent());
    // The exception is kept rather than handled in the catch block, so that success and failure
    // both pass the one check below for a page that is gone.
    std::exception_ptr failure;
    try {
        co_await postFeedback(m_controller, body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Reset before each of the refresh() calls that follow, or the form would stay locked.
    self->m_sending = false;
    // After a failure the rating and the text stay as they are, so that the person can send them
    // again.
    if (failure) {
        self->refresh();
        snack(self, failure, QStringLiteral("Feedback konnte nicht gespeichert werden."));
        co_return;
    }
    // After a success the rating and the text are emptied, while the chosen type stays for a
    // further message.
    self->m_rating.reset();
    // Emptying the text reports a change, which clears the message error; none is set now.
    self->m_message->clear();
    self->m_errors.rating.reset();
    self->m_errors.message.reset();
    self->refresh();
    snack(self, QStringLiteral("Danke, dein Feedback wurde gespeichert."), FeedbackSeverity::success);
}

} // namespace torvana
