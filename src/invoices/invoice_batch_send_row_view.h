#pragma once

#include "invoices/invoice_batch_send_row.h"

#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace torvana {

class AppTextField;
class StatusPill;
class TextLabel;

// One invoice of the batch e-mail: customer, amount, number or draft hint, the row's state
// and error, and its address field. A line of three columns in the wide dialog, a card on
// narrow screens. The address field belongs to the dialog, which keeps it across layouts.
class InvoiceBatchSendRowView : public QWidget
{
    Q_OBJECT

public:
    InvoiceBatchSendRowView(std::shared_ptr<InvoiceBatchSendRow> row, AppTextField *emailField, bool narrow,
                            QWidget *parent = nullptr);

    // Shows the row's current state; while a run goes on no address can change.
    void refresh(bool running);

    const InvoiceBatchSendRow &row() const { return *m_row; }
    TextLabel *metaLabel() const { return m_meta; }
    TextLabel *errorLabel() const { return m_error; }
    StatusPill *statePill() const { return m_pill; }

    // The colour of a state's pill.
    static QColor stateColor(BatchSendState state);

private:
    std::shared_ptr<InvoiceBatchSendRow> m_row;
    AppTextField *m_email;
    QVBoxLayout *m_metaColumn;
    TextLabel *m_meta;
    TextLabel *m_error;
    StatusPill *m_pill = nullptr;
    std::optional<BatchSendState> m_shownState;
};

} // namespace torvana
