#pragma once

#include "documents/document_editor_review.h"
#include "documents/invoice_line_draft.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace torvana {

class AppTextField;
class AustrianDateField;
class ButtonBusyState;
class DecimalTextField;
class DocumentHourPresetPills;
class InvoiceUnitField;

// What the person chose on the line page; the caller applies the line's values for all
// but deleteLine, which removes the line.
enum class DocumentLineEditAction { apply, deleteLine, moveUp, duplicate };

// The chosen action with the edited line, a copy the caller may keep.
struct DocumentLineEditResult
{
    DocumentLineEditAction action = DocumentLineEditAction::apply;
    InvoiceLineDraft line;
};

struct DocumentLineEditorInputs
{
    // The caller's line; the page edits a copy of it.
    InvoiceLineDraft line;
    // The line's number in the title.
    int position = 1;
    QString subtitle;
    QString currency = QStringLiteral("EUR");
    bool isNew = false;
    // The company charges no VAT: the rate is fixed at 0.
    bool smallBusiness = false;
    QStringList customUnitNames;
    // Lets the person pick a service template over the page; nothing when none was picked.
    std::function<QCoro::Task<std::optional<QJsonObject>>(QWidget *context)> onPickTemplate;
    // Rewrites the details of the given line; nothing when it told the person why not.
    std::function<QCoro::Task<std::optional<QString>>(InvoiceLineDraft line)> onImproveDetails;
    bool canMoveUp = false;
    bool canDuplicate = false;
    bool canDelete = false;
    std::optional<DocumentLineField> initialFocus;
    // Tokens the description may take, each with its name: (token, name).
    QList<QPair<QString, QString>> descriptionPlaceholders;
};

// The full-screen page on which the phone editors edit one line: a private copy of it
// with its amounts live, templates, placeholders and the details' rewrite. It closes with
// one of four actions and the edited copy, or with nothing after a cancel (which asks
// first when something changed).
class DocumentLineEditorPage : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentLineEditorPage(DocumentLineEditorInputs inputs, QWidget *parent = nullptr);

    const InvoiceLineDraft &draft() const { return m_draft; }
    bool isDirty() const;
    bool isImproving() const { return m_improving; }
    bool showsErrors() const { return m_showErrors; }

    // Finishes with the action after validating (deleteLine skips the check).
    void finish(DocumentLineEditAction action);
    // The close control and the system's back: asks first when something changed.
    void requestClose();
    // "Löschen": asks, then finishes with deleteLine.
    void requestDelete();

    QAbstractButton *closeButton() const { return m_closeButton; }
    QWidget *templateTile() const { return m_templateTile; }
    AppTextField *descriptionField() const { return m_description; }
    AppTextField *detailsField() const { return m_details; }
    AppTextField *serviceCodeField() const { return m_serviceCode; }
    QPushButton *improveButton() const { return m_improve; }
    DecimalTextField *quantityField() const { return m_quantity; }
    InvoiceUnitField *unitField() const { return m_unit; }
    DocumentHourPresetPills *hourPresets() const { return m_presets; }
    DecimalTextField *unitPriceField() const { return m_unitPrice; }
    // Absent for a small business.
    DecimalTextField *taxRateField() const { return m_taxRate; }
    AustrianDateField *serviceDateField() const { return m_serviceDate; }
    QWidget *amountsHolder() const { return m_amountsHolder; }
    QWidget *bottomBar() const { return m_bottomBar; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *moveUpButton() const { return m_moveUp; }
    QPushButton *duplicateButton() const { return m_duplicate; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildServiceCard();
    QWidget *buildPriceCard();
    QWidget *buildLineActions();
    QWidget *buildBottomBar();
    void arrangeBottomBar();
    void arrangeLineActions();
    void refresh();
    void refreshAmounts();
    void reloadFields();
    void insertPlaceholder(const QString &token);
    void focusInitialField();
    QStringList currentValues() const;
    QCoro::Task<void> runClose();
    QCoro::Task<bool> confirmLeave();
    QCoro::Task<void> runDelete();
    QCoro::Task<void> pickTemplate();
    QCoro::Task<void> improveDetails();
    void closeWith(const QVariant &result);

    DocumentLineEditorInputs m_in;
    InvoiceLineDraft m_draft;
    QStringList m_initialValues;
    bool m_showErrors = false;
    bool m_improving = false;
    bool m_closing = false;
    bool m_asking = false;

    QAbstractButton *m_closeButton = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_templateTile = nullptr;
    AppTextField *m_description = nullptr;
    AppTextField *m_details = nullptr;
    AppTextField *m_serviceCode = nullptr;
    QPushButton *m_improve = nullptr;
    ButtonBusyState *m_improveBusy = nullptr;
    DecimalTextField *m_quantity = nullptr;
    InvoiceUnitField *m_unit = nullptr;
    QWidget *m_presetBox = nullptr;
    DocumentHourPresetPills *m_presets = nullptr;
    DecimalTextField *m_unitPrice = nullptr;
    DecimalTextField *m_taxRate = nullptr;
    AustrianDateField *m_serviceDate = nullptr;
    QWidget *m_amountsHolder = nullptr;
    QWidget *m_lineActions = nullptr;
    QWidget *m_bottomBar = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_moveUp = nullptr;
    QPushButton *m_duplicate = nullptr;
};

// Pushes the page over the context's navigator and completes with what it closed with;
// nothing after a cancel.
QCoro::Task<std::optional<DocumentLineEditResult>> showDocumentLineEditor(QWidget *context,
                                                                          DocumentLineEditorInputs inputs);

} // namespace torvana

Q_DECLARE_METATYPE(torvana::DocumentLineEditResult)
