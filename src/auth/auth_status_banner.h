#pragma once

#include <QWidget>

#include <optional>

namespace torvana {

class IconView;
class TextLabel;

// The failure or notice box of a sign-in step. Assistive technology reads it as one
// live region: "Fehler: " or "Hinweis: " and the message.
class AuthStatusBanner : public QWidget
{
    Q_OBJECT

public:
    AuthStatusBanner(const QString &message, bool failure, std::optional<QString> title = std::nullopt,
                     QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const;
    void setFailure(bool failure);
    bool isFailure() const { return m_failure; }
    void setTitle(std::optional<QString> title);
    std::optional<QString> title() const { return m_titleText; }

    TextLabel *messageLabel() const { return m_message; }
    TextLabel *titleLabel() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void apply();

    bool m_failure;
    std::optional<QString> m_titleText;
    IconView *m_icon;
    TextLabel *m_title;
    TextLabel *m_message;
};

} // namespace torvana
