#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace torvana {

class TextLabel;

// What a confirmation shows in its summary box: typically the document number, the
// customer and the amount.
struct ConfirmDialogSummaryData
{
    QString title;
    QString subtitle; // may be empty
    std::optional<QString> value;
};

// The summary box of a confirmation: title and subtitle on the left, the value on the right.
class ConfirmDialogSummary : public QWidget
{
    Q_OBJECT

public:
    explicit ConfirmDialogSummary(const ConfirmDialogSummaryData &data, QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    // Absent when the trimmed subtitle or value is empty.
    TextLabel *subtitleLabel() const { return m_subtitle; }
    TextLabel *valueLabel() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextLabel *m_title;
    TextLabel *m_subtitle = nullptr;
    TextLabel *m_value = nullptr;
};

} // namespace torvana
