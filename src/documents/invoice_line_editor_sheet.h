#pragma once

#include "documents/invoice_line_draft.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class QPushButton;
class QToolButton;

namespace torvana {

class AppController;
class AppSheetScaffold;
class InvoiceLineEditor;

// What a detail page hands the line sheet. The sheet edits `line` in place, so the page
// keeps every edit whatever happens to its save.
struct InvoiceLineEditorSheetInputs
{
    AppController *controller = nullptr;
    std::shared_ptr<InvoiceLineDraft> line;
    // The line's place in the document, from 0.
    int index = 0;
    QString currency = QStringLiteral("EUR");
    QString title;
    // "INVOICE_LINE" or "OFFER_LINE": what the text service is told it improves.
    QString aiContextKind = QStringLiteral("INVOICE_LINE");
    // A short description of the document for the text service.
    QString aiDocumentContext;
    // One sentence under the title on what saving does.
    QString footnote;
};

// The bottom sheet in which a detail page edits one line of a saved document with the
// line card, a template pick and the details' text improvement. It sends nothing but the
// improvement request: saving the document stays with the page.
class InvoiceLineEditorSheet : public QWidget
{
    Q_OBJECT

public:
    explicit InvoiceLineEditorSheet(InvoiceLineEditorSheetInputs inputs, QWidget *parent = nullptr);

    // "Speichern": closes with true when every field of the line passes.
    void save();
    // Takes the focus away (so number fields tidy their text) and closes with the result.
    void closeWith(bool result);

    bool isImproving() const { return m_improving; }
    QStringList customUnitNames() const { return m_customUnitNames; }
    InvoiceLineEditor *editor() const { return m_editor; }
    AppSheetScaffold *scaffold() const { return m_scaffold; }
    QToolButton *closeButton() const;
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    QCoro::Task<void> loadUnits();
    QCoro::Task<void> improveDetails();
    QCoro::Task<void> pickTemplate();
    void refreshOptions();
    bool smallBusiness() const;

    InvoiceLineEditorSheetInputs m_in;
    bool m_improving = false;
    bool m_closed = false;
    QStringList m_customUnitNames;
    InvoiceLineEditor *m_editor;
    AppSheetScaffold *m_scaffold;
    QPushButton *m_cancel;
    QPushButton *m_save;
};

// Opens the sheet over the context's window; it cannot be dismissed beside it or by a
// drag. Answers true only after "Speichern" with a valid line.
QCoro::Task<bool> showInvoiceLineEditorSheet(QWidget *context, InvoiceLineEditorSheetInputs inputs);

} // namespace torvana
