/*
 * Gives a text field a list of completions, in one form for e-mail addresses and one for academic
 * titles. An edit or a gain of focus leads to refresh(), which works out the matching options and
 * hands them to the pop-up. The pop-up answers with an index, choose() looks it up in the list
 * kept from that refresh, and applyChoice() writes and reports it. The base class decides whether
 * a list may open; the derived classes supply the matching and the rows. A derived constructor
 * must call attach() before the field is used.
 */
#include "kit/suggestion_fields.h"

#include "kit/suggestion_options_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Common public mail providers of Austrian customers, the most used first.
const QStringList &mailProviderDomains()
{
    // Written in lower case because emailSuggestionsFor() lowers the typed domain and then
    // compares with case; a capital letter here would stop the match once the typed domain reached
    // it.
    static const QStringList domains{
        QStringLiteral("gmail.com"),  QStringLiteral("gmx.at"), QStringLiteral("outlook.com"),
        QStringLiteral("icloud.com"), QStringLiteral("aon.at"),
    };
    return domains;
}

TextLabel *optionText(const QString &text, double pixelSize, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(pixelSize, weight);
    label->setTextColor(color);
    label->setMaxLines(1);
    label->setWrapping(false);
    label->setMinimumWidth(0);
    // Ignored lets the layout set the width without regard to the text's length, so a long address
    // or title cannot widen the row.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QWidget *emailOptionView(const QString &address, QWidget *parent)
{
    auto *label = optionText(address, 14.5, 400, colors::ink, parent);
    label->setObjectName(QStringLiteral("suggestion-option-text"));
    return label;
}

QWidget *titleOptionView(const AcademicTitleSuggestion &title, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *shortForm = optionText(title.shortForm, 14.5, 700, colors::ink, box);
    shortForm->setObjectName(QStringLiteral("suggestion-option-text"));
    auto *longForm = optionText(title.longForm, 12.5, 400, colors::muted, box);
    longForm->setObjectName(QStringLiteral("suggestion-option-detail"));
    // The columns share the width 2 to 3: of 308 pixels, 8 go to the gap, 120 to the short form
    // and 180 to the long one. Bottom alignment gives the two font sizes a common lower edge.
    row->addWidget(shortForm, 2, Qt::AlignBottom);
    row->addWidget(longForm, 3, Qt::AlignBottom);
    return box;
}

// Whether the focus left for good, not for another window or a menu.
bool leftForGood(QEvent *event)
{
    // The cast holds only for focus events, so a caller must check the type first, as
    // eventFilter() does.
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

const QList<AcademicTitleSuggestion> &titlePrefixSuggestions()
{
    // Built on first use and kept for the whole run, so the reference stays valid. Filtering keeps
    // this order.
    static const QList<AcademicTitleSuggestion> titles{
        {QStringLiteral("Mag."), QStringLiteral("Magister")},
        {QStringLiteral("Dr."), QStringLiteral("Doktor")},
        {QStringLiteral("Ing."), QStringLiteral("Ingenieur")},
        {QStringLiteral("DI"), QStringLiteral("Diplomingenieur")},
        {QStringLiteral("Dipl.-Ing."), QStringLiteral("Diplomingenieur")},
        {QStringLiteral("MMag."), QStringLiteral("Doppelmagister")},
        {QStringLiteral("DDr."), QStringLiteral("Doppeldoktor")},
        {QStringLiteral("Mag. Dr."), QStringLiteral("Magister und Doktor")},
        {QStringLiteral("Dr. med. univ."), QStringLiteral("Doktor der Medizin")},
        {QStringLiteral("Mag. (FH)"), QStringLiteral("Magister (FH)")},
        {QStringLiteral("DI (FH)"), QStringLiteral("Diplomingenieur (FH)")},
        {QStringLiteral("Prof."), QStringLiteral("Professor")},
        {QStringLiteral("Univ.-Prof."), QStringLiteral("Universitätsprofessor")},
        {QStringLiteral("KR"), QStringLiteral("Kommerzialrat")},
    };
    return titles;
}

const QList<AcademicTitleSuggestion> &titleSuffixSuggestions()
{
    static const QList<AcademicTitleSuggestion> titles{
        {QStringLiteral("BA"), QStringLiteral("Bachelor of Arts")},
        {QStringLiteral("BSc"), QStringLiteral("Bachelor of Science")},
        {QStringLiteral("MA"), QStringLiteral("Master of Arts")},
        {QStringLiteral("MSc"), QStringLiteral("Master of Science")},
        {QStringLiteral("MBA"), QStringLiteral("Master of Business Administration")},
        {QStringLiteral("LL.B."), QStringLiteral("Bachelor of Laws")},
        {QStringLiteral("LL.M."), QStringLiteral("Master of Laws")},
        {QStringLiteral("BEd"), QStringLiteral("Bachelor of Education")},
        {QStringLiteral("MEd"), QStringLiteral("Master of Education")},
        {QStringLiteral("MAS"), QStringLiteral("Master of Advanced Studies")},
        {QStringLiteral("PhD"), QStringLiteral("Doctor of Philosophy")},
        {QStringLiteral("MPA"), QStringLiteral("Master of Public Administration")},
    };
    return titles;
}

QStringList emailSuggestionsFor(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    // The outer blanks are gone by now, so this turns away text with a gap inside, such as a full
    // name.
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }))
        return {};
    const qsizetype at = text.indexOf(u'@');
    if (at >= 0 && text.indexOf(u'@', at + 1) >= 0)
        return {};
    // Without an @ the whole text is the local part and the domain stays empty; "Anna@G" splits
    // into "Anna" and "g". Only the domain is lowered, so the local part keeps its typed case.
    const QString local = at >= 0 ? text.left(at) : text;
    const QString domain = at >= 0 ? text.mid(at + 1).toLower() : QString();
    if (local.isEmpty())
        return {};

    QStringList result;
    for (const QString &provider : mailProviderDomains()) {
        // An empty domain is a prefix of every provider, so "anna" yields all five addresses,
        // while "anna@gm" yields those at gmail.com and gmx.at.
        if (!provider.startsWith(domain))
            continue;
        const QString address = local + u'@' + provider;
        if (address.compare(text, Qt::CaseInsensitive) != 0)
            result.append(address);
    }
    return result;
}

QList<AcademicTitleSuggestion> filterTitleSuggestions(const QList<AcademicTitleSuggestion> &titles,
                                                      const QString &typed)
{
    const QString query = typed.trimmed().toLower();
    if (query.isEmpty())
        return titles;
    QList<AcademicTitleSuggestion> result;
    for (const AcademicTitleSuggestion &title : titles) {
        // Matches anywhere in the short form, without regard to case: "dr" finds "Dr.", "DDr.",
        // "Mag. Dr." and "Dr. med. univ.". The long form is not searched.
        if (title.shortForm.toLower().contains(query))
            result.append(title);
    }
    return result;
}

// ---------------------------------------------------------------------------------

SuggestionField::SuggestionField(QWidget *parent) : QWidget(parent) {}

void SuggestionField::attach(AppTextField *field, int maxPopupHeight,
                             std::function<void(const QString &)> onChanged)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_field = field;
    m_onChanged = std::move(onChanged);
    column->addWidget(m_field);

    QLineEdit *line = m_field->lineEdit();
    // Qt runs the filter installed last first, so this must come before the pop-up installs its
    // own on the same line edit.
    line->installEventFilter(this);
    // The pop-up filters the keys first, so Enter chooses before the field moves on.
    m_popup = new SuggestionPopup(line, maxPopupHeight, this);
    connect(m_popup, &SuggestionPopup::chosen, this, [this](int index) { choose(index); });
    connect(m_field, &AppTextField::textChanged, this, [this] {
        // applyChoice() sets the text itself; reacting to that would clear the closed state and
        // open the list again.
        if (m_choosing)
            return;
        m_closedAfterChoice = false;
        refresh();
    });
}

QLineEdit *SuggestionField::lineEdit() const
{
    return m_field->lineEdit();
}

QString SuggestionField::text() const
{
    return m_field->text();
}

void SuggestionField::setText(const QString &text)
{
    m_field->setText(text);
}

bool SuggestionField::mayOffer() const
{
    // The last flag keeps the list shut when focus returns after a choice; the next edit clears
    // it.
    return isEnabled() && lineEdit()->hasFocus() && !m_closedAfterChoice;
}

void SuggestionField::applyChoice(const QString &value)
{
    m_choosing = true;
    m_field->setText(value);
    // The text is what the field kept, after its length limit.
    const QString chosen = text();
    lineEdit()->setCursorPosition(int(chosen.size()));
    m_choosing = false;
    // The closed state is settled before the callback runs, since the callback may itself change
    // the text or move the focus.
    m_closedAfterChoice = true;
    m_popup->close();
    if (m_onChanged) {
        // A copy, so that the function stays alive if the callback destroys this field; nothing
        // after the call touches a member.
        const auto callback = m_onChanged;
        callback(chosen);
    }
}

bool SuggestionField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::FocusIn)
            refresh();
        else if (event->type() == QEvent::FocusOut && leftForGood(event))
            m_popup->close();
    }
    return QWidget::eventFilter(watched, event);
}

void SuggestionField::changeEvent(QEvent *event)
{
    // The change can arrive before attach() has made the pop-up, hence the null check.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_popup)
        m_popup->close();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------------

EmailSuggestionField::EmailSuggestionField(EmailSuggestionFieldOptions options, QWidget *parent)
    : SuggestionField(parent), m_options(std::move(options))
{
    setObjectName(m_options.key.isEmpty() ? QStringLiteral("email-suggestion-field") : m_options.key);
    AppTextFieldOptions fieldOptions;
    fieldOptions.label = m_options.label;
    fieldOptions.keyboardType = FieldKeyboardType::email;
    // The field reports typed edits through this copy of the callback. attach() gets another for
    // choices, because setting the text from code does not call the field's own.
    fieldOptions.onChanged = m_options.onChanged;
    fieldOptions.validator = m_options.validator;
    fieldOptions.key = objectName() + QStringLiteral("-field");
    attach(new AppTextField(std::move(fieldOptions), this), 0, m_options.onChanged);
    QLineEdit *line = lineEdit();
    line->setInputMethodHints(line->inputMethodHints() | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
}

QStringList EmailSuggestionField::shownOptions() const
{
    // m_current keeps its last list after the pop-up closes, so the open state has to be checked.
    return popup()->isOpen() ? m_current : QStringList();
}

void EmailSuggestionField::refresh()
{
    if (!mayOffer()) {
        popup()->close();
        return;
    }
    // Kept for choose(), because the pop-up reports only an index; the rows and this list must
    // come from the same refresh.
    m_current = emailSuggestionsFor(text());
    const QStringList options = m_current;
    popup()->show(int(options.size()), [options](int index, QWidget *parent) {
        return emailOptionView(options.at(index), parent);
    });
}

void EmailSuggestionField::choose(int index)
{
    if (index < 0 || index >= m_current.size())
        return;
    applyChoice(m_current.at(index));
}

// ---------------------------------------------------------------------------------

TitleSuggestionField::TitleSuggestionField(TitleSuggestionFieldOptions options, QWidget *parent)
    : SuggestionField(parent), m_options(std::move(options))
{
    setObjectName(m_options.key.isEmpty() ? QStringLiteral("title-suggestion-field") : m_options.key);
    AppTextFieldOptions fieldOptions;
    fieldOptions.label = m_options.label;
    fieldOptions.hint = m_options.hint;
    fieldOptions.enabled = m_options.enabled;
    fieldOptions.maxLength = m_options.maxLength;
    fieldOptions.showCounter = false;
    fieldOptions.onChanged = m_options.onChanged;
    fieldOptions.validator = m_options.validator;
    fieldOptions.key = objectName() + QStringLiteral("-field");
    attach(new AppTextField(std::move(fieldOptions), this), 260, m_options.onChanged);
    // Disables the whole widget and not just the inner field, because mayOffer() and choose() ask
    // this widget.
    setEnabled(m_options.enabled);
}

QList<AcademicTitleSuggestion> TitleSuggestionField::shownOptions() const
{
    return popup()->isOpen() ? m_current : QList<AcademicTitleSuggestion>();
}

void TitleSuggestionField::refresh()
{
    if (!mayOffer()) {
        popup()->close();
        return;
    }
    // A blank field offers every title as soon as it gets focus. With no match the list is empty
    // and show() leaves the pop-up closed.
    m_current = filterTitleSuggestions(m_options.suggestions, text());
    const QList<AcademicTitleSuggestion> options = m_current;
    popup()->show(int(options.size()), [options](int index, QWidget *parent) {
        return titleOptionView(options.at(index), parent);
    });
}

void TitleSuggestionField::choose(int index)
{
    if (!isEnabled() || index < 0 || index >= m_current.size())
        return;
    applyChoice(m_current.at(index).shortForm);
}

} // namespace torvana
