/*
 * Turns the kind of a document e-mail into German wording, a service path and a kept request name,
 * and checks recipients and delivery answers. The functions hold no state; the dialog and the
 * delivery code call them separately. Invoice is the fallback kind in each mapping, and a credit
 * note differs from it only in its label.
 */
#include "documents/document_email.h"

#include <QRegularExpression>

namespace torvana {

QString documentEmailKindLabel(DocumentEmailKind kind)
{
    switch (kind) {
    case DocumentEmailKind::creditNote:
        return QStringLiteral("Gutschrift");
    case DocumentEmailKind::offer:
        return QStringLiteral("Angebot");
    case DocumentEmailKind::invoice:
        break;
    }
    return QStringLiteral("Rechnung");
}

QString documentEmailLabelWithArticle(DocumentEmailKind kind)
{
    if (kind == DocumentEmailKind::offer)
        return QStringLiteral("Das Angebot");
    // Both remaining labels, Rechnung and Gutschrift, are feminine, so one article fits them; a
    // new kind with another gender needs its own branch, as the offer has.
    return QStringLiteral("Die ") + documentEmailKindLabel(kind);
}

QString documentEmailLabelWithDemonstrative(DocumentEmailKind kind)
{
    if (kind == DocumentEmailKind::offer)
        return QStringLiteral("Dieses Angebot");
    return QStringLiteral("Diese ") + documentEmailKindLabel(kind);
}

QString documentEmailPathSegment(DocumentEmailKind kind)
{
    return kind == DocumentEmailKind::offer ? QStringLiteral("offers") : QStringLiteral("invoices");
}

KeptName documentEmailKeptName(DocumentEmailKind kind, qint64 documentId)
{
    const KeptEntity entity = kind == DocumentEmailKind::offer ? KeptEntity::offer : KeptEntity::invoice;
    return keptActionName(entity, documentId, KeptAction::email);
}

QJsonObject DocumentEmailRequest::toBody() const
{
    QJsonObject body{{QStringLiteral("recipientEmail"), recipientEmail}};
    // An absent message leaves the key out of the body instead of sending an empty string.
    if (message)
        body.insert(QStringLiteral("message"), *message);
    return body;
}

DocumentEmailReplayedFailure::DocumentEmailReplayedFailure()
    : StateError(QStringLiteral("Der Versand ist fehlgeschlagen. Bitte versuche es erneut."))
{
}

void ensureDocumentEmailAccepted(const QJsonObject &answer)
{
    // A missing or non-text status reads as an empty string and passes; " failed " is trimmed and
    // upper-cased, so it throws.
    if (answer.value(QStringLiteral("deliveryStatus")).toString().trimmed().toUpper() ==
        QStringLiteral("FAILED"))
        throw DocumentEmailReplayedFailure();
}

std::optional<QString> documentEmailRecipientError(const QString &text)
{
    static const QRegularExpression address(QStringLiteral("^\\S+@\\S+\\.\\S+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Bitte gib eine E-Mail-Adresse für den Versand ein.");
    if (!address.match(trimmed).hasMatch())
        return QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein.");
    return std::nullopt;
}

QString documentEmailFallbackSubject(DocumentEmailKind kind, const QString &companyName,
                                     const QString &documentNumber)
{
    const QString company = companyName.trimmed();
    const QString subject = documentEmailKindLabel(kind) + QLatin1Char(' ') + documentNumber;
    // Number 1001 and company " Muster " give "Rechnung 1001 von Muster"; a blank company leaves
    // "Rechnung 1001".
    return company.isEmpty() ? subject : subject + QStringLiteral(" von ") + company;
}

QStringList documentEmailSendingSteps(DocumentEmailKind kind, bool finalizeFirst)
{
    QStringList steps;
    if (finalizeFirst)
        steps.append(documentEmailKindLabel(kind) + QStringLiteral(" finalisieren"));
    steps << QStringLiteral("PDF anhängen") << QStringLiteral("An den Mailserver übergeben")
          << QStringLiteral("Annahme durch den Mailserver");
    return steps;
}

bool isDocumentEmailReplayedFailure(const std::exception_ptr &failure)
{
    // Rethrowing is how the type behind an exception_ptr is tested, so the pointer must not be
    // null.
    try {
        std::rethrow_exception(failure);
    } catch (const DocumentEmailReplayedFailure &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace torvana
