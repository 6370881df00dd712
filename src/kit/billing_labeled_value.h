#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace torvana {

class BillingHintText;
class TextLabel;

// How the value of a BillingLabeledValue is set.
struct BillingValueStyle
{
    double pixelSize = 14;
    int weight = 400;
    QColor color;
};

// A semi-bold label over its value and, when given, a grey hint directly below.
class BillingLabeledValue : public QWidget
{
    Q_OBJECT

public:
    BillingLabeledValue(const QString &label, const QString &value, const QString &hint = QString(),
                        std::optional<BillingValueStyle> valueStyle = std::nullopt,
                        QWidget *parent = nullptr);

    TextLabel *labelWidget() const { return m_label; }
    TextLabel *valueWidget() const { return m_value; }
    // Null without a hint.
    BillingHintText *hintWidget() const { return m_hint; }

private:
    TextLabel *m_label;
    TextLabel *m_value;
    BillingHintText *m_hint = nullptr;
};

} // namespace torvana
