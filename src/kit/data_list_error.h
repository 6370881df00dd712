#pragma once

#include "kit/card.h"

class QPushButton;
class QVBoxLayout;

namespace torvana {

class TextLabel;
class ViewportTracker;

// The placeholder of a list that failed to load, with a button to try again.
class DataListError : public Card
{
    Q_OBJECT

public:
    DataListError(const QString &message, std::function<void()> onRetry, QWidget *parent = nullptr);

    TextLabel *headingLabel() const { return m_heading; }
    TextLabel *messageLabel() const { return m_message; }
    QPushButton *retryButton() const { return m_retry; }

private:
    void applyViewport();

    TextLabel *m_heading;
    TextLabel *m_message;
    QPushButton *m_retry;
    QVBoxLayout *m_column;
    ViewportTracker *m_viewport;
};

} // namespace torvana
