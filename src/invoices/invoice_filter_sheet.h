#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QScrollArea;

namespace torvana {

class AppBottomSheet;
class SheetChoiceChip;

// The year, status and sort of the invoice list as the filter sheet hands them back.
struct InvoiceFilterChoice
{
    QString sort;
    QString status;
    QString year;

    QVariantMap toVariant() const;
    static InvoiceFilterChoice fromVariant(const QVariantMap &map);
};

// The handset list's sheet to pick year, status and sort. Only "Anwenden" hands the
// choice back; closing it any other way leaves the list as it was.
class InvoiceFilterSheet : public QWidget
{
    Q_OBJECT

public:
    InvoiceFilterSheet(AppBottomSheet *sheet, InvoiceFilterChoice initial, QList<int> years,
                       QWidget *parent = nullptr);

    InvoiceFilterChoice choice() const { return m_choice; }
    QScrollArea *yearRow() const { return m_yearRow; }
    SheetChoiceChip *chip(const QString &group, const QString &value) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void apply();
    void reset();
    void refreshChips();
    void centreChosenYear();

    AppBottomSheet *m_sheet;
    InvoiceFilterChoice m_choice;
    QScrollArea *m_yearRow = nullptr;
    // Chips by group ("year", "status", "sort") and value.
    QMap<QString, QMap<QString, SheetChoiceChip *>> m_chips;
    bool m_centred = false;
};

} // namespace torvana
