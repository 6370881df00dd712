/*
 * Lets the user pick one member from a list and hands back that member's JSON object.
 * chooseNewOwner opens the dialog in a modal layer, waits for its end and returns the choice; the
 * transfer itself is left to the caller. Inside the dialog the choice is held as a user id,
 * written when the box changes and looked up again in the candidates by chosen().
 */
#include "auth/ownership_transfer_dialog.h"

#include "auth/account_choice_box.h"
#include "core/json_readers.h"
#include "kit/button_style.h"
#include "kit/dialog_surface.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/dialog_result.h"
#include "platform/modal_layer.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

OwnershipTransferDialog::OwnershipTransferDialog(const QString &companyName, QList<QJsonObject> candidates,
                                                 QWidget *parent)
    : QDialog(parent), m_candidates(std::move(candidates)), m_choice(new AccountChoiceBox(this))
{
    setObjectName(QStringLiteral("ownership-transfer-dialog"));
    setAccessibleName(QStringLiteral("Eigentum übertragen"));
    setMaximumWidth(480);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(12);
    auto *title = new TextLabel(QStringLiteral("Eigentum übertragen"), this);
    title->setTextFont(18, 700);
    title->setTextColor(colors::ink);
    column->addWidget(title);
    auto *text = new TextLabel(QStringLiteral("Wähle den neuen Owner für ") + companyName +
                                   QStringLiteral(". Dein Zugriff wird erst nach der Bestätigung entfernt."),
                               this);
    text->setTextFont(14, 400);
    text->setTextColor(colors::muted);
    column->addWidget(text);

    auto *caption = new TextLabel(QStringLiteral("Neuer Owner"), this);
    caption->setTextFont(13, 600);
    caption->setTextColor(colors::caption);
    column->addWidget(caption);
    m_choice->setObjectName(QStringLiteral("ownership-transfer-owner"));
    m_choice->setAccessibleName(QStringLiteral("Neuer Owner"));
    // Each entry carries its user id as item data, so the selection does not depend on the label,
    // which two members may share.
    for (const QJsonObject &member : m_candidates)
        m_choice->addItem(memberLabel(member), asInt(member.value(QStringLiteral("userId"))));
    // The box is filled before the handler below is connected, so the selection it makes while
    // filling goes unnoticed. The first candidate's id is therefore set by hand.
    if (!m_candidates.isEmpty())
        m_selectedUserId = asInt(m_candidates.first().value(QStringLiteral("userId")));
    connect(m_choice, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A box without a current entry reports -1; the last valid id is then kept.
        if (index >= 0)
            m_selectedUserId = m_choice->itemData(index).toLongLong();
    });
    column->addWidget(m_choice);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    QPushButton *cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::text, std::nullopt, this);
    cancel->setObjectName(QStringLiteral("ownership-transfer-cancel"));
    QPushButton *next = createButton(QStringLiteral("Weiter"), ButtonVariant::filled, std::nullopt, this);
    next->setObjectName(QStringLiteral("ownership-transfer-next"));
    // Both buttons only end the dialog with a result code; chooseNewOwner reads the selection on
    // accept.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(next, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(cancel);
    actions->addWidget(next);
    column->addSpacing(6);
    column->addLayout(actions);
}

std::optional<QJsonObject> OwnershipTransferDialog::chosen() const
{
    // The first candidate with the selected id wins if an id occurs twice. An empty list falls
    // through to no result.
    for (const QJsonObject &member : m_candidates) {
        if (asInt(member.value(QStringLiteral("userId"))) == m_selectedUserId)
            return member;
    }
    return std::nullopt;
}

// Values are trimmed first, so a display name of blanks falls through to the e-mail.
QString OwnershipTransferDialog::memberLabel(const QJsonObject &member)
{
    const QString name = asString(member.value(QStringLiteral("displayName"))).trimmed();
    if (!name.isEmpty())
        return name;
    const QString email = asString(member.value(QStringLiteral("email"))).trimmed();
    return email.isEmpty() ? QStringLiteral("Benutzer") : email;
}

void OwnershipTransferDialog::paintEvent(QPaintEvent *)
{
    paintDialogSurface(this);
}

// The name and the candidates come by value because a coroutine's frame keeps its own copies,
// while references could outlive the caller's objects during the wait.
QCoro::Task<std::optional<QJsonObject>> chooseNewOwner(QWidget *context, QString companyName,
                                                       QList<QJsonObject> candidates)
{
    // Keeps the dialog's rule of at least one candidate; the caller gets the same empty result as
    // after a cancel.
    if (!context || candidates.isEmpty())
        co_return std::nullopt;
    auto *dialog = new OwnershipTransferDialog(companyName, std::move(candidates));
    ModalLayer *layer = ModalLayer::open(context, dialog, ModalLayer::Placement::Center);
    // Dismissing the layer is treated like the cancel button, so the wait below ends with a
    // rejected result.
    QObject::connect(layer, &ModalLayer::dismissRequested, dialog, &QDialog::reject);
    // The choice is read before the dialog goes away with its layer.
    std::optional<QJsonObject> choice;
    // choice lives in the coroutine's frame, so the lambda can fill it while the function is
    // suspended at the co_await.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &choice] { choice = dialog->chosen(); });
    const std::optional<int> code = co_await showDialog(dialog);
    // An empty code also differs from Accepted, so a dialog that ends without a result counts as
    // cancelled.
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return choice;
}

} // namespace torvana
