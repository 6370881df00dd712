#include "kit/app_sheet_scaffold.h"

#include "kit/icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Room around the footer; the footer also stays clear of the system's bottom inset,
// which desktop windows do not have.
constexpr QMargins kFooterPadding(16, 4, 16, 16);

// The scrolling body. Its height comes from heightForWidth alone: summed minimum heights of
// wrapping texts would ask for more room than the content takes.
class BodyFrame : public QWidget
{
public:
    QSize minimumSizeHint() const override
    {
        if (layout() && layout()->hasHeightForWidth())
            return {0, 0};
        return QWidget::minimumSizeHint();
    }
};

int heightOf(const QWidget *widget, int width)
{
    if (!widget || widget->isHidden())
        return 0;
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(width);
    if (widget->layout() && widget->layout()->hasHeightForWidth())
        return widget->layout()->totalHeightForWidth(width);
    return widget->sizeHint().height();
}

} // namespace

AppSheetScaffold::AppSheetScaffold(const QString &title, const QString &subtitle, QWidget *body,
                                   QWidget *footer, QMargins bodyInset, QWidget *parent)
    : QWidget(parent), m_body(body), m_footer(footer), m_bodyInset(bodyInset)
{
    setObjectName(QStringLiteral("app-sheet"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: title over subtitle, close button at the end.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("app-sheet-header"));
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(16, 16, 8, 8);
    headerRow->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 6, 0, 0);
    texts->setSpacing(3);
    m_title = new TextLabel(title, m_header);
    m_title->setObjectName(QStringLiteral("app-sheet-title"));
    m_title->setTextFont(19, 700);
    m_title->setTextColor(colors::ink);
    m_title->setLineHeight(1.2);
    m_title->setAccessibleName(title);
    m_title->setAccessibleDescription(QStringLiteral("Überschrift"));
    texts->addWidget(m_title);
    if (!subtitle.trimmed().isEmpty()) {
        m_subtitle = new TextLabel(subtitle, m_header);
        m_subtitle->setObjectName(QStringLiteral("app-sheet-subtitle"));
        m_subtitle->setTextFont(13, 400);
        m_subtitle->setTextColor(colors::muted);
        m_subtitle->setLineHeight(1.35);
        texts->addWidget(m_subtitle);
    }
    headerRow->addLayout(texts, 1);
    m_close = new QToolButton(m_header);
    m_close->setObjectName(QStringLiteral("app-sheet-close"));
    m_close->setProperty("variant", QStringLiteral("icon"));
    m_close->setToolTip(QStringLiteral("Schließen"));
    m_close->setAccessibleName(QStringLiteral("Schließen"));
    m_close->setIcon(kitIcon(IconKind::close, colors::ink));
    m_close->setIconSize(QSize(22, 22));
    m_close->setFixedSize(44, 44);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setAutoRaise(true);
    headerRow->addWidget(m_close, 0, Qt::AlignTop);
    column->addWidget(m_header);
    connect(m_close, &QToolButton::clicked, this, [this] {
        // Asks the sheet to go without a value; content that refuses to close keeps it.
        if (AppBottomSheet *sheet = AppBottomSheet::of(this))
            sheet->dismiss();
    });

    // Body: scrolls when the sheet may not be as tall as its content.
    m_bodyFrame = new BodyFrame;
    m_bodyFrame->setObjectName(QStringLiteral("app-sheet-body"));
    m_bodyFrame->setAutoFillBackground(false);
    auto *bodyColumn = new QVBoxLayout(m_bodyFrame);
    bodyColumn->setContentsMargins(bodyInset);
    bodyColumn->setSizeConstraint(QLayout::SetNoConstraint);
    bodyColumn->setSpacing(0);
    if (body)
        bodyColumn->addWidget(body);
    bodyColumn->addStretch(1);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("app-sheet-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(m_bodyFrame);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_bodyFrame->installEventFilter(this);
    if (body)
        body->installEventFilter(this);
    column->addWidget(m_scroll, 1);

    if (footer) {
        m_footerFrame = new QWidget(this);
        m_footerFrame->setObjectName(QStringLiteral("app-sheet-footer"));
        auto *footerColumn = new QVBoxLayout(m_footerFrame);
        footerColumn->setContentsMargins(kFooterPadding);
        footerColumn->setSpacing(0);
        footerColumn->addWidget(footer);
        column->addWidget(m_footerFrame);
    }
}

int AppSheetScaffold::heightForWidth(int width) const
{
    const int inner = std::max(1, width - m_bodyInset.left() - m_bodyInset.right());
    int height = heightOf(m_header, width);
    height += m_bodyInset.top() + heightOf(m_body, inner) + m_bodyInset.bottom();
    if (m_footerFrame)
        height += heightOf(m_footerFrame, width);
    return height;
}

QSize AppSheetScaffold::sizeHint() const
{
    const int width = std::max(360, m_header->sizeHint().width());
    return {width, heightForWidth(width)};
}

QSize AppSheetScaffold::minimumSizeHint() const
{
    // Header and footer keep their size; the body may shrink to nothing and scroll.
    const int width = m_header->minimumSizeHint().width();
    int height = m_header->minimumSizeHint().height();
    if (m_footerFrame)
        height += m_footerFrame->minimumSizeHint().height();
    return {width, height};
}

bool AppSheetScaffold::eventFilter(QObject *watched, QEvent *event)
{
    // A body that grows or shrinks changes how tall the sheet wants to be.
    if ((watched == m_body || watched == m_bodyFrame) && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<QVariant> showAppSheetValue(QWidget *context, AppSheetBuilder builder, QString title,
                                        QString subtitle)
{
    // Not a coroutine itself: a lambda inside a coroutine must not capture the coroutine's
    // parameters, which some compilers bind to the caller's objects instead of the frame's.
    AppSheetBuilder scaffolded = [builder = std::move(builder), title,
                                  subtitle](AppBottomSheet *sheet) -> QWidget * {
        QWidget *body = builder ? builder(sheet) : nullptr;
        return new AppSheetScaffold(title, subtitle, body, nullptr, QMargins(16, 4, 16, 16));
    };
    return showAppBottomSheetValue(context, std::move(scaffolded));
}

} // namespace torvana
