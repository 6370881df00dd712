#pragma once

#include "documents/invoice_line_draft.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppTextField;
class ButtonBusyState;
class DecimalTextField;
class DocumentChoicePill;
class InvoiceUnitField;
class ListSquareIconButton;
class TextLabel;

// What the owner of a line card decides: the look of the amounts and which actions exist.
// An action that is not given has no button.
struct InvoiceLineEditorOptions
{
    QString currency = QStringLiteral("EUR");
    // Called after each change the card makes itself and after edits of description,
    // quantity, price, tax rate and unit.
    std::function<void()> onChanged;
    bool smallBusiness = false;
    QStringList customUnitNames;
    std::function<void()> onPickTemplate;
    std::function<void()> onImproveDetails;
    bool improvingDetails = false;
    std::function<void()> onMoveUp;
    std::function<void()> onMoveDown;
    std::function<void()> onDuplicate;
    std::function<void()> onDelete;
};

// The collapsible card that edits one invoice or offer line. It keeps no state of its own
// beyond its widgets: it shows the draft, writes every edit into it and tells its owner.
// The owner keeps the draft alive as long as the card (it shares it) and hands the card
// new options whenever the line's place or the actions change.
class InvoiceLineEditor : public QWidget
{
    Q_OBJECT

public:
    InvoiceLineEditor(std::shared_ptr<InvoiceLineDraft> draft, int index, InvoiceLineEditorOptions options,
                      QWidget *parent = nullptr);

    const std::shared_ptr<InvoiceLineDraft> &draft() const { return m_draft; }
    int index() const { return m_index; }

    // The line's place and the owner's actions; redraws header, amounts and buttons.
    void setOptions(int index, InvoiceLineEditorOptions options);
    // Shows the draft's texts again after the owner changed the draft (a template, a rewrite).
    void reload();
    // Redraws title, subtitle and amounts from the draft.
    void refreshAmounts();

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // Validates the card's fields, opening it when one fails; answers whether all passed.
    bool validate();

    QWidget *header() const { return m_header; }
    TextLabel *badgeLabel() const { return m_badge; }
    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }
    QWidget *body() const { return m_body; }
    TextLabel *amountPill(int which) const { return m_pills[which]; }
    // Present only while its action is given.
    ListSquareIconButton *moveUpButton() const { return m_moveUp; }
    ListSquareIconButton *moveDownButton() const { return m_moveDown; }
    ListSquareIconButton *duplicateButton() const { return m_duplicate; }
    ListSquareIconButton *deleteButton() const { return m_delete; }
    QWidget *templateRow() const { return m_templateRow; }
    QPushButton *improveButton() const { return m_improve; }

    QLineEdit *serviceCodeEdit() const;
    QLineEdit *descriptionEdit() const;
    QPlainTextEdit *serviceDetailsEdit() const;
    QLineEdit *serviceDateEdit() const;
    QLineEdit *quantityEdit() const;
    QLineEdit *unitPriceEdit() const;
    // Absent for a small business, whose rate is fixed.
    QLineEdit *taxRateEdit() const;
    QWidget *smallBusinessTaxField() const { return m_smallBusinessTax; }
    InvoiceUnitField *unitField() const { return m_unit; }
    QWidget *hourPresets() const { return m_presets; }
    QList<DocumentChoicePill *> hourPresetChips() const { return m_presetChips; }

signals:
    // Every edit of any field of the card, also those that do not call onChanged.
    void edited();

private:
    void buildActions();
    void buildTaxAndUnit();
    void refreshPresets();
    void changed();

    std::shared_ptr<InvoiceLineDraft> m_draft;
    int m_index;
    InvoiceLineEditorOptions m_options;
    bool m_expanded = true;
    bool m_loading = false;

    QWidget *m_header;
    TextLabel *m_badge;
    TextLabel *m_title;
    TextLabel *m_subtitle;
    QWidget *m_chevron;
    QWidget *m_body;
    QVBoxLayout *m_bodyColumn;
    TextLabel *m_pills[3] = {};
    QWidget *m_actionRow;
    ListSquareIconButton *m_moveUp = nullptr;
    ListSquareIconButton *m_moveDown = nullptr;
    ListSquareIconButton *m_duplicate = nullptr;
    ListSquareIconButton *m_delete = nullptr;
    QWidget *m_templateRow = nullptr;
    AppTextField *m_serviceCode;
    AppTextField *m_description;
    QPushButton *m_improve = nullptr;
    ButtonBusyState *m_improveBusy = nullptr;
    AppTextField *m_details;
    AppTextField *m_serviceDate;
    DecimalTextField *m_quantity;
    DecimalTextField *m_unitPrice;
    QWidget *m_presets;
    QList<DocumentChoicePill *> m_presetChips;
    QWidget *m_taxPair = nullptr;
    QWidget *m_smallBusinessTax = nullptr;
    DecimalTextField *m_taxRate = nullptr;
    InvoiceUnitField *m_unit = nullptr;
    bool m_builtSmallBusiness = false;
};

} // namespace torvana
