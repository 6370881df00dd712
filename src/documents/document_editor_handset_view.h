#pragma once

#include "documents/document_editor_card.h"
#include "documents/document_editor_workflow_command.h"
#include "documents/document_handset_parts.h"
#include "documents/document_line_editor_page.h"
#include "documents/invoice_line_amounts.h"
#include "kit/button_style.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace torvana {

class AppController;
class DocumentEditorFrame;
class DocumentEditorHandsetLayout;
class DocumentLineList;
class InvoiceLineDraft;
class RichNotesController;

// What the phone frame of a document editor keeps between two rebuilds, so that a field keeps
// its focus while the person types: the cards stay, only their marks and the parts that show data
// are replaced. An editor derives its own view for the parts only it has.
class DocumentEditorHandsetView : public QObject
{
public:
    using QObject::QObject;

    QPointer<DocumentEditorHandsetLayout> frame;
    bool active = false;
    // The desktop widgets shown in the handset cards.
    DocumentHandsetLender lender;

    QPointer<DocumentEditorCard> basis;
    QPointer<DocumentEditorCard> recipient;
    QPointer<DocumentEditorCard> positions;
    QPointer<DocumentEditorCard> notes;
    QPointer<QWidget> steps;
    bool noCompany = false;

    QPointer<QWidget> datePills;
    QPointer<QWidget> recipientHead;
    QPointer<QWidget> recipientToggle;
    QPointer<QWidget> recipientFields;
    QPointer<QWidget> lineRows;
    QPointer<QWidget> amounts;
    QPointer<QPushButton> addLine;
    QPointer<QPushButton> addTemplateLine;

    // What each replaceable part shows now; it is rebuilt only when this changes.
    QString headShown;
    QString toggleShown;
    QString rowsShown;
    QString amountsShown;
    QString stepsShown;

    // Shows the phone frame in place of the desktop one while the page is narrow enough (and
    // stands in a window), else the desktop frame; answers whether the phone frame shows. The
    // date's own quick picks give way to the phone's.
    bool follow(QWidget *page, QWidget *desktop, QWidget *dateQuickSelect);
    void leave(QWidget *desktop, QWidget *dateQuickSelect);
    DocumentEditorFrame *frameOr(DocumentEditorFrame *desktop) const;

    // The recipient card: the no-company notice and the head above `extra`, then the toggle
    // over the form's fields. Keys start with `prefix` ("offer", "invoice").
    DocumentEditorCard *recipientCard(bool withoutCompany, const QList<QWidget *> &extra, QWidget *fields,
                                      const QString &prefix);

    struct RecipientHead
    {
        QString name;
        QStringList lines;
        bool linked = false;
        bool busy = false;
        // The buttons of an empty recipient are disabled while busy.
        bool buttonsFollowBusy = false;
        QString pickKey;
        QString createKey;
        QString summaryKey; // none when empty
        std::function<void()> onPick;
        std::function<void()> onCreate;
    };
    void refreshRecipientHead(const RecipientHead &head);
    void refreshRecipientToggle(bool named, bool open, const QString &fieldsLine, const QString &key,
                                std::function<void(bool)> onExpanded);

    DocumentEditorCard *positionsCard(const QList<QWidget *> &children, const QString &prefix,
                                      ButtonVariant addVariant, std::function<void()> onAdd,
                                      std::function<void()> onTemplate);

    struct Positions
    {
        const DocumentLineList *list = nullptr;
        bool shows = false;   // rows, else the empty text
        bool missing = false; // the form was checked and holds no line
        bool busy = false;
        bool checked = false;
        bool smallBusiness = false;
        QString currency;
        InvoiceTotals totals;
        QString prefix;
        QString emptyText;
        std::function<QWidget *(int index)> row;
    };
    void refreshPositions(const Positions &positions);

    // The card of the workflow steps that are not in the bottom bar; none without steps.
    QWidget *stepsCard(const QList<DocumentEditorWorkflowCommand> &commands, const QString &key);
};

DocumentEditorCardStatus documentHandsetCardStatus(bool complete, bool validationShown);

// Saving and the review stay in the bottom bar, the steps after them go into their own card.
void splitDocumentHandsetCommands(const QList<DocumentEditorWorkflowCommand> &commands,
                                  QList<DocumentEditorWorkflowCommand> &bar,
                                  QList<DocumentEditorWorkflowCommand> &further);

// One line as a row of the positions card, with what is wrong with it once the form was checked.
QWidget *documentHandsetLineRow(const InvoiceLineDraft &line, int index, const QString &currency,
                                bool smallBusiness, bool checked, std::function<void()> onTap,
                                const QString &key);

struct DocumentHandsetNotesTexts
{
    QString key;
    QString helperText;
    QString title;
    QString cardKey;
};
// A second view of the document's notes: what is typed here is what the desktop field shows.
DocumentEditorCard *documentHandsetNotesCard(RichNotesController *notes,
                                             const DocumentHandsetNotesTexts &texts,
                                             std::function<void()> onChanged);

// The line page's inputs for a line of the list (`line`) at `position`.
DocumentLineEditorInputs
documentHandsetLineInputs(const InvoiceLineDraft &line, int position, bool isNew, AppController &controller,
                          std::function<QCoro::Task<std::optional<QString>>(InvoiceLineDraft)> improve);

// What the line page's answer did to the list.
enum class DocumentHandsetLineOutcome { none, removed, edited, added };
struct DocumentHandsetLineSteps
{
    std::function<void(int index)> remove;
    std::function<void(int index)> moveUp;
    std::function<void(int index)> duplicate;
    std::function<void()> edited; // kept in place
};
// Applies the answer to the line the page showed (`existing`, which may have moved meanwhile, never
// to another line) or adds the new line, in place of the untouched first one when `replaceBlank`.
DocumentHandsetLineOutcome applyDocumentHandsetLineEdit(DocumentLineList &list,
                                                        const std::shared_ptr<InvoiceLineDraft> &existing,
                                                        bool replaceBlank,
                                                        const DocumentLineEditResult &result,
                                                        const DocumentHandsetLineSteps &steps);

} // namespace torvana
