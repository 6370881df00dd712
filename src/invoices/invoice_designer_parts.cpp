/*
 * Builds the widgets the invoice designer page is put together from, and keeps a scroll area in
 * step with content that changes height. The builder functions hold no state: they assemble Qt
 * objects from their arguments and return them without a parent, so the caller takes ownership by
 * placing them in its own layout. A returned panel keeps no link to the data it was built from.
 * Two helper classes stay active after construction: CardGrid moves its cards when its width
 * crosses a threshold, and ContentHeightFollower reacts to layout requests of the watched content.
 */
#include "invoices/invoice_designer_parts.h"

#include "invoices/invoice_template_rules.h"

#include "kit/card.h"
#include "kit/flow_layout.h"
#include "kit/icon_tile.h"
#include "kit/icons.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kGridGap = 10;
// Measured on the grid itself, not on the window. At exactly 920 the two equal columns share 920 -
// 10 = 910, so 455 for each card unless a minimum width demands more.
constexpr int kTwoColumnWidth = 920;

// Cards side by side where there is room for two, one above the other otherwise.
class CardGrid : public QWidget
{
public:
    explicit CardGrid(const QList<QWidget *> &cards) : m_cards(cards)
    {
        setObjectName(QStringLiteral("designer-card-grid"));
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(kGridGap);
        m_grid->setVerticalSpacing(kGridGap);
        // The grid becomes the parent and so the owner of the cards. They must live as long as it
        // does, because arrange walks the stored pointers at each change of column count.
        for (QWidget *card : cards)
            card->setParent(this);
        // The width is not known yet, so the grid starts with one column and the first resize
        // event decides.
        arrange(1);
    }

    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange(event->size().width() >= kTwoColumnWidth ? 2 : 1);
    }

private:
    void arrange(int columns)
    {
        // Resizes that stay on one side of the threshold end here and leave the layout alone.
        if (columns == m_columns)
            return;
        m_columns = columns;
        // Taking a card out of the layout neither deletes nor hides it. Without this step the
        // cards would be added a second time while still holding their old cells.
        for (QWidget *card : std::as_const(m_cards))
            m_grid->removeWidget(card);
        // Both columns are set on each pass, so that the second one gives up its stretch when the
        // grid falls back to one column; otherwise it would go on claiming half the width.
        for (int column = 0; column < 2; ++column)
            m_grid->setColumnStretch(column, column < columns ? 1 : 0);
        // Fills row by row: card 3 lands in row 1, column 1 with two columns, and in row 3, column
        // 0 with one.
        for (qsizetype i = 0; i < m_cards.size(); ++i)
            m_grid->addWidget(m_cards[i], int(i / columns), int(i % columns));
    }

    QList<QWidget *> m_cards;
    QGridLayout *m_grid;
    // Zero matches no real column count, so the first arrange call gets past its early return.
    int m_columns = 0;
};

// Event filter that makes a scroll area measure its content again after a layout request. It is a
// child of the scroll area and only observes: events go on to the content unchanged.
class ContentHeightFollower : public QObject
{
public:
    explicit ContentHeightFollower(QScrollArea *scroll) : QObject(scroll), m_scroll(scroll) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A burst of layout requests leads to one measurement, since further ones are ignored
        // while a timer is waiting.
        if (event->type() == QEvent::LayoutRequest && !m_pending) {
            m_pending = true;
            // After the content's own layout has run; setting the flag again makes the
            // area measure its content anew.
            QTimer::singleShot(0, this, [this] {
                // Cleared before measuring, so a layout request set off by the new measurement can
                // schedule another pass.
                m_pending = false;
                if (m_scroll)
                    m_scroll->setWidgetResizable(true);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QScrollArea> m_scroll;
    bool m_pending = false;
};

TextLabel *designerPartsLabel(const QString &text, double size, int weight, const QColor &color,
                              QWidget *parent)
{
    auto *shown = new TextLabel(text, parent);
    shown->setTextFont(size, weight);
    shown->setTextColor(color);
    return shown;
}

} // namespace

QColor designerCountColor(bool canCreate)
{
    return canCreate ? colors::primary : colors::amber;
}

QWidget *designerStatusPanel(const DesignerStatus &status)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("designer-status"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(
        adaptiveCardPadding(status.desktop ? AppViewportClass::desktop : AppViewportClass::mobile));
    column->setSpacing(12);

    auto *badges = new QWidget(card);
    auto *flow = new FlowLayout(8, 8, badges);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(new StatusBadge(QStringLiteral("Backend-PDF"), colors::green, badges));
    // Shows used against allowed: with a limit of 3, two templates read "2/3 Vorlagen".
    auto *count =
        new StatusBadge(QString::number(status.templateCount) + QStringLiteral("/") +
                            QString::number(kMaxCustomInvoiceTemplates) + QStringLiteral(" Vorlagen"),
                        designerCountColor(status.canCreate), badges);
    count->setObjectName(QStringLiteral("designer-count-badge"));
    flow->addWidget(count);
    if (status.companyName) {
        auto *company = new StatusBadge(*status.companyName, colors::primary, badges);
        company->setObjectName(QStringLiteral("designer-company-badge"));
        flow->addWidget(company);
    }
    column->addWidget(badges);

    const int labelWidth = status.desktop ? 150 : 112;
    const QList<std::tuple<QString, QString, QString>> lines{
        {QStringLiteral("Aktive Vorlage"), status.activeTemplateName, QStringLiteral("designer-active-name")},
        {QStringLiteral("Arbeitsmodus"), status.workMode, QStringLiteral("designer-work-mode")},
        {QStringLiteral("Limit"), status.limit, QStringLiteral("designer-limit")},
    };
    // The rows are separate layouts, so only the fixed caption width makes the values line up
    // below each other. The third entry of each tuple is the object name of the value label.
    for (const auto &[name, value, key] : lines) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        TextLabel *caption = designerPartsLabel(name, 14, 600, colors::muted, card);
        caption->setFixedWidth(labelWidth);
        TextLabel *shown = designerPartsLabel(value, 14, 700, colors::ink, card);
        shown->setObjectName(key);
        row->addWidget(caption, 0, Qt::AlignTop);
        row->addWidget(shown, 1);
        column->addLayout(row);
    }
    return card;
}

// One tone, red or green, drives fill, border, icon and title. The detail label is left out when
// its text is empty, so no blank row remains.
QWidget *designerMessageBox(const QString &title, const QString &detail, bool error,
                            std::function<void()> onClose)
{
    const QColor tone = error ? colors::red : colors::green;
    auto *card = new Card;
    card->setObjectName(QStringLiteral("designer-message"));
    card->setFill(blend(colors::white, tone, 22.0 / 255.0));
    card->setBorder(withAlpha(tone, 60));
    card->setElevated(false);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);
    auto *icon =
        new IconTile(Icon(error ? IconKind::errorOutline : IconKind::checkCircle), 24, 22, tone, card);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    TextLabel *titleLabel = designerPartsLabel(title, 14, 700, tone, card);
    titleLabel->setObjectName(QStringLiteral("designer-message-title"));
    texts->addWidget(titleLabel);
    if (!detail.isEmpty()) {
        TextLabel *detailLabel = designerPartsLabel(detail, 14, 600, colors::ink, card);
        detailLabel->setObjectName(QStringLiteral("designer-message-detail"));
        texts->addWidget(detailLabel);
    }
    row->addLayout(texts, 1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("designer-message-close"));
    close->setToolTip(QStringLiteral("Hinweis schliessen"));
    close->setAccessibleName(QStringLiteral("Hinweis schliessen"));
    close->setIcon(kitIcon(Icon(IconKind::close), colors::muted));
    close->setIconSize(QSize(18, 18));
    close->setFixedSize(32, 32);
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    // The handler runs unchecked, so onClose must hold a callable; an empty std::function would
    // throw on the click. With the card as context the connection ends when the card is destroyed.
    QObject::connect(close, &QToolButton::clicked, card, [onClose = std::move(onClose)] { onClose(); });
    row->addWidget(close, 0, Qt::AlignTop);
    return card;
}

QWidget *designerSectionHeader(const QString &title, const QString &subtitle, QWidget *trailing)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    TextLabel *titleLabel = designerPartsLabel(title, 18, 700, colors::ink, header);
    titleLabel->setObjectName(QStringLiteral("designer-section-title"));
    texts->addWidget(titleLabel);
    texts->addWidget(designerPartsLabel(subtitle, 14, 600, colors::muted, header));
    row->addLayout(texts, 1);
    if (trailing) {
        // The header takes over the trailing control and deletes it along with itself.
        trailing->setParent(header);
        row->addWidget(trailing, 0, Qt::AlignTop);
    }
    return header;
}

// Call this after the scroll area has received its widget: without one nothing is installed, and a
// widget set later is not watched. Call it once per content, as each call adds another filter.
void followContentHeight(QScrollArea *scroll)
{
    if (QWidget *content = scroll->widget())
        content->installEventFilter(new ContentHeightFollower(scroll));
}

QWidget *designerCardGrid(const QList<QWidget *> &cards)
{
    return new CardGrid(cards);
}

} // namespace torvana
