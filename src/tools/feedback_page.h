#pragma once

#include "tools/feedback_rules.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class ButtonBusyState;
class ResponsiveEditorActionBar;
class TextLabel;

namespace feedback_page_detail {
class FeedbackTypeCard;
class FeedbackCounter;
class FeedbackTypePicker;
} // namespace feedback_page_detail

// "Feedback": a rated piece of feedback or a bug report as one short text, sent to the
// service; the page stays open after sending, emptied for the next message.
class FeedbackPage : public QWidget
{
    Q_OBJECT

public:
    explicit FeedbackPage(AppController &controller, QWidget *parent = nullptr);

    QString type() const { return m_type; }
    std::optional<int> rating() const { return m_rating; }
    bool isSending() const { return m_sending; }
    const FeedbackFormErrors &errors() const { return m_errors; }
    // The counter under the text, as shown ("12 / 2.500").
    QString counterText() const;
    // Whether the send button stands below the note (wide windows) or in the bottom bar.
    bool isSendInline() const { return m_sendInline; }

    // The send button's step; public so that tests can await it.
    QCoro::Task<void> send();
    void chooseType(const QString &type);
    void chooseRating(int rating);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeSendButton();
    void messageChanged();

    AppController &m_controller;
    QString m_type = kFeedbackTypeFeedback;
    std::optional<int> m_rating;
    FeedbackFormErrors m_errors;
    bool m_sending = false;
    bool m_sendInline = true;
    bool m_sendPlaced = false;

    QVBoxLayout *m_column = nullptr;
    feedback_page_detail::FeedbackTypePicker *m_typePicker = nullptr;
    QList<feedback_page_detail::FeedbackTypeCard *> m_typeCards;
    QWidget *m_ratingField = nullptr;
    QList<QToolButton *> m_stars;
    TextLabel *m_ratingValue = nullptr;
    TextLabel *m_ratingHint = nullptr;
    TextLabel *m_messageLabel = nullptr;
    QPlainTextEdit *m_message = nullptr;
    TextLabel *m_messageHint = nullptr;
    feedback_page_detail::FeedbackCounter *m_counter = nullptr;
    QPushButton *m_sendButton = nullptr;
    ButtonBusyState *m_sendBusy = nullptr;
    QHBoxLayout *m_inlineSendRow = nullptr;
    ResponsiveEditorActionBar *m_bottomBar = nullptr;
};

} // namespace torvana
