#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace torvana {

class TextLabel;

// The head of a handset recipient card: the recipient's name with salutation and
// contact person under it, and buttons to call and to write an e-mail.
class DocumentRecipientHeader : public QWidget
{
    Q_OBJECT

public:
    DocumentRecipientHeader(const QString &name, const QString &subtitle, const QString &phone,
                            const QString &email, std::function<void()> onWriteEmail,
                            QWidget *parent = nullptr);

    TextLabel *nameLabel() const { return m_name; }
    // Absent without a subtitle.
    TextLabel *subtitleLabel() const { return m_subtitle; }
    // Absent without a phone number or an e-mail address.
    QAbstractButton *callButton() const { return m_call; }
    QAbstractButton *mailButton() const { return m_mail; }

private:
    TextLabel *m_name;
    TextLabel *m_subtitle = nullptr;
    QAbstractButton *m_call = nullptr;
    QAbstractButton *m_mail = nullptr;
};

} // namespace torvana
