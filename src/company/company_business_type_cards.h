#pragma once

#include "core/company_business_type.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QGridLayout;

namespace torvana {

// One kind of business as a card to pick: icon tile, title, subtitle, and a check when chosen.
class CompanyBusinessTypeCard : public QAbstractButton
{
    Q_OBJECT

public:
    CompanyBusinessTypeCard(const CompanyBusinessTypeOption &option, QWidget *parent = nullptr);
    const CompanyBusinessTypeOption &option() const { return m_option; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textWidth(int width) const;

    CompanyBusinessTypeOption m_option;
};

// The eight kinds of business, two cards a row from 560 pixels on, else one.
class CompanyBusinessTypeCards : public QWidget
{
    Q_OBJECT

public:
    CompanyBusinessTypeCards(const QString &selectedId,
                             std::function<void(const CompanyBusinessTypeOption &)> onSelected,
                             QWidget *parent = nullptr);
    void setSelectedId(const QString &id);
    QString selectedId() const { return m_selectedId; }
    int columns() const { return m_columns; }
    CompanyBusinessTypeCard *card(const QString &id) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int columns);

    QString m_selectedId;
    QList<CompanyBusinessTypeCard *> m_cards;
    QGridLayout *m_grid;
    int m_columns = 0;
};

} // namespace torvana
