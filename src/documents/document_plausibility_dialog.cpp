/*
 * Puts the findings into a confirm dialog as its details and turns what happens there into one
 * decision. The list's callback and the code after the await share a heap-held slot: a pressed
 * finding is stored in it first and the dialog is then closed as cancelled, so the slot has to be
 * read before the dialog's own answer.
 */
#include "documents/document_plausibility_dialog.h"

#include "documents/document_issue_list.h"
#include "kit/confirm_dialog.h"

#include <QPointer>

#include <memory>

namespace torvana {

QCoro::Task<DocumentPlausibilityDecision> reviewDocumentPlausibilityIssues(QWidget *context, bool forSending,
                                                                           QList<DocumentReviewIssue> issues)
{
    auto pressed = std::make_shared<std::optional<DocumentReviewIssue>>();
    // The list learns its own address only after it is built; the action closes the
    // dialog it sits in as cancelled.
    auto self = std::make_shared<QPointer<QWidget>>();
    auto *list = new DocumentIssueList(issues, [pressed, self](const DocumentReviewIssue &issue) {
        *pressed = issue;
        // Climbs from the list to the nearest dialog around it. If the list is gone or sits in
        // none, the finding is still stored but nothing is closed.
        for (QWidget *widget = *self ? (*self)->parentWidget() : nullptr; widget;
             widget = widget->parentWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget)) {
                dialog->done(ConfirmDialog::Cancelled);
                return;
            }
        }
    });
    list->setObjectName(QStringLiteral("document-plausibility-issues"));
    *self = list;
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    options.cancelLabel = QStringLiteral("Korrigieren");
    options.emphasizeCancel = true;
    options.details = list;
    const QString title =
        forSending ? QStringLiteral("Vor dem Versand prüfen") : QStringLiteral("Vor dem Speichern prüfen");
    const QString confirmLabel = QStringLiteral("Trotzdem fortfahren");
    const std::optional<bool> answer =
        co_await confirmDialog(context, confirmLabel, QString(), title, std::move(options));
    DocumentPlausibilityDecision decision;
    // A pressed finding also ends the dialog as cancelled, so testing the answer first would
    // report it as a correction.
    if (*pressed) {
        decision.choice = DocumentPlausibilityChoice::issueAction;
        decision.issue = **pressed;
    } else if (answer == true) {
        decision.choice = DocumentPlausibilityChoice::proceed;
    } else {
        // False and an empty answer both land here, as an empty optional never equals true.
        decision = documentPlausibilityCorrection(issues);
    }
    co_return decision;
}

} // namespace torvana
