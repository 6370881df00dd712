#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace torvana {

class TextLabel;

// The hit count above a filtered list ("12 Treffer") with a button that resets the filters.
class ListResultLine : public QWidget
{
    Q_OBJECT

public:
    ListResultLine(int count, std::function<void()> onReset, QWidget *parent = nullptr);

    void setCount(int count);
    TextLabel *countLabel() const { return m_count; }
    QPushButton *resetButton() const { return m_reset; }

private:
    TextLabel *m_count;
    QPushButton *m_reset;
    std::function<void()> m_onReset;
};

} // namespace torvana
