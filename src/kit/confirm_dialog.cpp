/*
 * Asks a yes-or-no question in a modal window and turns the way it closes into an optional bool.
 * confirmDialog drives the run: it builds the dialog, opens it on a modal layer, suspends until a
 * result code arrives and translates that code. The constructor stacks a title row, a scrolling
 * content area and a button row, and heightForWidth adds up the same three parts, so a part added
 * to the stack must also be added there. The tone is settled once at construction and supplies the
 * colours and the fallback icon.
 */
#include "kit/confirm_dialog.h"

#include "kit/button_style.h"
#include "kit/dialog_surface.h"
#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/dialog_result.h"
#include "platform/modal_layer.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace torvana {

// The switch has no default branch, so a compiler can warn when a new tone lacks a case. The
// return after it covers a value outside the enumerators and gives the neutral look.
ConfirmDialogLook confirmDialogLook(ConfirmDialogTone tone)
{
    switch (tone) {
    case ConfirmDialogTone::neutral:
        return {colors::lightTint, colors::primary, IconKind::help};
    case ConfirmDialogTone::info:
        return {colors::lightTint, colors::primary, IconKind::info};
    case ConfirmDialogTone::success:
        return {QColor(0xE7, 0xF6, 0xEE), colors::green, IconKind::checkCircleFilled};
    case ConfirmDialogTone::warning:
        return {QColor(0xFF, 0xF4, 0xE0), colors::amber, IconKind::warning};
    case ConfirmDialogTone::danger:
        return {QColor(0xFD, 0xEC, 0xEE), colors::red, IconKind::deleteBin};
    }
    return {colors::lightTint, colors::primary, IconKind::help};
}

// A given tone wins over the destructive flag: destructive with the warning tone stays amber,
// destructive without a tone becomes danger, and neither gives neutral.
ConfirmDialog::ConfirmDialog(const QString &confirmLabel, const QString &message, const QString &title,
                             ConfirmDialogOptions options, QWidget *parent)
    : QDialog(parent), m_tone(options.tone.value_or(options.destructive ? ConfirmDialogTone::danger
                                                                        : ConfirmDialogTone::neutral))
{
    setObjectName(QStringLiteral("confirm-dialog"));
    setAccessibleName(title);
    const ConfirmDialogLook look = confirmDialogLook(m_tone);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title: the tone's icon in its circle, then the title.
    m_titleRow = new QHBoxLayout;
    m_titleRow->setContentsMargins(20, 20, 20, 0);
    m_titleRow->setSpacing(12);
    // The icon is picked in the order headerIcon, icon, tone's own icon. Whichever wins is still
    // given the tone's strong colour.
    m_headerIcon = new IconTile(options.headerIcon.value_or(Icon(options.icon.value_or(look.icon))), 40, 22,
                                look.strong, this);
    m_headerIcon->setObjectName(QStringLiteral("confirm-dialog-icon"));
    m_headerIcon->setRadius(-1);
    m_headerIcon->setFill(look.light);
    m_title = new TextLabel(title, this);
    m_title->setObjectName(QStringLiteral("confirm-dialog-title"));
    m_title->setTextFont(17, 700);
    m_title->setTextColor(colors::ink);
    m_title->setLineHeight(1.3);
    // The 8 above the text brings a one-line title, about 22 high (17 × 1.3), roughly level with
    // the middle of the 40-high icon; longer titles grow downwards from there.
    m_title->setContentsMargins(0, 8, 0, 0);
    m_titleRow->addWidget(m_headerIcon, 0, Qt::AlignTop);
    m_titleRow->addWidget(m_title, 1);
    outer->addLayout(m_titleRow);

    // Content: message, summary, details; it scrolls when the window is too low.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("confirm-dialog-content"));
    m_contentColumn = new QVBoxLayout(m_content);
    m_contentColumn->setContentsMargins(20, 12, 20, 4);
    m_contentColumn->setSpacing(0);
    // A message of spaces only adds no label and leaves m_message null, so users of messageLabel()
    // must check for that. Trimming serves the test only; the label gets the text as passed.
    if (!message.trimmed().isEmpty()) {
        m_message = new TextLabel(message, m_content);
        m_message->setObjectName(QStringLiteral("confirm-dialog-message"));
        m_message->setTextFont(14.5, 400);
        m_message->setTextColor(colors::muted);
        m_message->setLineHeight(1.5);
        m_contentColumn->addWidget(m_message);
    }
    if (options.summary) {
        m_contentColumn->addSpacing(12);
        m_contentColumn->addWidget(new ConfirmDialogSummary(*options.summary, m_content));
    }
    if (options.details) {
        m_contentColumn->addSpacing(12);
        // Reparenting ties the lifetime of the caller's widget to the dialog: it is destroyed
        // along with the content.
        options.details->setParent(m_content);
        m_contentColumn->addWidget(options.details);
    }
    // Takes up spare height, so that short content stays at the top instead of spreading out.
    m_contentColumn->addStretch(1);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content follow the viewport's width, which makes the labels wrap. With the
    // horizontal bar switched off, content that kept its own width could be cut off at the side.
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_content);
    m_scroll->viewport()->setAutoFillBackground(false);
    // setWidget turns background filling on for the widget it receives, so this has to come after
    // it; otherwise the content would cover the surface that paintEvent draws.
    m_content->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    // Actions: cancel first, confirm second.
    m_actions = new QHBoxLayout;
    m_actions->setContentsMargins(16, 12, 16, 16);
    m_actions->setSpacing(8);
    m_actions->addStretch(1);
    // Emphasis swaps the two button styles but not their positions. The outlined confirm button
    // takes an ink icon and does without the tone's fill, so that it doesn't compete with cancel.
    if (options.emphasizeCancel) {
        m_cancel = createButton(options.cancelLabel, ButtonVariant::filled, std::nullopt, this);
        m_confirm = createButton(confirmLabel, ButtonVariant::outlined, std::nullopt, this);
        if (options.confirmIcon) {
            m_confirm->setIcon(kitIcon(*options.confirmIcon, colors::ink));
            m_confirm->setIconSize(QSize(18, 18));
        }
    } else {
        m_cancel = createButton(options.cancelLabel, ButtonVariant::outlined, std::nullopt, this);
        m_confirm = createButton(confirmLabel, ButtonVariant::filled, std::nullopt, this);
        if (options.confirmIcon) {
            m_confirm->setIcon(kitIcon(*options.confirmIcon, colors::white));
            m_confirm->setIconSize(QSize(18, 18));
        }
        setButtonFillColor(m_confirm, look.strong);
    }
    m_cancel->setObjectName(QStringLiteral("confirm-dialog-cancel"));
    m_confirm->setObjectName(QStringLiteral("confirm-dialog-confirm"));
    m_actions->addWidget(m_cancel);
    m_actions->addWidget(m_confirm);
    outer->addLayout(m_actions);

    // Cancelled is 2, apart from QDialog's Rejected (0) and Accepted (1). This is how
    // confirmDialog tells a deliberate no from a mere dismissal.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);

    // An auto-default button with the focus reacts to Enter, so a hasty Enter declines instead of
    // confirming.
    if (options.emphasizeCancel) {
        m_cancel->setAutoDefault(true);
        m_cancel->setFocus(Qt::OtherFocusReason);
    }
}

Icon ConfirmDialog::headerIcon() const
{
    return m_headerIcon->icon();
}

// The outer layout has no margins or spacing, so the plain sum of the three parts is the full
// height. With width 400 and a bar 14 wide, the title row is measured at 400 and the content at
// 386. The buttons don't wrap, so their size hint is enough.
int ConfirmDialog::heightForWidth(int width) const
{
    // Styled buttons in the details only reach their height once polished. The content is
    // measured as if its scroll bar showed: a line that only just fits would otherwise wrap
    // once the bar appears and push the end of the content out of sight.
    ensurePolished();
    const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
    return m_titleRow->totalHeightForWidth(width) + m_contentColumn->totalHeightForWidth(width - bar) +
           m_actions->totalSizeHint().height();
}

void ConfirmDialog::paintEvent(QPaintEvent *)
{
    paintDialogSurface(this);
}

QCoro::Task<std::optional<bool>> confirmDialog(QWidget *context, QString confirmLabel, QString message,
                                               QString title, ConfirmDialogOptions options)
{
    // The dialog that would take over the details widget is not built on this path, so the widget
    // is deleted here to avoid a leak. Deleting null does nothing.
    if (!context) {
        delete options.details;
        co_return std::nullopt;
    }
    auto *dialog = new ConfirmDialog(confirmLabel, message, title, std::move(options));
    ModalLayer *layer = ModalLayer::open(context, dialog, ModalLayer::Placement::Center);
    // Sends a dismissal of the layer through reject(), so that it ends the wait below like Escape
    // does.
    QObject::connect(layer, &ModalLayer::dismissRequested, dialog, &QDialog::reject);
    const std::optional<int> code = co_await showDialog(dialog);
    if (code == QDialog::Accepted)
        co_return true;
    // An empty code equals neither constant, so it ends up as nullopt just like Rejected.
    if (code == ConfirmDialog::Cancelled)
        co_return false;
    co_return std::nullopt;
}

} // namespace torvana
