#pragma once

#include <QLayout>

#include <array>
#include <functional>

namespace torvana {

// Two items side by side or one above the other, chosen by the width this layout is given
// (not the window's) divided by the text scale: side by side from the threshold on, so
// larger text stacks earlier. Heights follow the chosen arrangement for every width.
class BillingSplitLayout : public QLayout
{
    Q_OBJECT

public:
    // How the width is shared while side by side.
    enum class WideShare {
        halves,        // each item half of the width
        leadingFills,  // the trailing item at its natural width, the leading one the rest
        leadingCapped, // the leading item at most `leadingCap` of the width, the trailing one the rest
    };

    struct Rule
    {
        double threshold = 300;
        WideShare share = WideShare::halves;
        double leadingCap = 0.45;
        // Vertical alignment of the two items while side by side.
        Qt::Alignment wideAlignment = Qt::AlignTop;
        int wideSpacing = 12;
        int stackedSpacing = 12;
        // Stacked items fill the width; otherwise they keep their natural width at the start.
        bool stackedFill = true;
    };

    BillingSplitLayout(QWidget *leading, QWidget *trailing, const Rule &rule, QWidget *parent);
    ~BillingSplitLayout() override;

    // Side by side when the scaled width reaches the threshold (or is not a number).
    bool isSideBySideAt(int width) const;
    // The arrangement of the last placement.
    bool isStacked() const { return m_stacked; }
    // Runs after every placement that changed the arrangement, and after the first.
    void setArrangementChanged(std::function<void(bool stacked)> changed);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Placement
    {
        std::array<QRect, 2> rects;
        int height = 0;
        bool stacked = false;
    };

    Placement place(int width) const;

    std::array<QLayoutItem *, 2> m_items{};
    Rule m_rule;
    bool m_stacked = false;
    bool m_placed = false;
    std::function<void(bool)> m_arrangementChanged;
};

} // namespace torvana
