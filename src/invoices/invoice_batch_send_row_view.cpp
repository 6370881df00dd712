/*
 * Lays out one batch row, either as a card or as a line of columns, and keeps it in step with the
 * shared row data. The constructor builds the parts common to both layouts, places them, and
 * leaves the changing content to refresh(). Nothing here watches the row: whoever changes its
 * state, error or invoice has to call refresh() for that to show. Customer name and amount are set
 * once at construction.
 */
#include "invoices/invoice_batch_send_row_view.h"

#include "kit/app_text_field.h"
#include "kit/card.h"
#include "kit/document_title_amount.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

namespace {

TextLabel *batchSendRowLabel(const QString &text, double size, int weight, const QColor &color,
                             QWidget *parent)
{
    auto *shown = new TextLabel(text, parent);
    shown->setTextFont(size, weight);
    shown->setTextColor(color);
    return shown;
}

} // namespace

QColor InvoiceBatchSendRowView::stateColor(BatchSendState state)
{
    switch (state) {
    case BatchSendState::waiting:
        return colors::muted;
    case BatchSendState::finalizing:
    case BatchSendState::sending:
        return colors::primary;
    case BatchSendState::sent:
        return colors::green;
    case BatchSendState::unknown:
        return colors::amber;
    case BatchSendState::failed:
        // Failed shares the return after the switch, which also gives the function a value on
        // every path. Without a default case, a compiler that checks enum switches can point out a
        // newly added state.
        break;
    }
    return colors::red;
}

// The address field becomes a child of this view, or of the card inside it. Qt deletes children
// with their parent, so a field that is to outlive the view must be given another parent before
// the view is deleted.
InvoiceBatchSendRowView::InvoiceBatchSendRowView(std::shared_ptr<InvoiceBatchSendRow> row,
                                                 AppTextField *emailField, bool narrow, QWidget *parent)
    : QWidget(parent), m_row(std::move(row)), m_email(emailField)
{
    setObjectName(QStringLiteral("batch-send-row-%1").arg(m_row->id()));
    auto *meta = new QWidget(this);
    m_metaColumn = new QVBoxLayout(meta);
    m_metaColumn->setContentsMargins(0, 0, 0, 0);
    m_metaColumn->setSpacing(6);
    m_meta = batchSendRowLabel(QString(), 13, 400, colors::muted, meta);
    m_meta->setObjectName(QStringLiteral("batch-send-meta"));
    m_meta->setWrapping(true);
    m_error = batchSendRowLabel(QString(), 13, 600, colors::destructiveRed, meta);
    m_error->setObjectName(QStringLiteral("batch-send-error"));
    m_error->setWrapping(true);
    m_metaColumn->addWidget(m_meta);
    m_metaColumn->addWidget(m_error);

    TextLabel *name = nullptr;
    if (narrow) {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *card = new Card(this);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(16, 14, 16, 6);
        column->setSpacing(8);
        auto *title = new DocumentTitleAmount(m_row->customerName, m_row->amountText, std::nullopt, card);
        name = title->titleLabel();
        column->addWidget(title);
        meta->setParent(card);
        column->addWidget(meta);
        m_email->setParent(card);
        column->addWidget(m_email);
        outer->addWidget(card);
    } else {
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(0, 8, 0, 4);
        line->setSpacing(16);
        auto *left = new QVBoxLayout;
        left->setSpacing(4);
        name = batchSendRowLabel(m_row->customerName, 15, 700, colors::ink, this);
        name->setWrapping(true);
        left->addWidget(name);
        left->addWidget(meta);
        left->addStretch();
        // The amount has a fixed width, and the stretch factors share out the rest: of 700 free
        // pixels, about 300 go to the text column and 400 to the address field, as far as their
        // minimum sizes allow.
        line->addLayout(left, 3);
        TextLabel *amount = batchSendRowLabel(m_row->amountText, 15, 600, colors::ink, this);
        amount->setObjectName(QStringLiteral("batch-send-amount"));
        amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
        amount->setFixedWidth(110);
        line->addWidget(amount, 0, Qt::AlignTop);
        m_email->setParent(this);
        line->addWidget(m_email, 4, Qt::AlignTop);
    }
    name->setObjectName(QStringLiteral("batch-send-customer"));
    // Changing a widget's parent hides it in Qt, so the field has to be shown again explicitly.
    m_email->show();
    refresh(false);
}

void InvoiceBatchSendRowView::refresh(bool running)
{
    m_meta->setText(m_row->draft() ? QStringLiteral("Entwurf · wird zuerst finalisiert")
                                   : (m_row->invoiceNumber().isEmpty() ? QStringLiteral("Rechnung")
                                                                       : m_row->invoiceNumber()));
    // The pill is replaced only when the state differs from the one last shown; other refreshes
    // leave the widget alone. Two empty optionals compare equal, so a row outside a run never gets
    // a pill.
    if (m_row->state != m_shownState) {
        delete m_pill;
        m_pill = nullptr;
        m_shownState = m_row->state;
        if (m_row->state) {
            m_pill = new StatusPill(batchSendStateLabel(*m_row->state),
                                    accentPillTone(stateColor(*m_row->state)), m_meta->parentWidget());
            m_pill->setObjectName(QStringLiteral("batch-send-state"));
            // Index 1 puts the pill between the meta line and the error text, which were added in
            // that order.
            m_metaColumn->insertWidget(1, m_pill, 0, Qt::AlignLeft);
            m_pill->show();
        }
    }
    m_error->setText(m_row->error.value_or(QString()));
    m_error->setVisible(m_row->error.has_value());
    // A lost answer is no failure: its note reads as information.
    m_error->setTextColor(m_row->state == BatchSendState::unknown ? colors::ink : colors::destructiveRed);
    // A row without an answer repeats its first request, address included: nothing to edit.
    const bool editable = !m_row->state || (m_row->state == BatchSendState::failed && !running);
    m_email->setEnabled(editable);
}

} // namespace torvana
