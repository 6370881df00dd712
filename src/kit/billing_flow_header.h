#pragma once

#include "kit/icons.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QToolButton;

namespace torvana {

class AppStepHeader;
class TextLabel;

// The top of a full-screen billing flow on a handset: a close button, then the title (two
// lines at most), the subtitle and a highlighted line, each shown only when not empty, and
// the step header below when given. A thin line closes it.
class BillingFlowHeader : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QString title;
        QString subtitle;
        QString highlight;
        QColor highlightColor; // the alert red when not set
        // Without it the close button shows disabled (flows pass none while they send).
        std::function<void()> onClose;
        AppStepHeader *stepHeader = nullptr; // taken over
        Icon closeIcon = IconKind::close;
        QString closeTooltip = QStringLiteral("Schließen");
    };

    explicit BillingFlowHeader(Options options, QWidget *parent = nullptr);

    QToolButton *closeButton() const { return m_close; }
    TextLabel *titleLabel() const { return m_title; }
    // Null when their texts are empty.
    TextLabel *subtitleLabel() const { return m_subtitle; }
    TextLabel *highlightLabel() const { return m_highlight; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *m_close;
    TextLabel *m_title;
    TextLabel *m_subtitle = nullptr;
    TextLabel *m_highlight = nullptr;
    std::function<void()> m_onClose;
};

} // namespace torvana
