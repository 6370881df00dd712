#pragma once

#include "kit/app_text_field.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace torvana {

class SuggestionPopup;

// An academic title: the short form written into a field and the long form shown
// beside it as its explanation.
struct AcademicTitleSuggestion
{
    QString shortForm;
    QString longForm;

    bool operator==(const AcademicTitleSuggestion &) const = default;
};

// The titles that stand before a name, in the order they are offered.
const QList<AcademicTitleSuggestion> &titlePrefixSuggestions();
// The titles that stand after a name, in the order they are offered.
const QList<AcademicTitleSuggestion> &titleSuffixSuggestions();

// Completes a typed address with the domains of common public mail providers; empty
// when the text cannot be completed.
QStringList emailSuggestionsFor(const QString &typed);

// The titles whose short form contains the typed text, in their order; all of them
// for a blank text.
QList<AcademicTitleSuggestion> filterTitleSuggestions(const QList<AcademicTitleSuggestion> &titles,
                                                      const QString &typed);

// What both suggestion fields share: an AppTextField with a pop-up of options under
// it that opens while the field has focus and stays closed after a choice until the
// next edit.
class SuggestionField : public QWidget
{
    Q_OBJECT

public:
    QString text() const;
    // Sets the text as a program does: the change callback is not called.
    void setText(const QString &text);
    AppTextField *field() const { return m_field; }
    QLineEdit *lineEdit() const;
    SuggestionPopup *popup() const { return m_popup; }

protected:
    explicit SuggestionField(QWidget *parent = nullptr);

    // Takes the field into the layout and wires it to a pop-up at most maxPopupHeight
    // high (0: the pop-up's own limit).
    void attach(AppTextField *field, int maxPopupHeight, std::function<void(const QString &)> onChanged);
    // Whether options may show now: enabled, focused and not just chosen.
    bool mayOffer() const;
    // Writes the chosen text, closes the pop-up and reports the text the field kept.
    void applyChoice(const QString &value);

    virtual void refresh() = 0;
    virtual void choose(int index) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    AppTextField *m_field = nullptr;
    SuggestionPopup *m_popup = nullptr;
    std::function<void(const QString &)> m_onChanged;
    bool m_choosing = false;
    bool m_closedAfterChoice = false;
};

struct EmailSuggestionFieldOptions
{
    QString label;
    // Called on every edit and with a chosen completion.
    std::function<void(const QString &)> onChanged;
    FieldValidator validator;
    QString key;
};

// An e-mail field that offers completed addresses under itself while it is typed in.
class EmailSuggestionField : public SuggestionField
{
    Q_OBJECT

public:
    explicit EmailSuggestionField(EmailSuggestionFieldOptions options, QWidget *parent = nullptr);

    // The completions on offer now, empty while the pop-up is closed.
    QStringList shownOptions() const;

protected:
    void refresh() override;
    void choose(int index) override;

private:
    EmailSuggestionFieldOptions m_options;
    QStringList m_current;
};

struct TitleSuggestionFieldOptions
{
    QString label;
    QList<AcademicTitleSuggestion> suggestions;
    // Shown while the field is empty.
    QString hint;
    bool enabled = true;
    // Longer input is refused; no counter is drawn.
    std::optional<int> maxLength;
    // Called on every edit and with the short form of a chosen title.
    std::function<void(const QString &)> onChanged;
    FieldValidator validator;
    QString key;
};

// A field for an academic title that offers the matching titles under itself.
class TitleSuggestionField : public SuggestionField
{
    Q_OBJECT

public:
    explicit TitleSuggestionField(TitleSuggestionFieldOptions options, QWidget *parent = nullptr);

    // The titles on offer now, empty while the pop-up is closed.
    QList<AcademicTitleSuggestion> shownOptions() const;

protected:
    void refresh() override;
    void choose(int index) override;

private:
    TitleSuggestionFieldOptions m_options;
    QList<AcademicTitleSuggestion> m_current;
};

} // namespace torvana
