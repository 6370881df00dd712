/*
 * Shows an offer to the customer who opened its link and lets them accept or decline it. load()
 * fetches the offer by the link's token, and rebuild() discards the widgets and recreates them
 * from the member state, so a changed member becomes visible with the next rebuild. The decision
 * buttons open a dialog around a keyed request that belongs to the link; a stored decision's reply
 * replaces the shown offer, while a lost answer leaves the request held and makes the page load
 * again. The coroutines hold a QPointer and test it after a wait, because page or dialog may be
 * destroyed meanwhile.
 */
#include "offers/public_offer_status_page.h"

#include "offers/offer_handset_controls.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_amount_texts.h"
#include "documents/document_file_icons.h"
#include "documents/document_files.h"
#include "documents/offer_status_rules.h"
#include "documents/rich_notes_text.h"
#include "kit/app_text_field.h"
#include "kit/busy_indicator.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/dialog_surface.h"
#include "kit/document_info_card.h"
#include "kit/document_title_amount.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/torvana_wordmark.h"
#include "offers/offer_api.h"
#include "offers/public_offer_rules.h"
#include "platform/dialog_result.h"
#include "platform/modal_layer.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Shared by the centred blocks and the bottom action bar, so that the buttons keep the same width
// limit as the content above them.
constexpr int kPublicOfferMaxWidth = 720;
const QString kPublicOfferLoadFallback = QStringLiteral("Angebotsstatus konnte nicht geladen werden.");
// Stands under the decision steps, or in a box of its own for a sent offer that takes no decision.
// The two places are branches of one condition, so the text does not appear twice.
const QString kPublicOfferQuestionsText = QStringLiteral(
    "Bei Fragen zum Angebot antworten Sie bitte direkt auf die E-Mail, mit der Sie diesen Link "
    "erhalten haben.");
// Used as the last step on the page and again in the dialog, so a change of wording has to fit
// both places.
const QString kPublicOfferFinalText = QStringLiteral(
    "Ihre Entscheidung gilt für diese Fassung des Angebots und kann danach nicht mehr geändert werden.");

// The foreground colours the text and also fills the circle behind the white icon, so it has to be
// dark enough for white to stand out on it.
struct PublicOfferNoticeColors
{
    QColor foreground;
    QColor background;
    QColor border;
};

// Red and blue have names because error and information boxes use them directly, without a status;
// the other sets exist just inside the switch below.
const PublicOfferNoticeColors kPublicOfferRed{QColor(0xC6, 0x28, 0x28), QColor(0xFD, 0xED, 0xED),
                                              QColor(0xF3, 0xB6, 0xB6)};
const PublicOfferNoticeColors kPublicOfferBlue{QColor(0x0B, 0x70, 0xD8), QColor(0xF1, 0xF8, 0xFF),
                                               QColor(0x9D, 0xCC, 0xFF)};

// The switch has no default, so compilers that check enum coverage can point out a newly added
// tone. Info leaves the switch and shares the blue return with any value outside the enumerators.
PublicOfferNoticeColors publicOfferNoticeColors(StatusTone tone)
{
    switch (tone) {
    case StatusTone::success:
        return {QColor(0x11, 0x88, 0x55), QColor(0xE8, 0xF7, 0xF0), QColor(0x9F, 0xE2, 0xC0)};
    case StatusTone::danger:
        return kPublicOfferRed;
    case StatusTone::warning:
        return {QColor(0xB7, 0x79, 0x1F), QColor(0xFF, 0xF6, 0xDE), QColor(0xF2, 0xCC, 0x7A)};
    case StatusTone::neutral:
    case StatusTone::muted:
        return {QColor(0x47, 0x55, 0x69), QColor(0xF1, 0xF5, 0xF9), QColor(0xCB, 0xD5, 0xE1)};
    case StatusTone::info:
        break;
    }
    return kPublicOfferBlue;
}

// A rounded box with a coloured circle holding the icon, and the text beside it.
class PublicOfferNoticeBox : public QWidget
{
public:
    // The colours are copied because painting happens long after the constructor. The text may be
    // empty at first and be set later through textLabel(), as the decision dialog does with its
    // error and held boxes.
    PublicOfferNoticeBox(const PublicOfferNoticeColors &colors, const Icon &icon, const QString &text,
                         QWidget *parent)
        : QWidget(parent), m_colors(colors)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        // This child paints nothing itself. It reserves 30 by 30 for the icon in the layout, and
        // paintEvent() draws the disc wherever the layout has put it.
        auto *circle = new QWidget(this);
        circle->setFixedSize(30, 30);
        auto *circleRow = new QHBoxLayout(circle);
        circleRow->setContentsMargins(0, 0, 0, 0);
        circleRow->addWidget(new IconView(icon, 18, colors::white, circle), 0, Qt::AlignCenter);
        m_circle = circle;
        // Aligned to the top so that the icon stays beside the first lines when the text wraps
        // over many.
        row->addWidget(circle, 0, Qt::AlignTop);
        m_text = new TextLabel(text, this);
        m_text->setTextFont(14, 600);
        m_text->setTextColor(colors.foreground);
        m_text->setWrapping(true);
        row->addWidget(m_text, 1, Qt::AlignVCenter);
    }

    TextLabel *textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_colors.border, 1));
        painter.setBrush(m_colors.background);
        // A pen of width 1 is centred on its path, so the half-pixel inset puts the border on
        // whole pixels: in a box 100 wide the path runs from 0.5 to 99.5 and the stroke covers 0
        // to 1 and 99 to 100. Without the inset half of the border would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // The border pen has to be switched off first, otherwise the disc would get the box's
        // outline as well.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colors.foreground);
        painter.drawEllipse(QRectF(m_circle->geometry()));
    }

private:
    PublicOfferNoticeColors m_colors;
    QWidget *m_circle;
    TextLabel *m_text;
};

// A box painted in one colour with a border, the frame of the steps and the sums.
class PublicOfferTintBox : public QWidget
{
public:
    // An invalid border, as a default QColor() gives, means no outline. The sums box and the
    // tinted square in the dialog rely on this.
    PublicOfferTintBox(const QColor &fill, const QColor &border, QWidget *parent)
        : QWidget(parent), m_fill(fill), m_border(border)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_border.isValid() ? QPen(m_border, 1) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QColor m_fill;
    QColor m_border;
};

// The company's mark in the top bar: its logo, else its initials on a dark square.
class PublicOfferCompanyMark : public QWidget
{
public:
    PublicOfferCompanyMark(const QImage &logo, const QString &initialsText, QWidget *parent)
        : QWidget(parent), m_logo(logo), m_initials(initialsText)
    {
        setObjectName(QStringLiteral("public-offer-company-mark"));
        setAccessibleName(QString());
        // The size is fixed once from the logo, so another logo needs a new widget; the page gets
        // one with each rebuilt header.
        setFixedSize(m_logo.isNull() ? QSize(36, 36) : logoSize());
    }

    bool showsLogo() const { return !m_logo.isNull(); }
    QString initialsText() const { return m_initials; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A null image is the sign that there is no usable logo. A logo is painted alone, and the
        // dark square with the initials is reached without one.
        if (!m_logo.isNull()) {
            painter.drawImage(QRect(QPoint(0, 0), logoSize()), m_logo);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::ink);
        painter.drawRoundedRect(QRectF(0, 0, 36, 36), 10, 10);
        QFont font = this->font();
        // A pixel size rather than a point size keeps the initials in proportion to the square of
        // 36 pixels, whatever the screen's font resolution.
        font.setPixelSize(13);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(colors::white);
        painter.drawText(QRectF(0, 0, 36, 36), Qt::AlignCenter, m_initials);
    }

private:
    QSize logoSize() const
    {
        // Fits the logo into 96 by 36 and keeps its proportions, enlarging small ones too: 400 by
        // 100 becomes 96 by 24, and 48 by 18 becomes 96 by 36. A very flat logo of 2000 by 10
        // would come out with height 0 in whole numbers, so each side is raised to at least 1.
        return m_logo.size().scaled(96, 36, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }

    QImage m_logo;
    QString m_initials;
};

// Labels made here wrap. A caller that needs a single line has to switch wrapping off again, as
// the remark beside the line items' heading does.
TextLabel *publicOfferText(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(size, weight);
    label->setTextColor(color);
    label->setWrapping(true);
    return label;
}

// Label and value beside each other under a thin rule; the hint stands under the value.
QWidget *publicOfferValueRow(const QString &label, const QString &value, const QString &hint,
                             const QColor &hintColor, const QString &key, QWidget *parent)
{
    auto *row = new QWidget(parent);
    // The key names the row, and the suffixes "-value" and "-hint" name its labels, so a key has
    // to be unique within the page for a lookup by name to find the right one.
    row->setObjectName(key);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *rule = new QWidget(row);
    rule->setFixedHeight(1);
    // A plain QWidget does not fill itself from its palette unless this is on; without it the rule
    // would take up its pixel of height but stay invisible.
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, QColor(0xEE, 0xF2, 0xF8));
    rule->setPalette(palette);
    column->addWidget(rule);
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(publicOfferText(label, 14, 400, colors::muted, row), 0, Qt::AlignTop);
    auto *valueColumn = new QVBoxLayout;
    valueColumn->setSpacing(2);
    auto *valueLabel = publicOfferText(value, 14, 600, colors::ink, row);
    valueLabel->setObjectName(key + QStringLiteral("-value"));
    valueLabel->setAlignment(Qt::AlignRight);
    valueColumn->addWidget(valueLabel);
    // An empty hint creates no label at all, so the row keeps its height and a lookup of the
    // "-hint" name finds nothing.
    if (!hint.isEmpty()) {
        auto *hintLabel = publicOfferText(hint, 13, 600, hintColor, row);
        hintLabel->setObjectName(key + QStringLiteral("-hint"));
        hintLabel->setAlignment(Qt::AlignRight);
        valueColumn->addWidget(hintLabel);
    }
    // The value column has the stretch, so it takes the width the label leaves over and its
    // right-aligned texts end at the card's edge.
    line->addLayout(valueColumn, 1);
    column->addLayout(line);
    return row;
}

QWidget *publicOfferSumRow(const QString &label, const QString &value, bool strong, const QString &key,
                           QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(key);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *labelText = publicOfferText(label, strong ? 16 : 14, strong ? 700 : 400,
                                      strong ? colors::ink : colors::muted, row);
    labelText->setObjectName(key + QStringLiteral("-label"));
    line->addWidget(labelText, 1);
    auto *valueText = publicOfferText(value, strong ? 16 : 14, strong ? 700 : 600, colors::ink, row);
    valueText->setObjectName(key + QStringLiteral("-value"));
    valueText->setAlignment(Qt::AlignRight);
    line->addWidget(valueText, 0);
    return row;
}

// The customer has no session here: a refused link token means the link is no longer
// valid, never that a sign-in expired.
QString publicOfferFailureText(const std::exception_ptr &failure, const QString &fallback)
{
    // Rethrowing is the way to get at the type behind an exception_ptr. Any other exception is
    // swallowed by the empty handler, and an ApiError with a different status leaves its handler
    // normally, so both reach the general message at the end.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        if (error.statusCode == 401 || error.statusCode == 403) {
            QString text = QStringLiteral("Dieser Link ist nicht (mehr) gültig.");
            // The request id may be absent or blank, and then no reference is added. An id of "
            // a1b2 " is trimmed and appended as " Referenz: a1b2.".
            const QString requestId = error.requestId ? error.requestId->trimmed() : QString();
            if (!requestId.isEmpty())
                text += QStringLiteral(" Referenz: ") + requestId + QLatin1Char('.');
            return text;
        }
    } catch (...) {
    }
    return userFacingErrorMessage(failure, fallback);
}

// Centres a block at most 720 wide, stretched to that width.
QWidget *publicOfferCentred(QWidget *block, QWidget *parent)
{
    auto *frame = new QWidget(parent);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    // The block usually arrives with the scroll content as its parent. It is moved into the frame,
    // which then owns it and deletes it along with itself.
    block->setParent(frame);
    block->setMaximumWidth(kPublicOfferMaxWidth);
    // The block has the stretch factor 1 and the sides have 0, so the block grows first. In a
    // frame 1000 wide it stops at 720 and 140 remain on either side; in one 400 wide it takes the
    // full width.
    row->addStretch(0);
    row->addWidget(block, 1);
    row->addStretch(0);
    return frame;
}

} // namespace

PublicOfferDecisionPage::PublicOfferDecisionPage(AppController &controller, QString token, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_token(std::move(token))
{
    setObjectName(QStringLiteral("public-offer-page"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors::pageBackground);
    setPalette(palette);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    new PageRefresh(this, [this] { load(); });
    // The signed-in state is what the page takes from the controller for its display. Comparing it
    // with the state last shown keeps other changes of the controller from throwing the widgets
    // away.
    connect(&m_controller, &AppController::changed, this, [this] {
        if (m_controller.token().has_value() != m_shownSignedIn)
            rebuild();
    });
    rebuild();
    // The returned task is dropped: a QCoro task starts at once and runs on without its owner. No
    // caller sees its exceptions, so load() has to deal with failures itself.
    load();
}

void PublicOfferDecisionPage::rebuild()
{
    // A rebuild can be started by a click on a button inside these very widgets, such as refresh
    // or retry, because load() rebuilds before its first wait. Deleting at once would destroy the
    // sender in the middle of its signal, hence deleteLater(). Hiding keeps the old part from
    // lying over the new one until then.
    for (QWidget **part : {&m_header, &m_body, &m_bottom}) {
        if (*part) {
            m_column->removeWidget(*part);
            (*part)->hide();
            (*part)->deleteLater();
            *part = nullptr;
        }
    }
    m_header = buildHeader();
    m_column->addWidget(m_header);
    // The loading view is for a page that has no offer yet. While a refresh runs, the offer
    // already fetched stays readable.
    if (m_loading && !m_offer) {
        m_body = new QWidget(this);
        m_body->setObjectName(QStringLiteral("public-offer-loading"));
        auto *column = new QVBoxLayout(m_body);
        column->addStretch(1);
        column->addWidget(new BusyIndicator(32, colors::primary, 3, m_body), 0, Qt::AlignHCenter);
        auto *text =
            publicOfferText(QStringLiteral("Angebotsstatus wird geladen."), 14, 400, colors::muted, m_body);
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text, 0, Qt::AlignHCenter);
        column->addStretch(1);
    } else {
        auto *scroll = new PageScrollArea(this, [](AppViewportClass) { return QMargins(16, 16, 16, 24); });
        scroll->setObjectName(QStringLiteral("public-offer-scroll"));
        QVBoxLayout *column = scroll->contentLayout();
        column->setSpacing(12);
        if (!m_offer)
            column->addWidget(publicOfferCentred(buildErrorCard(scroll->content()), scroll->content()));
        else
            buildSections(column, scroll->content());
        // Takes up the spare height, so that a short offer stays at the top instead of being
        // spread over the viewport.
        column->addStretch(1);
        m_body = scroll;
    }
    m_column->addWidget(m_body, 1);
    // The bar is added beside the scroll area, not inside it, so the buttons stay in view while
    // the offer scrolls. Without permission m_bottom stays null from the loop above.
    if (m_offer && publicOfferDecisionAllowed(*m_offer)) {
        m_bottom = buildBottomBar();
        m_column->addWidget(m_bottom);
    }
}

QWidget *PublicOfferDecisionPage::buildHeader()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("public-offer-header"));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colors::white);
    bar->setPalette(palette);
    bar->setMinimumHeight(60);
    auto *barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(0, 0, 0, 0);
    barColumn->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    barColumn->addLayout(row, 1);
    barColumn->addWidget(new HorizontalDivider(1, bar));
    // Opened from a link, the page stands over the client: the way back into it.
    m_back = createTopBarIconButton(IconKind::arrowBack, QStringLiteral("Zurück"),
                                    QStringLiteral("page-back"), bar);
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->requestPop();
    });
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    // A header rebuilt while the page is already visible brings no Show event of the page, so the
    // new button's visibility has to be settled here.
    updateBackControl();
    // The company name and logo come with the offer; until one is there, a neutral title takes
    // their place.
    if (!m_offer) {
        auto *title = publicOfferText(QStringLiteral("Angebot"), 18, 700, colors::ink, bar);
        title->setObjectName(QStringLiteral("public-offer-title"));
        row->addWidget(title, 1, Qt::AlignVCenter);
    } else {
        const QString name = publicOfferCompanyName(*m_offer);
        // A missing or unreadable logo gives a null image, and the mark then falls back to the
        // initials of the company name.
        const QImage logo =
            publicOfferLogoImage(asString(m_offer->value(QStringLiteral("companyLogoDataUrl"))));
        row->addWidget(new PublicOfferCompanyMark(logo, initials(name), bar), 0, Qt::AlignVCenter);
        auto *title = publicOfferText(name, 16, 700, colors::ink, bar);
        title->setObjectName(QStringLiteral("public-offer-title"));
        // Limits how far a long company name can stretch the bar.
        title->setMaxLines(2);
        row->addWidget(title, 1, Qt::AlignVCenter);
    }
    QToolButton *refresh = createTopBarIconButton(IconKind::refresh, QStringLiteral("Aktualisieren"),
                                                  QStringLiteral("public-offer-refresh"), bar);
    // A press while a load is still running is allowed: the newer load takes over and the older
    // answer is dropped by its sequence number.
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    row->addWidget(refresh, 0, Qt::AlignVCenter);
    // Someone signed in (the offer's owner) sees what the customer sees, and is told so.
    m_shownSignedIn = m_controller.token().has_value();
    // The value just stored is the one the handler in the constructor compares with. Keeping it
    // next to the note it controls makes sure the comparison is with what is on screen.
    if (m_shownSignedIn) {
        auto *note = new PublicOfferNoticeBox(
            kPublicOfferBlue, IconKind::info,
            QStringLiteral(
                "Kundenansicht: So sieht dein Kunde dieses Angebot über seinen Link. Annehmen oder "
                "ablehnen sollte es nur dein Kunde."),
            bar);
        note->setObjectName(QStringLiteral("public-offer-owner-note"));
        auto *noteRow = new QHBoxLayout;
        noteRow->setContentsMargins(16, 10, 16, 10);
        noteRow->addWidget(publicOfferCentred(note, bar));
        barColumn->addLayout(noteRow);
    }
    return bar;
}

void PublicOfferDecisionPage::updateBackControl()
{
    // event() calls this too, and may do so when no header with a back button exists.
    if (!m_back)
        return;
    // The page is a link's own page (a way back into the client) or stands above another page.
    const Navigator *navigator = Navigator::of(this);
    // Without a navigator, or with nothing to go back to, the button is hidden, since pressing it
    // would lead nowhere.
    m_back->setVisible(navigator && navigator->canGoBack());
}

bool PublicOfferDecisionPage::event(QEvent *event)
{
    // The navigator is looked up from the page's place in the widget tree. That place may not be
    // settled when the constructor builds the header, so the button is judged again when the
    // parent changes or the page is shown.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        updateBackControl();
    return QWidget::event(event);
}

QWidget *PublicOfferDecisionPage::buildErrorCard(QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(QStringLiteral("public-offer-error"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(new TorvanaWordmark(30, card), 0, Qt::AlignLeft);
    // The general text stands in when no particular error was recorded, so the red box is not left
    // empty.
    const QString text = m_error.isEmpty() ? kPublicOfferLoadFallback : m_error;
    auto *notice = new PublicOfferNoticeBox(kPublicOfferRed, IconKind::warning, text, card);
    notice->setObjectName(QStringLiteral("public-offer-error-notice"));
    column->addWidget(notice);
    auto *retry =
        createButton(QStringLiteral("Erneut laden"), ButtonVariant::outlined, IconKind::refresh, card);
    retry->setObjectName(QStringLiteral("public-offer-retry"));
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    column->addWidget(retry, 0, Qt::AlignLeft);
    return card;
}

void PublicOfferDecisionPage::buildSections(QVBoxLayout *column, QWidget *parent)
{
    // Needs m_offer to be set, which rebuild() checks before calling. The reference is good for
    // the whole method because nothing here waits or assigns m_offer.
    const QJsonObject &offer = *m_offer;
    const QString status = publicOfferStatus(offer);
    // The permission comes from a field of its own and is not derived from the status. An offer
    // can therefore be SENT and still take no decision; it then gets the status notice and the box
    // for questions instead of the steps.
    const bool allowed = publicOfferDecisionAllowed(offer);

    auto *head = new QWidget(parent);
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(0, 0, 0, 0);
    headColumn->setSpacing(8);
    auto *pill = new StatusPill(publicOfferToneLabel(status), publicOfferTone(status), head);
    pill->setObjectName(QStringLiteral("public-offer-status"));
    headColumn->addWidget(pill, 0, Qt::AlignLeft);
    auto *heading = publicOfferText(publicOfferHeading(offer), 20, 700, colors::ink, head);
    heading->setObjectName(QStringLiteral("public-offer-heading"));
    heading->setAccessibleDescription(QStringLiteral("Überschrift"));
    headColumn->addWidget(heading);
    const QString customer = asString(offer.value(QStringLiteral("customerName"))).trimmed();
    if (!customer.isEmpty()) {
        auto *forLine = publicOfferText(QStringLiteral("für ") + customer, 14, 400, colors::muted, head);
        forLine->setObjectName(QStringLiteral("public-offer-customer"));
        headColumn->addWidget(forLine);
    }
    column->addWidget(publicOfferCentred(head, parent));

    if (allowed) {
        auto *review = publicOfferText(
            QStringLiteral("Prüfen Sie das Angebot und bestätigen Sie anschließend Ihre Entscheidung."), 14,
            400, colors::ink, parent);
        review->setObjectName(QStringLiteral("public-offer-review"));
        column->addWidget(publicOfferCentred(review, parent));
    } else {
        // Only an accepted offer gets the tick. Other statuses share the receipt icon and differ
        // by the colours of their tone and by their sentence.
        const Icon icon =
            status == QLatin1String("ACCEPTED") ? Icon(IconKind::checkCircle) : Icon(IconKind::receipt);
        auto *notice = new PublicOfferNoticeBox(publicOfferNoticeColors(publicOfferTone(status)), icon,
                                                publicOfferStatusNotice(status), parent);
        notice->setObjectName(QStringLiteral("public-offer-status-notice"));
        column->addWidget(publicOfferCentred(notice, parent));
    }

    column->addWidget(publicOfferCentred(buildOverviewCard(parent), parent));
    const QList<QJsonObject> lines = publicOfferLines(offer);
    // An offer without usable lines gets no card here, and so no breakdown into net, tax and
    // gross; the gross amount is still in the overview card above.
    if (!lines.isEmpty())
        column->addWidget(publicOfferCentred(buildLinesCard(parent, lines), parent));

    const QString notes = asString(offer.value(QStringLiteral("notes"))).trimmed();
    if (!notes.isEmpty()) {
        QFont font = this->font();
        font.setPixelSize(14);
        auto *text = new RichNotesText(notes, font);
        text->setObjectName(QStringLiteral("public-offer-notes"));
        auto *card =
            new DocumentInfoCard(QStringLiteral("Hinweis"), nullptr, {text}, 10, 16, nullptr, parent);
        column->addWidget(publicOfferCentred(card, parent));
    }

    if (allowed) {
        auto *steps = new PublicOfferTintBox(colors::tile, colors::tintBorder, parent);
        steps->setObjectName(QStringLiteral("public-offer-decision"));
        auto *stepsColumn = new QVBoxLayout(steps);
        stepsColumn->setContentsMargins(16, 14, 16, 14);
        stepsColumn->setSpacing(10);
        auto *title = publicOfferText(QStringLiteral("So entscheiden Sie"), 15, 700, colors::ink, steps);
        title->setAccessibleDescription(QStringLiteral("Überschrift"));
        stepsColumn->addWidget(title);
        // The order of this list is the numbering the customer sees, as the loop prints i + 1 in
        // front of each text.
        const QStringList texts{
            QStringLiteral("Wählen Sie unten „Angebot annehmen“ oder „Ablehnen“."),
            QStringLiteral("Geben Sie Ihren Namen an und bestätigen Sie die Entscheidung."),
            kPublicOfferFinalText};
        for (int i = 0; i < texts.size(); ++i) {
            auto *line = new QHBoxLayout;
            line->setSpacing(10);
            auto *number = new QLabel(QString::number(i + 1), steps);
            number->setTextFormat(Qt::PlainText);
            // Goes together with the style sheet's radius of 12: half of 24 turns the square label
            // into a circle. Changing one without the other spoils the shape.
            number->setFixedSize(24, 24);
            number->setAlignment(Qt::AlignCenter);
            QFont font = number->font();
            font.setPixelSize(12);
            font.setBold(true);
            number->setFont(font);
            number->setStyleSheet(
                QStringLiteral("background:#ffffff;border:1px solid #CBDDFF;border-radius:12px;"
                               "color:%1;")
                    .arg(colors::darkTone.name()));
            line->addWidget(number, 0, Qt::AlignTop);
            line->addWidget(publicOfferText(texts.at(i), 14, 400, colors::ink, steps), 1);
            stepsColumn->addLayout(line);
        }
        stepsColumn->addWidget(publicOfferText(kPublicOfferQuestionsText, 13, 400, colors::muted, steps));
        column->addWidget(publicOfferCentred(steps, parent));
    } else if (status == QLatin1String("SENT")) {
        auto *questions =
            new PublicOfferNoticeBox(kPublicOfferBlue, IconKind::info, kPublicOfferQuestionsText, parent);
        questions->setObjectName(QStringLiteral("public-offer-questions"));
        column->addWidget(publicOfferCentred(questions, parent));
    }
}

QWidget *PublicOfferDecisionPage::buildOverviewCard(QWidget *parent)
{
    const QJsonObject &offer = *m_offer;
    const QString currency = publicOfferCurrency(offer);
    const QString status = publicOfferStatus(offer);
    auto *card = new Card(parent);
    card->setObjectName(QStringLiteral("public-offer-overview"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(publicOfferText(QStringLiteral("Betrag"), 14, 400, colors::muted, card));
    // Made directly rather than with publicOfferText(), which would switch on wrapping for the
    // large amount.
    auto *amount = new TextLabel(formatMoney(offer.value(QStringLiteral("grossAmount")), currency), card);
    amount->setObjectName(QStringLiteral("public-offer-amount"));
    amount->setTextFont(30, 700);
    amount->setTextColor(colors::ink);
    column->addWidget(amount);
    // The rates come from the lines but the tax amount from the offer itself. A tax of 16.00 with
    // the single rate 20 reads "inkl. 20 % USt."; with 10 and 20 mixed it reads "inkl. USt.";
    // without tax the text is empty and no label is made.
    const QString taxIncluded = offerTaxIncludedLabel(publicOfferLineRates(publicOfferLines(offer)),
                                                      asDouble(offer.value(QStringLiteral("taxAmount"))));
    if (!taxIncluded.isEmpty()) {
        auto *label = publicOfferText(taxIncluded, 13, 400, colors::muted, card);
        label->setObjectName(QStringLiteral("public-offer-tax-included"));
        column->addWidget(label);
    }

    const QString validUntil = asString(offer.value(QStringLiteral("validUntil"))).trimmed();
    // A blank deadline is passed on as no number of days, without trying to read a date from it,
    // and so gives no hint.
    const std::optional<PublicOfferValidityHint> hint =
        publicOfferValidityHint(status, validUntil.isEmpty() ? std::nullopt : offerDaysUntil(validUntil));
    // The hint is tested before its fields are read, since it may be missing. For a sent offer
    // with 5 days left it is drawn in the warning colour, with 8 days left in the muted one.
    column->addWidget(publicOfferValueRow(
        QStringLiteral("Gültig bis"),
        validUntil.isEmpty() ? QStringLiteral("Kein Datum hinterlegt") : formatDate(validUntil),
        hint ? hint->text : QString(), hint && hint->near ? colors::warningInk : colors::muted,
        QStringLiteral("public-offer-valid-until"), card));
    column->addWidget(publicOfferValueRow(
        QStringLiteral("Verbindlichkeit"), offerBindingTypeLabel(offer.value(QStringLiteral("bindingType"))),
        QString(), colors::muted, QStringLiteral("public-offer-binding"), card));
    column->addWidget(publicOfferValueRow(
        QStringLiteral("Angebotsdatum"), formatDate(asString(offer.value(QStringLiteral("offerDate")))),
        QString(), colors::muted, QStringLiteral("public-offer-date"), card));
    const QString updatedAt = asString(offer.value(QStringLiteral("updatedAt"))).trimmed();
    // Unlike a missing deadline, which is spelled out, a missing update time drops its row
    // altogether.
    if (!updatedAt.isEmpty())
        column->addWidget(publicOfferValueRow(QStringLiteral("Aktualisiert"),
                                              publicOfferUpdatedDate(updatedAt), QString(), colors::muted,
                                              QStringLiteral("public-offer-updated"), card));

    auto *pdf = createButton(QStringLiteral("PDF ansehen"), ButtonVariant::outlined, std::nullopt, card);
    pdf->setObjectName(QStringLiteral("public-offer-pdf"));
    pdf->setMinimumHeight(48);
    // The PDF symbol belongs to the document file icons, not to the IconKind values createButton()
    // takes, so the button is created without an icon and gets this one afterwards.
    pdf->setIcon(kitIcon(DocumentFileIcon::pdf, colors::primary));
    auto *busy = new ButtonBusyState(pdf);
    // The button is new after each rebuild, so its busy state is restored from the member.
    // Otherwise a reload during a download would show an idle button.
    busy->setBusy(m_downloading);
    connect(pdf, &QPushButton::clicked, this, [this] { downloadPdf(); });
    column->addWidget(pdf);
    return card;
}

QWidget *PublicOfferDecisionPage::buildLinesCard(QWidget *parent, const QList<QJsonObject> &lines)
{
    const QJsonObject &offer = *m_offer;
    const QString currency = publicOfferCurrency(offer);
    const bool noTax = publicOfferHasNoTax(offer);
    QList<QWidget *> rows;
    // Counts the lines from 1 as a substitute for a missing position: the third line shows 3
    // unless it carries a position of its own.
    int place = 0;
    for (const QJsonObject &line : lines) {
        ++place;
        // The row takes its number as an integer; toInt() gives 0 for a text that is not a whole
        // number.
        auto *row = new OfferLineRow(publicOfferLineNumber(line, place).toInt(),
                                     asString(line.value(QStringLiteral("description"))).trimmed(),
                                     formatMoney(publicOfferLineAmount(line), currency),
                                     publicOfferLineDetail(line, currency, noTax),
                                     publicOfferLineSecondLine(line), {});
        row->setObjectName(QStringLiteral("public-offer-line"));
        row->titleAmount()->titleLabel()->setObjectName(QStringLiteral("public-offer-line-title"));
        row->titleAmount()->amountLabel()->setObjectName(QStringLiteral("public-offer-line-amount"));
        row->summaryLabel()->setObjectName(QStringLiteral("public-offer-line-detail"));
        // The subtitle label can be missing, so it is named only if the row has one.
        if (row->subtitleLabel())
            row->subtitleLabel()->setObjectName(QStringLiteral("public-offer-line-second"));
        rows.append(row);
    }

    // Added to the rows after the last line, so the sums stand in the same card right below the
    // lines they belong to.
    auto *sums = new PublicOfferTintBox(colors::tile, QColor(), nullptr);
    sums->setObjectName(QStringLiteral("public-offer-sums"));
    sums->setAccessibleName(QStringLiteral("Summen"));
    auto *sumColumn = new QVBoxLayout(sums);
    sumColumn->setContentsMargins(14, 12, 14, 12);
    sumColumn->setSpacing(8);
    // Net, tax and gross are the offer's own figures. They are not added up from the lines, so
    // roundings or differing line amounts cannot change them here.
    sumColumn->addWidget(publicOfferSumRow(QStringLiteral("Netto"),
                                           formatMoney(offer.value(QStringLiteral("netAmount")), currency),
                                           false, QStringLiteral("public-offer-sum-net"), sums));
    // Without tax the label carries no rate, even if the lines name one; this matches the lines,
    // whose details also leave out the rate in that case.
    const QString taxLabel = noTax ? QStringLiteral("USt.") : documentTaxLabel(publicOfferLineRates(lines));
    sumColumn->addWidget(publicOfferSumRow(taxLabel,
                                           formatMoney(offer.value(QStringLiteral("taxAmount")), currency),
                                           false, QStringLiteral("public-offer-sum-tax"), sums));
    sumColumn->addWidget(new HorizontalDivider(1, sums));
    sumColumn->addWidget(publicOfferSumRow(QStringLiteral("Brutto"),
                                           formatMoney(offer.value(QStringLiteral("grossAmount")), currency),
                                           true, QStringLiteral("public-offer-sum-gross"), sums));
    rows.append(sums);

    auto *trailing = publicOfferText(QStringLiteral("Preise netto"), 13, 400, colors::muted, nullptr);
    // The remark sits beside the card's heading and should stay on one line there.
    trailing->setWrapping(false);
    auto *card =
        new DocumentInfoCard(QStringLiteral("Angebotspositionen"), trailing, rows, 10, 16, nullptr, parent);
    card->setObjectName(QStringLiteral("public-offer-lines"));
    return card;
}

QWidget *PublicOfferDecisionPage::buildBottomBar()
{
    auto *decline = createButton(QStringLiteral("Ablehnen"), ButtonVariant::outlined, std::nullopt);
    decline->setObjectName(QStringLiteral("public-offer-decline"));
    auto *accept = createButton(QStringLiteral("Angebot annehmen"), ButtonVariant::filled, IconKind::check);
    accept->setObjectName(QStringLiteral("public-offer-accept"));
    // The dialog compares with exactly "ACCEPT" and treats any other value as a refusal, so the
    // two strings must stay in step with its constructor.
    connect(accept, &QPushButton::clicked, this, [this] { openDecisionDialog(QStringLiteral("ACCEPT")); });
    connect(decline, &QPushButton::clicked, this, [this] { openDecisionDialog(QStringLiteral("DECLINE")); });
    auto *bar = new OfferActionBar(accept, decline, kPublicOfferMaxWidth, this);
    bar->setObjectName(QStringLiteral("public-offer-actions"));
    return bar;
}

QCoro::Task<void> PublicOfferDecisionPage::load()
{
    QPointer<PublicOfferDecisionPage> self(this);
    // Numbers the loads so that the newest one wins. If load 1 is waiting and a refresh starts
    // load 2, the late answer of 1 finds the counter at 2 and is dropped. openDecisionDialog()
    // raises the counter for the same purpose.
    const int sequence = ++m_loadSequence;
    m_loading = true;
    m_error.clear();
    rebuild();
    try {
        const QJsonValue answer = co_await fetchPublicOffer(m_controller, m_token);
        // self is tested first, because the counter is a member and must not be read once the page
        // is gone. An outdated load leaves m_loading alone, as it now belongs to whoever raised
        // the counter.
        if (!self || sequence != m_loadSequence)
            co_return;
        m_offer = asMap(answer);
        // An offer that no longer takes a decision shows the outcome of a lost answer: the
        // kept decision is over, whoever made it.
        const KeyedRequestPtr decision = findKeptRequest(m_controller, keptPublicDecisionName(m_token));
        // There may be no kept request at all. As long as the offer still takes a decision the
        // request is left as it is, so that the dialog can repeat it unchanged.
        if (decision && !publicOfferDecisionAllowed(*m_offer))
            decision->endOnEvidence();
    } catch (...) {
        // An outdated failure must not overwrite the result of a newer load either. m_offer is not
        // touched on failure, so an offer fetched earlier stays on the page.
        if (!self || sequence != m_loadSequence)
            co_return;
        m_error = publicOfferFailureText(std::current_exception(), kPublicOfferLoadFallback);
    }
    m_loading = false;
    rebuild();
}

QCoro::Task<void> PublicOfferDecisionPage::downloadPdf()
{
    QPointer<PublicOfferDecisionPage> self(this);
    // Ignores a second press while a download runs, and needs the offer for the file name.
    if (!m_offer || m_downloading)
        co_return;
    m_downloading = true;
    rebuild();
    // Taken before the wait, so the name belongs to the offer as it was when the button was
    // pressed, even if a reload replaces m_offer in between.
    const QString fileName = publicOfferPdfName(*m_offer);
    try {
        const QByteArray bytes = co_await fetchPublicOfferPdf(m_controller, m_token);
        if (!self)
            co_return;
        // Opening happens inside the try, so a failure here is reported like a failed download,
        // and the button stays busy until the document has been handed over.
        co_await openDocumentBytes(this, bytes, fileName, QStringLiteral("Angebots-PDF"));
    } catch (...) {
        if (self)
            snack(this,
                  publicOfferFailureText(std::current_exception(),
                                         QStringLiteral("Das Angebots-PDF konnte nicht geladen werden.")),
                  FeedbackSeverity::error);
    }
    // Both the normal path and the handler arrive here, and the page may have gone during either
    // wait, so it is tested again before a member is written.
    if (!self)
        co_return;
    m_downloading = false;
    rebuild();
}

QCoro::Task<void> PublicOfferDecisionPage::openDecisionDialog(QString decision)
{
    QPointer<PublicOfferDecisionPage> self(this);
    if (!m_offer)
        co_return;
    // The request is looked up by the link's token and not by the decision, so accepting and
    // declining share one request. If it is already running, no second dialog opens.
    const KeyedRequestPtr request = publicOfferDecisionRequest(m_controller, m_token);
    if (request->isRunning())
        co_return;
    ConfirmDialogSummaryData summary;
    const QJsonValue number = m_offer->value(QStringLiteral("offerNumber"));
    summary.title = QStringLiteral("Angebot ") + asString(number);
    summary.subtitle = asString(m_offer->value(QStringLiteral("companyName")));
    summary.value = formatMoney(m_offer->value(QStringLiteral("grossAmount")), publicOfferCurrency(*m_offer));
    // m_name is shared with the dialog, which writes the typed name into it. A customer who
    // cancels and opens the dialog again, even for the other decision, finds the name still there.
    auto *dialog = new PublicOfferDecisionDialog(m_controller, m_token, decision, request, m_name, summary);
    ModalLayer *layer = ModalLayer::open(this, dialog, ModalLayer::Placement::Center);
    // A dismissal through the layer takes the same way as the cancel button, so done() can refuse
    // it while a decision is being sent.
    QObject::connect(layer, &ModalLayer::dismissRequested, dialog, &QDialog::reject);
    // The reply is copied out as the dialog finishes, so the dialog need not be touched after the
    // wait. Shared ownership keeps the storage alive for both the handler and this coroutine,
    // whichever lasts longer.
    auto reply = std::make_shared<std::optional<QJsonObject>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, reply] { *reply = dialog->reply(); });
    const std::optional<int> code = co_await showDialog(dialog);
    if (!self)
        co_return;
    // The name is forgotten only once a reply to the decision has arrived; after a cancel it is
    // kept for the next attempt.
    if (code && *code == QDialog::Accepted && *reply) {
        m_name->clear();
        // The stored decision is newer than any load still under way.
        ++m_loadSequence;
        // The load overtaken by the raised counter returns without resetting this flag, so it has
        // to be cleared here.
        m_loading = false;
        m_offer = **reply;
        rebuild();
        co_return;
    }
    // Closed with its answer lost: learn from the service whether the decision was stored
    // before it is offered again.
    if (request->isHeld())
        load();
}

PublicOfferDecisionDialog::PublicOfferDecisionDialog(AppController &controller, QString token,
                                                     QString decision, KeyedRequestPtr request,
                                                     std::shared_ptr<QString> name,
                                                     const ConfirmDialogSummaryData &summary, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_token(std::move(token)), m_decision(std::move(decision)),
      m_request(std::move(request)), m_name(std::move(name))
{
    // A decision whose answer was lost is the only one this link may send until its outcome
    // is known: the dialog shows it as it was sent.
    if (m_request->isHeld()) {
        // The held request overrules the decision passed in. If an acceptance was sent, its answer
        // was lost and the customer now presses "Ablehnen", the dialog still opens as the
        // acceptance, with the name that was sent.
        const QJsonObject held = m_request->body().toObject();
        m_decision = held.value(QStringLiteral("decision")).toString();
        m_heldName = held.value(QStringLiteral("name")).toString();
    }
    // The title, colours, icon and button texts all follow from this, so it must be read after the
    // held request may have replaced m_decision.
    const bool accept = m_decision == QLatin1String("ACCEPT");
    const QColor tone = accept ? colors::green : colors::red;
    const IconKind icon = accept ? IconKind::checkCircle : IconKind::block;
    setObjectName(QStringLiteral("public-offer-decision-dialog"));
    setAccessibleName(accept ? QStringLiteral("Angebot annehmen?") : QStringLiteral("Angebot ablehnen?"));
    setMinimumWidth(320);
    setMaximumWidth(520);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 22, 24, 18);
    outer->setSpacing(14);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    // The decision's own colour at an alpha of 28 out of 255, about 11 percent, gives a pale tint
    // behind the icon in full colour.
    auto *circle = new PublicOfferTintBox(QColor(tone.red(), tone.green(), tone.blue(), 28), QColor(), this);
    circle->setFixedSize(40, 40);
    auto *circleRow = new QHBoxLayout(circle);
    circleRow->setContentsMargins(0, 0, 0, 0);
    circleRow->addWidget(new IconView(icon, 22, tone, circle), 0, Qt::AlignCenter);
    titleRow->addWidget(circle);
    // Reuses the accessible name as the visible title, so the name has to be set before this line.
    titleRow->addWidget(publicOfferText(accessibleName(), 17, 700, colors::ink, this), 1);
    outer->addLayout(titleRow);

    outer->addWidget(publicOfferText(kPublicOfferFinalText, 14, 400, colors::ink, this));
    outer->addWidget(new ConfirmDialogSummary(summary, this));
    AppTextFieldOptions nameOptions;
    nameOptions.label = QStringLiteral("Ihr Name *");
    nameOptions.keyboardType = FieldKeyboardType::name;
    nameOptions.maxLength = 160;
    nameOptions.key = QStringLiteral("public-offer-decision-name");
    nameOptions.onChanged = [this](const QString &text) {
        // While a request is held the field shows the name that was sent, and this must not flow
        // into the shared m_name. Otherwise an edit stores the name, clears the previous error and
        // judges the submit button anew.
        if (m_request->isHeld())
            return;
        *m_name = text;
        m_errorText.clear();
        refresh();
    };
    m_nameField = new AppTextField(nameOptions, this);
    m_nameField->setText(m_request->isHeld() ? m_heldName : *m_name);
    outer->addWidget(m_nameField);
    m_confirm = new QCheckBox(accept ? QStringLiteral("Ich bestätige die Annahme dieses Angebots.")
                                     : QStringLiteral("Ich bestätige die Ablehnung dieses Angebots."),
                              this);
    m_confirm->setObjectName(QStringLiteral("public-offer-decision-confirm"));
    // A held decision was already confirmed when it was first sent, so the box starts ticked. It
    // is set before the signal is connected because refresh() uses widgets that are created
    // further down.
    m_confirm->setChecked(m_request->isHeld());
    connect(m_confirm, &QCheckBox::toggled, this, [this] { refresh(); });
    outer->addWidget(m_confirm);
    // This box and the one for the held note start without text; refresh() fills them and decides
    // whether they are visible.
    auto *errorBox = new PublicOfferNoticeBox(kPublicOfferRed, IconKind::errorOutline, QString(), this);
    errorBox->setObjectName(QStringLiteral("public-offer-decision-error"));
    m_error = errorBox;
    m_errorLabel = errorBox->textLabel();
    outer->addWidget(m_error);
    auto *heldBox = new PublicOfferNoticeBox(kPublicOfferBlue, IconKind::info, QString(), this);
    heldBox->setObjectName(QStringLiteral("public-offer-decision-held"));
    m_heldNote = heldBox;
    m_heldLabel = heldBox->textLabel();
    outer->addWidget(m_heldNote);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined, std::nullopt, this);
    m_cancel->setObjectName(QStringLiteral("public-offer-decision-cancel"));
    m_submit =
        createButton(accept ? QStringLiteral("Annahme bestätigen") : QStringLiteral("Ablehnung bestätigen"),
                     ButtonVariant::filled, icon, this);
    m_submit->setObjectName(QStringLiteral("public-offer-decision-submit"));
    setButtonFillColor(m_submit, tone);
    m_busy = new ButtonBusyState(m_submit);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_submit);
    outer->addLayout(actions);
    // Has to come after the last widget is created, because it sets the state of the fields, boxes
    // and buttons alike. It also hides the two notice boxes that have nothing to say.
    refresh();
    // In a held dialog the name field is disabled, so it is not given the focus.
    if (m_nameField->lineEdit() && m_nameField->isEnabled())
        m_nameField->lineEdit()->setFocus();
}

QString PublicOfferDecisionDialog::idempotencyKey() const
{
    // The key belongs to the request, not to the dialog, so a dialog opened again on the same
    // request reports the same key.
    return m_request->key();
}

bool PublicOfferDecisionDialog::isHeld() const
{
    return m_request->isHeld();
}

bool PublicOfferDecisionDialog::isReady() const
{
    // A held request can be repeated as it stands, so name and checkbox are not asked for again.
    // Otherwise both are needed, and a name of mere spaces counts as empty.
    if (m_request->isHeld())
        return true;
    return !m_name->trimmed().isEmpty() && m_confirm->isChecked();
}

void PublicOfferDecisionDialog::refresh()
{
    // What formed a request whose answer was lost stays as it was sent.
    const bool locked = m_submitting || m_request->isHeld();
    m_nameField->setEnabled(!locked);
    m_confirm->setEnabled(!locked);
    // Cancelling is blocked only while sending. With a held request the customer may close the
    // dialog, and the page then loads the offer to find out what became of the decision.
    m_cancel->setEnabled(!m_submitting);
    m_busy->setBusy(m_submitting);
    m_submit->setEnabled(isReady() && !m_submitting);
    m_errorLabel->setText(m_errorText);
    m_error->setVisible(!m_errorText.isEmpty());
    if (m_request->isHeld())
        m_heldLabel->setText(m_request->heldNote());
    // The note is hidden during a repeated attempt and returns if that answer is lost as well.
    m_heldNote->setVisible(m_request->isHeld() && !m_submitting);
}

QCoro::Task<void> PublicOfferDecisionDialog::submit()
{
    QPointer<PublicOfferDecisionDialog> self(this);
    // Guards against a press that comes before the button's state has caught up, and against the
    // same request already running elsewhere.
    if (!isReady() || m_submitting || m_request->isRunning())
        co_return;
    // Set before the wait: from here on the fields are locked, a second submit() returns at once
    // and done() refuses to close the dialog.
    m_submitting = true;
    m_errorText.clear();
    refresh();
    try {
        // A local copy of the shared pointer keeps the request alive through the wait even if the
        // dialog and its member are destroyed.
        const KeyedRequestPtr request = m_request;
        const QJsonValue answer =
            co_await sendPublicOfferDecision(m_controller, request, m_token, m_decision, *m_name);
        if (!self)
            co_return;
        // Must be stored before accept(), which emits finished() straight away; the page's handler
        // reads the reply at that moment.
        m_reply = asMap(answer);
        m_submitting = false;
        accept();
        co_return;
    } catch (...) {
        if (!self)
            co_return;
        // A lost answer is no failure: the decision may be stored, and the next press
        // repeats it unchanged.
        const std::exception_ptr failure = std::current_exception();
        // The first three outcomes set no error text. After a lost answer the request is held, so
        // refresh() shows the held note instead and keeps the submit button enabled for the
        // repetition.
        switch (keyedOutcomeOf(failure)) {
        case KeyedOutcome::success:
        case KeyedOutcome::unknown:
        case KeyedOutcome::dropped:
            break;
        case KeyedOutcome::busy:
            m_errorText = keyedBusyNote();
            break;
        case KeyedOutcome::conflict:
        case KeyedOutcome::refused:
            // A link refused with 401 or 403 gets its own sentence here, as on the page; other
            // failures get the general message with this fallback.
            m_errorText = publicOfferFailureText(
                failure, QStringLiteral("Die Angebotsentscheidung konnte nicht gespeichert werden."));
            break;
        }
    }
    // Reached after a failure only, since success has already returned. The dialog stays open and
    // refresh() unlocks what may be changed or pressed again.
    m_submitting = false;
    refresh();
}

// accept(), reject() and the Escape key of a QDialog all end in this virtual method, so a single
// check covers the ways of closing it.
void PublicOfferDecisionDialog::done(int result)
{
    // While the decision is on its way the dialog stays: its answer decides what the page
    // offers next.
    if (m_submitting && result != QDialog::Accepted)
        return;
    QDialog::done(result);
}

void PublicOfferDecisionDialog::paintEvent(QPaintEvent *)
{
    paintDialogSurface(this);
}

} // namespace torvana
