/*
 * Draws the action bar for a selection of invoices from one plain data struct. setData() replaces
 * that struct, then refresh() derives texts, tooltips and enabled states from it and arrange()
 * picks one of three grid layouts by width. The two share m_arrangement, so a resize that changes
 * it runs refresh() again. Clicks go out through the callbacks in the struct, and paintEvent()
 * draws either a docked strip or a floating card.
 */
#include "invoices/invoice_selection_bar.h"

#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/icons.h"
#include "kit/plain_tooltip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QAccessible>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kPadding = 12;

} // namespace

InvoiceSelectionBar::InvoiceSelectionBar(InvoiceSelectionBarData data, QWidget *parent)
    : QWidget(parent), m_data(std::move(data))
{
    setObjectName(QStringLiteral("invoice-selection-bar"));
    setAccessibleName(QStringLiteral("Auswahl"));
    setAttribute(Qt::WA_StyledBackground, false);

    m_head = new QWidget(this);
    auto *headRow = new QHBoxLayout(m_head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(8);
    m_clear = new QToolButton(m_head);
    m_clear->setObjectName(QStringLiteral("invoice-selection-clear"));
    m_clear->setIcon(kitIcon(IconKind::close, colors::ink));
    m_clear->setIconSize(QSize(20, 20));
    m_clear->setAutoRaise(true);
    m_clear->setFixedSize(40, 40);
    m_clear->setToolTip(QStringLiteral("Auswahl aufheben"));
    m_clear->setAccessibleName(QStringLiteral("Auswahl aufheben"));
    // Looks up the callback at click time, so a later setData() swaps it without reconnecting; an
    // empty callback makes the click do nothing. The other two buttons work alike.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_data.onClear)
            m_data.onClear();
    });
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_count = new TextLabel(QString(), m_head);
    m_count->setObjectName(QStringLiteral("invoice-selection-count"));
    m_count->setTextFont(15, 700);
    m_count->setTextColor(colors::ink);
    m_hint = new TextLabel(QString(), m_head);
    m_hint->setObjectName(QStringLiteral("invoice-selection-hint"));
    m_hint->setTextFont(13, 400);
    m_hint->setTextColor(colors::muted);
    m_hint->setWrapping(true);
    texts->addWidget(m_count);
    texts->addWidget(m_hint);
    headRow->addWidget(m_clear, 0, Qt::AlignTop);
    headRow->addLayout(texts, 1);

    m_pdf = createButton(QString(), ButtonVariant::outlined, IconKind::download, this);
    m_pdf->setObjectName(QStringLiteral("invoice-selection-pdf"));
    m_pdf->setMinimumHeight(44);
    m_pdfBusy = new ButtonBusyState(m_pdf);
    m_pdfBusy->setIdleIcon(kitIcon(IconKind::download, colors::primary));
    connect(m_pdf, &QPushButton::clicked, this, [this] {
        if (m_data.onDownload)
            m_data.onDownload();
    });
    m_send = createButton(QString(), ButtonVariant::filled, IconKind::send, this);
    m_send->setObjectName(QStringLiteral("invoice-selection-send"));
    m_send->setMinimumHeight(44);
    connect(m_send, &QPushButton::clicked, this, [this] {
        if (m_data.onSend)
            m_data.onSend();
    });

    m_grid = new QGridLayout(this);
    refresh();
    arrange();
}

// Replaces the whole struct, so a field the caller leaves out falls back to its default: without a
// hint, an earlier one disappears.
void InvoiceSelectionBar::setData(InvoiceSelectionBarData data)
{
    m_data = std::move(data);
    refresh();
    arrange();
}

QSize InvoiceSelectionBar::sizeHint() const
{
    return QWidget::sizeHint();
}

// Tests the scaled width first, so the stacked form wins over the other two. With a scaled width
// of 300 or more, a floating bar gets one row at 440 px and two at 439, while a docked bar gets
// two at both.
int InvoiceSelectionBar::arrangementFor(int width) const
{
    const double scaled = DisplaySettings::instance().scaledWidth(width);
    if (scaled < 300)
        return 3;
    if (!m_data.docked && width >= 440)
        return 1;
    return 2;
}

void InvoiceSelectionBar::refresh()
{
    const bool compact = window() && window()->width() < 600;
    const bool downloading = m_data.downloadProgress.has_value();
    const QString countText = QString::number(m_data.selectedCount) + QStringLiteral(" ausgewählt");
    m_count->setText(countText);
    // Screen readers hear of the count only when its text changes, so progress updates during a
    // download don't announce the same number again.
    if (countText != m_lastCountText) {
        m_lastCountText = countText;
        m_count->setAccessibleName(countText);
        if (QAccessible::isActive()) {
            QAccessibleEvent event(m_count, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
    const QString hint = m_data.hint.value_or(QString()).trimmed();
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty() && m_arrangement != 3);

    m_clear->setEnabled(!downloading);

    QString pdfLabel;
    if (downloading) {
        // A run over one invoice drops the counter, while the pair (2, 5) reads "PDF 2/5".
        const auto [done, total] = *m_data.downloadProgress;
        pdfLabel = total == 1 ? QStringLiteral("PDF") : QStringLiteral("PDF %1/%2").arg(done).arg(total);
    } else {
        pdfLabel = compact ? QStringLiteral("PDF") : QStringLiteral("PDF herunterladen");
        // The number shows only when part of the selection drops out: with 5 selected and 3
        // downloadable, a wide window reads "PDF herunterladen (3)".
        if (m_data.downloadableCount < m_data.selectedCount)
            pdfLabel += QStringLiteral(" (%1)").arg(m_data.downloadableCount);
    }
    m_pdf->setText(pdfLabel);
    m_pdfBusy->setBusy(downloading);
    m_pdfBusy->setAvailable(m_data.downloadableCount > 0);
    // Set whether or not the button is enabled, so a reason can also cover a partly downloadable
    // selection.
    const QString pdfReason = m_data.downloadBlockedReason.value_or(QString());
    m_pdf->setToolTip(plainToolTip(pdfReason));
    m_pdf->setAccessibleDescription(pdfReason);

    QString sendLabel = compact ? QStringLiteral("Senden") : QStringLiteral("E-Mail senden");
    if (m_data.sendableCount < m_data.selectedCount)
        sendLabel += QStringLiteral(" (%1)").arg(m_data.sendableCount);
    m_send->setText(sendLabel);
    m_send->setEnabled(m_data.sendableCount > 0 && !downloading);
    const QString sendReason = m_data.sendBlockedReason.value_or(QString());
    m_send->setToolTip(plainToolTip(sendReason));
    m_send->setAccessibleDescription(sendReason);
    // In one row the buttons keep their labels whole; the hint gives way.
    for (QPushButton *button : {m_pdf, m_send}) {
        button->setMinimumWidth(0);
        button->setMinimumWidth(m_arrangement == 1 ? button->sizeHint().width() : 0);
    }
}

void InvoiceSelectionBar::arrange()
{
    // Before the bar has a width, the parent's stands in, and 800 without a parent.
    const int arrangement =
        arrangementFor(width() > 0 ? width() : (parentWidget() ? parentWidget()->width() : 800));
    if (arrangement == m_arrangement)
        return;
    m_arrangement = arrangement;
    while (m_grid->count() > 0)
        m_grid->takeAt(0);
    // Comes on top of kPadding on each side: 24 px to the buttons when laid out docked, 16 when
    // floating.
    const int inset = m_data.docked ? 12 : 4;
    m_grid->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_grid->setHorizontalSpacing(arrangement == 1 ? 8 : 12);
    m_grid->setVerticalSpacing(8);
    // Clears the stretch the one-row form gives column 0, which the grid would otherwise carry
    // into the next form.
    for (int column = 0; column < 3; ++column)
        m_grid->setColumnStretch(column, 0);
    if (arrangement == 1) {
        m_grid->addWidget(m_head, 0, 0);
        m_grid->addWidget(m_pdf, 0, 1, Qt::AlignVCenter);
        m_grid->addWidget(m_send, 0, 2, Qt::AlignVCenter);
        m_grid->setColumnStretch(0, 1);
    } else if (arrangement == 2) {
        m_grid->addWidget(m_head, 0, 0, 1, 2);
        auto *buttons = new QHBoxLayout;
        buttons->setContentsMargins(inset, 0, inset, 0);
        buttons->setSpacing(12);
        buttons->addWidget(m_pdf, 1);
        buttons->addWidget(m_send, 1);
        m_grid->addLayout(buttons, 1, 0, 1, 2);
    } else {
        m_grid->addWidget(m_head, 0, 0);
        auto *buttons = new QVBoxLayout;
        buttons->setContentsMargins(inset, 0, inset, 0);
        buttons->setSpacing(8);
        buttons->addWidget(m_pdf);
        buttons->addWidget(m_send);
        m_grid->addLayout(buttons, 1, 0);
    }
    // refresh() judged the hint by the earlier arrangement, so its visibility is settled again
    // here.
    m_hint->setVisible(!m_hint->text().isEmpty() && arrangement != 3);
    updateGeometry();
}

void InvoiceSelectionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int before = m_arrangement;
    arrange();
    // Button minimum widths depend on the arrangement, and refresh() is where they are set.
    if (before != m_arrangement)
        refresh();
}

void InvoiceSelectionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_data.docked) {
        painter.fillRect(rect(), colors::white);
        painter.fillRect(QRect(0, 0, width(), 1), colors::line);
        return;
    }
    // The larger bottom inset leaves room for the shadow, which reaches 3 px below the card.
    const QRectF surface = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -3.5);
    // Stacks three translucent copies, largest offset first: alpha 8 at 3 px, 16 at 2 px and 24 at
    // 1 px, so the shadow darkens towards the card.
    for (int i = 3; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(8, 19, 49, 8 * (4 - i)));
        painter.drawRoundedRect(surface.translated(0, i), 16, 16);
    }
    painter.setBrush(colors::white);
    painter.setPen(QPen(colors::line, 1));
    painter.drawRoundedRect(surface, 16, 16);
}

} // namespace torvana
