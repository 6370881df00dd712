#pragma once

#include "documents/document_amount_row.h"

#include <QList>
#include <QWidget>

namespace torvana {

class DocumentAmountRowView;

// The amounts of a document on a light panel: its rows, then under a thin rule the
// total in larger bold type. Announced as one group under the given label.
class DocumentAmountsBlock : public QWidget
{
    Q_OBJECT

public:
    DocumentAmountsBlock(const QList<DocumentAmountRow> &rows, const DocumentAmountRow &totalRow,
                         const QString &semanticLabel, QWidget *parent = nullptr);

    QList<DocumentAmountRowView *> rowViews() const { return m_rows; }
    DocumentAmountRowView *totalView() const { return m_total; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<DocumentAmountRowView *> m_rows;
    DocumentAmountRowView *m_total;
};

} // namespace torvana
