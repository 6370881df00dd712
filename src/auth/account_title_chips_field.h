#pragma once

#include "kit/suggestion_fields.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QScrollArea;

namespace torvana {

class AppTextField;
class SheetChoiceChip;

struct AccountTitleChipsFieldOptions
{
    QString text;
    QString label;
    QList<AcademicTitleSuggestion> suggestions;
    // The name of the row of chips for assistive technology.
    QString suggestionsLabel;
    int maxLength = 40;
    bool enabled = true;
    // Called with the new text after typing and after a tap on a chip.
    std::function<void(const QString &)> onChanged;
    QString key;
};

// A title field with a row of chips under it, one per known title: a tap on a chip
// writes that title into the field in place of what stood there, and a tap on the
// chip of the title already there empties the field.
class AccountTitleChipsField : public QWidget
{
    Q_OBJECT

public:
    explicit AccountTitleChipsField(AccountTitleChipsFieldOptions options, QWidget *parent = nullptr);

    QString text() const;
    // Sets the text as a program does: the change callback is not called.
    void setText(const QString &text);
    // A disabled field takes no typing and ignores taps on its chips.
    void setFieldEnabled(bool enabled);
    bool isFieldEnabled() const;

    AppTextField *field() const { return m_field; }
    QLineEdit *lineEdit() const;
    QScrollArea *chipRow() const { return m_row; }
    QList<SheetChoiceChip *> chips() const { return m_chips; }
    // The chip of the short form, absent when there is none.
    SheetChoiceChip *chip(const QString &shortForm) const;

private:
    void chooseTitle(const QString &shortForm);
    void markChosen();

    AccountTitleChipsFieldOptions m_options;
    AppTextField *m_field;
    QScrollArea *m_row;
    QList<SheetChoiceChip *> m_chips;
};

} // namespace torvana
