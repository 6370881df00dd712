/*
 * Asks for a password or an authenticator code before the second factor is switched off. Edits are
 * passed on at once through the callbacks in Fields, and the sheet itself closes with only true or
 * false. Confirming without usable input keeps it open and shows an error, which the next edit in
 * either field removes.
 */
#include "auth/authenticator_disable_sheet.h"

#include "auth/account_button_style.h"
#include "auth/profile_rules.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/app_text_field.h"
#include "kit/button_style.h"
#include "kit/icons.h"
#include "kit/theme_tokens.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

AuthenticatorDisableSheet::AuthenticatorDisableSheet(AppBottomSheet *sheet, Fields fields, QWidget *parent)
    : QWidget(parent), m_sheet(sheet)
{
    setObjectName(QStringLiteral("authenticator-disable-sheet"));
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 8, 0, 0);
    bodyColumn->setSpacing(4);

    AppTextFieldOptions passwordOptions;
    passwordOptions.label = QStringLiteral("Passwort zur Deaktivierung");
    passwordOptions.obscured = true;
    passwordOptions.key = QStringLiteral("authenticator-disable-sheet-password");
    // The callback is copied into the lambda because the fields parameter is gone once the
    // constructor returns. It may be empty, hence the check. The error is cleared first, so it is
    // already gone when the caller's callback runs.
    passwordOptions.onChanged = [this, changed = fields.onPasswordChanged](const QString &text) {
        clearError();
        if (changed)
            changed(text);
    };
    m_password = new AppTextField(passwordOptions, body);
    // Starts with the caller's text, so input kept from before appears again; the code field below
    // does the same.
    m_password->setText(fields.password);
    AppTextFieldOptions codeOptions;
    codeOptions.label = QStringLiteral("oder Authenticator-Code");
    codeOptions.keyboardType = FieldKeyboardType::number;
    codeOptions.key = QStringLiteral("authenticator-disable-sheet-code");
    codeOptions.onChanged = [this, changed = fields.onCodeChanged](const QString &text) {
        clearError();
        if (changed)
            changed(text);
    };
    m_code = new AppTextField(codeOptions, body);
    m_code->setText(fields.code);
    bodyColumn->addWidget(m_password);
    bodyColumn->addWidget(m_code);

    auto *footer = new QWidget;
    auto *footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(16, 8, 16, 16);
    footerColumn->setSpacing(8);
    QPushButton *confirm =
        createButton(QStringLiteral("Deaktivieren"), ButtonVariant::filled, std::nullopt, footer);
    confirm->setObjectName(QStringLiteral("authenticator-disable-confirm"));
    confirm->setMinimumHeight(48);
    setButtonFillColor(confirm, colors::red);
    QPushButton *cancel =
        createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined, std::nullopt, footer);
    cancel->setObjectName(QStringLiteral("authenticator-disable-cancel"));
    accountOutlinedButtonStyle().applyTo(cancel);
    connect(confirm, &QPushButton::clicked, this, [this] { submit(); });
    // Cancelling closes with false and leaves the input unchecked; texts already reported through
    // the callbacks are not taken back.
    connect(cancel, &QPushButton::clicked, this, [this] { m_sheet->close(false); });
    footerColumn->addWidget(confirm);
    footerColumn->addWidget(cancel);

    auto *scaffold =
        new AppSheetScaffold(QStringLiteral("Authenticator deaktivieren"),
                             QStringLiteral("Danach ist die Anmeldung wieder ohne zweiten Faktor "
                                            "möglich."),
                             body, footer);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scaffold);
}

void AuthenticatorDisableSheet::submit()
{
    // Either entry alone is enough. Trimming serves this check only: a password of three spaces
    // counts as missing, while the text reported to the caller keeps its spaces. The code counts
    // by what compactCode() leaves of it. Nothing is verified here beyond that something was
    // entered.
    if (!m_password->text().trimmed().isEmpty() || !compactCode(m_code->text()).isEmpty()) {
        m_sheet->close(true);
        return;
    }
    // The message concerns both fields but is shown at the code field, the lower of the two.
    // m_error remembers that it is showing.
    m_error = QStringLiteral("Bitte Passwort oder Authenticator-Code zur Deaktivierung eingeben.");
    m_code->setErrorText(m_error);
}

void AuthenticatorDisableSheet::clearError()
{
    // Runs on every edit, so it leaves early when no error is showing. This also means m_code is
    // not touched before submit() has set an error, which matters because the password field is
    // created and filled first.
    if (m_error.isEmpty())
        return;
    m_error.clear();
    m_code->setErrorText(QString());
}

} // namespace torvana
