/*
 * Lets a person pick a line's unit by typing into a text field with a pop-up list. refresh()
 * filters the options by the typed text and keeps the result in m_current; choose() takes an index
 * into that same list and reports the selection through onSelected. The field's idea of the
 * current unit stays in m_options until the caller answers with setValues. Until something is
 * picked, typed text is provisional, and the event filter puts the selected label back when the
 * focus moves on.
 */
#include "documents/invoice_unit_field.h"

#include "documents/invoice_line_units.h"
#include "documents/invoice_line_validation.h"
#include "kit/icons.h"
#include "kit/suggestion_options_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QAction>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace torvana {

namespace {

const QString kCustom = QStringLiteral("CUSTOM");
constexpr int kPopupMinimumWidth = 180;

QWidget *unitOptionView(const InvoiceUnitOption &option, QWidget *parent)
{
    auto *label = new TextLabel(option.label, parent);
    // The entry that adopts typed text stands out from the units already known.
    const bool adopts = option.typedText.has_value();
    label->setTextFont(14.5, adopts ? 700 : 600);
    label->setTextColor(adopts ? colors::primary : colors::ink);
    label->setWrapping(true);
    label->setMaxLines(2);
    // No minimum width and the Ignored policy let the row shrink to the pop-up, so a long unit
    // name wraps onto a second line instead of widening the list.
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setObjectName(QStringLiteral("suggestion-option-text"));
    return label;
}

} // namespace

InvoiceUnitField::InvoiceUnitField(InvoiceUnitFieldOptions options, QWidget *parent)
    : SuggestionField(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("invoice-unit-field"));
    AppTextFieldOptions fieldOptions;
    fieldOptions.label = m_options.label;
    fieldOptions.enabled = m_options.enabled;
    fieldOptions.key = QStringLiteral("invoice-unit-field-input");
    // Only a custom line has something to check: its own name, not the typed text.
    fieldOptions.validator = [this](const QString &) -> std::optional<QString> {
        // Reads m_options through this at each call, so the check follows values handed in later
        // by setValues.
        if (m_options.unitType != kCustom)
            return std::nullopt;
        return validateLineCustomUnitName(m_options.customUnitName);
    };
    attach(new AppTextField(std::move(fieldOptions), this), kPopupMinimumWidth, nullptr);
    QLineEdit *line = lineEdit();
    // Added to the hints already set. They ask an on-screen keyboard not to complete or
    // capitalise, which could turn a typed "kg" into "Kg".
    line->setInputMethodHints(line->inputMethodHints() | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    QAction *arrow =
        line->addAction(kitIcon(IconKind::chevronDown, colors::muted), QLineEdit::TrailingPosition);
    arrow->setObjectName(QStringLiteral("invoice-unit-field-arrow"));
    connect(arrow, &QAction::triggered, this, [this] {
        // With the focus already here, setFocus would raise no new focus event, so the list is
        // refreshed directly.
        if (lineEdit()->hasFocus())
            refresh();
        else
            lineEdit()->setFocus(Qt::MouseFocusReason);
    });
    setEnabled(m_options.enabled);
    setText(selectedLabel());
}

QList<InvoiceUnitOption> InvoiceUnitField::options() const
{
    return invoiceUnitOptions(m_options.customUnitNames, m_options.customUnitName, m_options.unitType);
}

QString InvoiceUnitField::selectedValue() const
{
    return invoiceUnitSelectValue(m_options.unitType, m_options.customUnitName);
}

QString InvoiceUnitField::selectedLabel() const
{
    // The label is looked up among the options so that it equals the text in the list: HOUR gives
    // "Stunde". The fallback serves values that have no entry, such as an empty unit type.
    const QString value = selectedValue();
    for (const InvoiceUnitOption &option : options())
        if (option.value == value)
            return option.label;
    return invoiceLineUnitLabel(m_options.unitType, m_options.customUnitName);
}

void InvoiceUnitField::setValues(const QString &unitType, const QString &customUnitName,
                                 const QStringList &customUnitNames)
{
    m_options.unitType = unitType;
    m_options.customUnitName = customUnitName;
    m_options.customUnitNames = customUnitNames;
    // A focused field belongs to the person typing. If the text is still out of date when they
    // leave, eventFilter corrects it.
    if (lineEdit()->hasFocus() || text() == selectedLabel())
        return;
    // Focus, text and visibility are tested again inside the timer because they may have changed
    // by then. The label is also read only at that point, so several setValues calls in a row end
    // on the last values.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (self && self->isVisible() && !self->lineEdit()->hasFocus() &&
            self->text() != self->selectedLabel())
            self->showSelectedLabel();
    });
}

QList<InvoiceUnitOption> InvoiceUnitField::shownOptions() const
{
    // m_current keeps its entries after the pop-up closes, so the open state has to decide.
    return popup()->isOpen() ? m_current : QList<InvoiceUnitOption>();
}

void InvoiceUnitField::showSelectedLabel()
{
    const QString label = selectedLabel();
    setText(label);
    lineEdit()->setCursorPosition(int(label.size()));
}

void InvoiceUnitField::refresh()
{
    if (!mayOffer()) {
        popup()->close();
        return;
    }
    // A freshly focused field still shows the selected label and offers everything.
    const QString typed = text() == selectedLabel() ? QString() : text();
    // Must be the very list the pop-up shows, since choose() receives a row index into it.
    m_current = invoiceUnitAutocompleteOptions(options(), typed, selectedValue());
    // The row builder holds its own copy, so its rows still match their indexes if m_current is
    // replaced.
    const QList<InvoiceUnitOption> shown = m_current;
    popup()->show(int(shown.size()),
                  [shown](int index, QWidget *parent) { return unitOptionView(shown.at(index), parent); });
}

void InvoiceUnitField::choose(int index)
{
    if (!isEnabled() || index < 0 || index >= m_current.size())
        return;
    // A copy, so a refresh() that replaces m_current while the choice is being applied cannot
    // invalidate it.
    const InvoiceUnitOption option = m_current.at(index);
    InvoiceUnitSelection selection;
    QString shown;
    // An entry that adopts typed text becomes a custom unit. The field shows its bare name, not
    // the entry's label with quotation marks and "verwenden".
    if (option.typedText) {
        selection = {kCustom, option.customUnitName};
        shown = option.customUnitName;
    } else {
        selection = invoiceUnitFromSelectValue(option.value, m_options.customUnitName);
        shown = option.label;
    }
    applyChoice(shown);
    if (m_options.onSelected) {
        // The copy keeps the function object alive while it runs, even if the caller's reaction
        // destroys this field; nothing after the call touches a member.
        const auto callback = m_options.onSelected;
        callback(selection);
    }
}

bool InvoiceUnitField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::FocusIn) {
            // The whole text, so typing replaces it; once more after Qt placed the cursor
            // for a click, unless the person already typed.
            lineEdit()->selectAll();
            QTimer::singleShot(0, this, [self = QPointer(this), shown = text()] {
                if (self && self->lineEdit()->hasFocus() && self->text() == shown)
                    self->lineEdit()->selectAll();
            });
        } else if (event->type() == QEvent::FocusOut) {
            // Switching windows or opening a pop-up also raises FocusOut, but the person is likely
            // to return, so typed text survives those two reasons.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Text typed and not picked is dropped when the person moves on.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                text() != selectedLabel())
                showSelectedLabel();
        }
    }
    // Passed on in every case, so this override adds to the base class's handling rather than
    // replacing it.
    return SuggestionField::eventFilter(watched, event);
}

} // namespace torvana
