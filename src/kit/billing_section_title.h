#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>

namespace torvana {

class TextLabel;

// A bold section heading of the billing screens, announced as a heading.
class BillingSectionTitle : public QWidget
{
    Q_OBJECT

public:
    explicit BillingSectionTitle(const QString &text, std::optional<QMargins> outerInset = std::nullopt,
                                 QWidget *parent = nullptr);

    TextLabel *textLabel() const { return m_text; }

private:
    TextLabel *m_text;
};

} // namespace torvana
