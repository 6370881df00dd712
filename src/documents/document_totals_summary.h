#pragma once

#include <QList>
#include <QWidget>

namespace torvana {

class DocumentAmountRowView;

// The "Summen" block of a detail page: net and tax (or, for a small business without
// tax, only the note that there is none), then the gross total in blue under a rule.
// Right-aligned and at most 360 wide in windows from 600 wide, full width below.
class DocumentTotalsSummary : public QWidget
{
    Q_OBJECT

public:
    struct Values
    {
        double net = 0;
        double tax = 0;
        double gross = 0;
        QString currency = QStringLiteral("EUR");
        QList<double> lineTaxRates;
        bool smallBusiness = false;
    };

    explicit DocumentTotalsSummary(const Values &values, QWidget *parent = nullptr);

    QWidget *panel() const { return m_panel; }
    QList<DocumentAmountRowView *> rowViews() const { return m_rows; }
    DocumentAmountRowView *totalView() const { return m_total; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth();

    QWidget *m_panel;
    QList<DocumentAmountRowView *> m_rows;
    DocumentAmountRowView *m_total;
};

} // namespace torvana
