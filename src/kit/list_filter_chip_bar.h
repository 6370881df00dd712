#pragma once

#include <QList>
#include <QMargins>
#include <QScrollArea>

#include <functional>
#include <optional>

class QAbstractButton;

namespace torvana {

// One chip of a filter bar; its value is reported when chosen and forms its key.
struct ListFilterChipData
{
    QString value;
    QString label;
    std::optional<int> count;
};

// A row of filter chips that scrolls sideways. The chip of the selected value is
// chosen; a tap on any chip, the chosen one too, reports its value. The caller passes
// the new selection back with setSelectedValue.
class ListFilterChipBar : public QScrollArea
{
    Q_OBJECT

public:
    ListFilterChipBar(QList<ListFilterChipData> chips, const QString &selectedValue,
                      std::function<void(const QString &)> onSelected, const QString &semanticLabel,
                      QMargins outerInset = QMargins(), QWidget *parent = nullptr);

    void setSelectedValue(const QString &value);
    // New labels and counts for chips of the same values, in place (the bar keeps where it was
    // scrolled to). False, and nothing changed, when the values differ: the caller builds a new bar.
    bool updateChips(const QList<ListFilterChipData> &chips);
    QString selectedValue() const { return m_selected; }
    // Keyed "list-filter-" and the value.
    QAbstractButton *chip(const QString &value) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QList<ListFilterChipData> m_chips;
    QList<QAbstractButton *> m_buttons;
    QString m_selected;
    std::function<void(const QString &)> m_onSelected;
};

} // namespace torvana
