/*
 * Couples a one-line text field with a sideways scrolling row of chips. A tap runs chooseTitle,
 * which writes the field; the field's change signal then runs markChosen, which derives every
 * chip's state from the text. The text is thus the one source of truth. Typing reaches the
 * caller's callback through the field's own option, while a tap calls it from chooseTitle.
 */
#include "auth/account_title_chips_field.h"

#include "kit/accessible_button.h"
#include "kit/app_text_field.h"
#include "kit/sheet_choice_chip.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace torvana {

namespace {

// A row of chips that scrolls sideways; without a scroll bar to drag, a plain mouse
// wheel moves it too.
class ChipScrollRow : public QScrollArea
{
public:
    explicit ChipScrollRow(QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Hidden bars still keep their range and value, which the wheel handling relies on.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    }

    QSize sizeHint() const override
    {
        // The height is the one the owner fixes from the tallest chip, so the hint follows it
        // instead of measuring again.
        return widget() ? QSize(widget()->sizeHint().width(), height()) : QSize(0, height());
    }
    QSize minimumSizeHint() const override { return {0, height()}; }

protected:
    // The axis with the larger movement wins, and a tie goes to the vertical one. A common wheel
    // notch reports 120, so turning by -120 moves the row 60 pixels on.
    void wheelEvent(QWheelEvent *event) override
    {
        const QPoint delta = event->angleDelta();
        const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        QScrollBar *bar = horizontalScrollBar();
        const int before = bar->value();
        bar->setValue(before - steps / 2);
        // setValue clamps to the range, so an unchanged value usually means the row is at its end.
        // Ignoring the event then lets the page around it scroll.
        if (bar->value() != before)
            event->accept();
        else
            event->ignore();
    }
};

} // namespace

// The options are moved into the member first; everything below must read m_options, not the
// emptied parameter.
AccountTitleChipsField::AccountTitleChipsField(AccountTitleChipsFieldOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("account-title-chips-field"));

    AppTextFieldOptions fieldOptions;
    fieldOptions.label = m_options.label;
    fieldOptions.maxLines = 1;
    fieldOptions.maxLength = m_options.maxLength;
    fieldOptions.enabled = m_options.enabled;
    fieldOptions.key = m_options.key;
    fieldOptions.onChanged = [this](const QString &text) {
        if (m_options.onChanged) {
            // Calling a copy keeps the function object alive even if the callback destroys this
            // widget.
            const auto callback = m_options.onChanged;
            callback(text);
        }
    };
    m_field = new AppTextField(fieldOptions, this);
    m_field->setText(m_options.text);

    m_row = new ChipScrollRow(this);
    m_row->setObjectName(QStringLiteral("account-title-chips"));
    // The chips are met as one group under the suggestions' name.
    installKitAccessibility();
    m_row->setProperty("kitButton", false);
    m_row->setAccessibleName(m_options.suggestionsLabel);
    auto *strip = new QWidget;
    auto *chipLayout = new QHBoxLayout(strip);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->setSpacing(8);
    int chipHeight = 0;
    for (const AcademicTitleSuggestion &title : m_options.suggestions) {
        // The tap handler captures its own copy of the short form, so it does not depend on the
        // loop's reference.
        const QString shortForm = title.shortForm;
        auto *chip = new SheetChoiceChip(
            shortForm, false, [this, shortForm] { chooseTitle(shortForm); },
            shortForm + QStringLiteral(" (") + title.longForm + QStringLiteral(")"), true, strip);
        chipLayout->addWidget(chip);
        m_chips.append(chip);
        chipHeight = std::max(chipHeight, chip->sizeHint().height());
    }
    // The stretch takes up spare width, so a few chips stay at the left at their own size.
    chipLayout->addStretch(1);
    // The scroll area takes ownership of the strip and turns on its background fill, which is why
    // the fill is switched off only after this call.
    m_row->setWidget(strip);
    m_row->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    m_row->setFixedHeight(chipHeight);
    // Without suggestions the height is 0 and the hidden row takes no room in the column.
    m_row->setVisible(!m_chips.isEmpty());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_field);
    column->addWidget(m_row);

    // Programmatic changes count too: the chosen chip always matches the field.
    connect(m_field, &AppTextField::textChanged, this, [this] { markChosen(); });
    // The starting text was set before the signal was connected, so the first marking is done by
    // hand.
    markChosen();
}

QString AccountTitleChipsField::text() const
{
    return m_field->text();
}

void AccountTitleChipsField::setText(const QString &text)
{
    m_field->setText(text);
}

// Only the field is switched; the chips are not, and chooseTitle turns their taps away by asking
// the field.
void AccountTitleChipsField::setFieldEnabled(bool enabled)
{
    m_options.enabled = enabled;
    m_field->setEnabled(enabled);
}

// Can be false while m_options.enabled is true, when a parent widget is disabled.
bool AccountTitleChipsField::isFieldEnabled() const
{
    return m_field->isEnabled();
}

QLineEdit *AccountTitleChipsField::lineEdit() const
{
    return m_field->lineEdit();
}

// The match is exact, case included. If two chips share a short form, the first is returned.
SheetChoiceChip *AccountTitleChipsField::chip(const QString &shortForm) const
{
    for (SheetChoiceChip *chip : m_chips) {
        if (chip->label() == shortForm)
            return chip;
    }
    return nullptr;
}

void AccountTitleChipsField::chooseTitle(const QString &shortForm)
{
    // Also covers a field disabled through a disabled page around it.
    if (!m_field->isEnabled())
        return;
    // A title is never combined with another: a tap replaces what stands there, and a
    // tap on the title already there takes it away.
    const QString next = m_field->text().trimmed() == shortForm ? QString() : shortForm;
    // Changing the text also updates the chips through the change signal, so no marking is needed
    // here.
    m_field->setText(next);
    if (QLineEdit *edit = m_field->lineEdit())
        edit->setCursorPosition(int(next.size()));
    // Writing the field by program does not report to the caller, so a tap reports itself, once
    // the field already holds the new text.
    if (m_options.onChanged) {
        const auto callback = m_options.onChanged;
        callback(next);
    }
}

// Blanks around the text are ignored, but the rest must equal a label exactly: a title followed by
// another word leaves its chip unchosen.
void AccountTitleChipsField::markChosen()
{
    const QString current = m_field->text().trimmed();
    for (SheetChoiceChip *chip : m_chips)
        chip->setChosen(chip->label() == current);
}

} // namespace torvana
