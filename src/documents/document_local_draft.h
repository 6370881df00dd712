#pragma once

#include "core/app_draft_store.h"
#include "documents/document_draft_record.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QObject;
class QTimer;

namespace torvana {

class AppController;
class DocumentRecipientForm;

// The local draft of a new document in the app's draft store: the delayed write while the person
// types, the write that is still waiting when the application quits, and the session the page was
// opened in (a draft is read and written only while that session lasts).
class DocumentLocalDraft
{
public:
    DocumentLocalDraft();

    // `save` is the page's own save, run when the delay is over or the application quits.
    void setUp(QObject *page, AppController &controller, AppDraftKind kind, std::function<void()> save);

    void schedule();
    void stop();
    // Runs a save that is still waiting; the store writes at once, so it ends before the page goes.
    void flush();
    bool sessionLasts() const;
    // The draft's own name: fresh for a new draft, the stored one's for a draft taken up again.
    QString draftId() const { return m_draftId; }
    // The form now shows the stored draft that carries `draftId` (none for an older draft).
    void continueDraft(const QString &draftId);
    // The form was emptied or stored: what is typed from here on is another draft.
    void beginNewDraft();

    // Stores the form, or clears the stored draft when the form holds nothing (no form). A failing
    // store keeps the draft it had.
    QCoro::Task<void> write(std::optional<QJsonObject> form, std::optional<qint64> linkedCustomerId);
    QCoro::Task<void> clear();
    // The stored draft as it applies to the selected company, or with `anyCompany` to whichever
    // company wrote it; an unreadable store is no draft.
    QCoro::Task<DocumentDraftRestore> read(bool anyCompany = false);

private:
    QPointer<QTimer> m_timer;
    QPointer<AppController> m_controller;
    AppDraftKind m_kind = AppDraftKind::invoice;
    int m_sessionGeneration = 0;
    QString m_sessionToken;
    std::function<void()> m_save;
    QString m_draftId;
};

// Applies a stored draft through `apply`; answers whether the draft is broken (unreadable, empty or
// failing to apply) and is to be removed.
bool applyStoredDocumentDraft(const DocumentDraftRestore &restore, const std::function<void()> &apply);

// A customer answer counts only as a map that is not empty.
std::optional<QJsonObject> documentCustomerAnswer(const QJsonValue &answer);

// The customer a copy of `source` is linked to: the source's customer when it and the source belong
// to the selected company, else none (a failed fetch is none too).
QCoro::Task<std::optional<QJsonObject>> fetchDocumentCopyCustomer(AppController &controller,
                                                                  QJsonObject source);

// The recipient keys of a draft form as the form shows them, with the given salutation.
void insertDocumentDraftRecipient(QJsonObject &form, const DocumentRecipientForm &recipient,
                                  const std::optional<QString> &gender);
// Fills the recipient form from a draft form (names split from the customer name where the draft
// has none) and answers the salutation it holds.
std::optional<QString> applyDocumentDraftRecipient(DocumentRecipientForm &recipient, const QJsonObject &form);

} // namespace torvana
