#pragma once

#include <QWidget>

#include <functional>

namespace torvana {

class AppBottomSheet;
class AppTextField;

// The handset's sheet that asks for the password or a code before the authenticator is
// switched off. It closes with true once one of them is given; the typed texts go to
// the page as they change.
class AuthenticatorDisableSheet : public QWidget
{
    Q_OBJECT

public:
    struct Fields
    {
        QString password;
        QString code;
        std::function<void(const QString &)> onPasswordChanged;
        std::function<void(const QString &)> onCodeChanged;
    };

    AuthenticatorDisableSheet(AppBottomSheet *sheet, Fields fields, QWidget *parent = nullptr);

    QString errorText() const { return m_error; }

private:
    void submit();
    void clearError();

    AppBottomSheet *m_sheet;
    AppTextField *m_password;
    AppTextField *m_code;
    QString m_error;
};

} // namespace torvana
