#pragma once

#include "kit/feedback.h"
#include "kit/icons.h"

#include <QColor>
#include <QWidget>

namespace torvana {

class IconView;
class LiveAnnouncer;
class TextLabel;

// The colours and icon of an alert box of one severity.
struct DocumentEmailAlertLook
{
    IconKind icon;
    QColor iconColor;
    QColor fill;
    QColor border;
    QColor text;
};

DocumentEmailAlertLook documentEmailAlertLook(FeedbackSeverity severity);

// The notice and error box of the document dialogs: a tinted rounded box with an icon
// and the message beside it. An error is announced the moment it is shown.
class DocumentEmailAlert : public QWidget
{
    Q_OBJECT

public:
    DocumentEmailAlert(FeedbackSeverity severity, const QString &message, QWidget *parent = nullptr);

    FeedbackSeverity severity() const { return m_severity; }
    QString message() const;
    void setMessage(const QString &message);
    TextLabel *messageLabel() const { return m_message; }
    IconView *iconView() const { return m_icon; }
    bool isLiveRegion() const { return m_announcer != nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    FeedbackSeverity m_severity;
    DocumentEmailAlertLook m_look;
    IconView *m_icon;
    TextLabel *m_message;
    LiveAnnouncer *m_announcer = nullptr;
};

} // namespace torvana
