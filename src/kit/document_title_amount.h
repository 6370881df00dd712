#pragma once

#include <QWidget>

#include <optional>

namespace torvana {

class TextLabel;

// Whether a document card of the available width is too narrow to show title and amount
// side by side: below 230 after dividing by the text scale. A width that is not a number
// is not narrow.
bool documentCardIsNarrow(double availableWidth);

// The title of a document and its amount: side by side, or the amount under the title
// when narrow. Without a narrow flag it decides on its own width.
class DocumentTitleAmount : public QWidget
{
    Q_OBJECT

public:
    DocumentTitleAmount(const QString &title, const QString &amount,
                        std::optional<bool> narrow = std::nullopt, QWidget *parent = nullptr);

    void setNarrow(std::optional<bool> narrow);
    // Whether the amount stands under the title at the width.
    bool isNarrowAt(int width) const;
    bool isNarrow() const { return isNarrowAt(width()); }

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *amountLabel() const { return m_amount; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int amountWidth(int width) const;

    TextLabel *m_title;
    TextLabel *m_amount;
    std::optional<bool> m_narrow;
};

} // namespace torvana
