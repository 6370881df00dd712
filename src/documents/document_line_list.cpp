/*
 * Keeps the drafts and their cards in two lists that share one index, with the layout column in
 * the same order. Cards enter through insertCard and leave through dropCard; an operation that
 * changes the list then ends in changedByList, which renumbers, hands out the card actions again
 * and signals. Loading through setLines stops at a refresh, without renumbering or signalling. The
 * coroutines hold a line by its shared pointer across a wait and look up its index afterwards,
 * because the list may change meanwhile.
 */
#include "documents/document_line_list.h"

#include "documents/document_editor_texts.h"
#include "documents/invoice_line_editor.h"
#include "documents/service_template_picker.h"
#include "kit/button_style.h"
#include "kit/feedback.h"
#include "kit/icons.h"
#include "kit/theme_tokens.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

QPushButton *documentLineActionButton(const QString &label, const Icon &icon, const QString &key,
                                      QWidget *parent)
{
    auto *button = createButton(label, ButtonVariant::outlined, std::nullopt, parent);
    button->setObjectName(key);
    button->setIcon(kitIcon(icon, colors::primary));
    button->setIconSize(QSize(18, 18));
    button->setMinimumHeight(48);
    return button;
}

DocumentLineList::DocumentLineList(DocumentLineListSetup setup, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup)), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    // Creates the first line through m_setup.newLine, so that function has to be set before
    // construction; calling an empty one would throw here.
    setLines({});
}

DocumentLineList::~DocumentLineList()
{
    // The cards go first, so none reports an edit to a list that is half gone.
    for (InvoiceLineEditor *card : std::as_const(m_editors))
        card->disconnect(this);
    // Deleted here rather than by QWidget's destructor, which runs only after this class's members
    // are gone.
    qDeleteAll(m_editors);
}

QList<InvoiceLineDraft> DocumentLineList::drafts() const
{
    QList<InvoiceLineDraft> drafts;
    for (const auto &line : m_lines)
        drafts.append(*line);
    return drafts;
}

bool DocumentLineList::isComplete(bool smallBusiness) const
{
    if (m_lines.isEmpty())
        return false;
    for (const auto &line : m_lines) {
        if (!line->isValid(smallBusiness))
            return false;
    }
    return true;
}

void DocumentLineList::refresh()
{
    const int total = count();
    for (int i = 0; i < total; ++i) {
        // The actions below capture this pointer, so the draft stays alive as long as a card holds
        // them. Once the line has left the list the lookup gives -1, which the index checks of the
        // called methods turn away.
        const std::shared_ptr<InvoiceLineDraft> line = m_lines.at(i);
        // Actions find their line when pressed, so a move never leaves one pointing elsewhere.
        auto indexOf = [this, line] { return int(m_lines.indexOf(line)); };
        InvoiceLineEditorOptions options;
        options.currency = m_currency;
        options.onChanged = [this] { emit lineAmountsChanged(); };
        options.smallBusiness = m_smallBusiness;
        options.customUnitNames = m_customUnitNames;
        options.onPickTemplate = [this, indexOf] { applyTemplateToLine(indexOf()); };
        options.onImproveDetails = [this, line] { improveLineDetails(line); };
        // Compares pointers, not values, so two lines with equal text are still told apart.
        options.improvingDetails = m_improvingLine == line;
        // Actions that make no sense at a place stay unset. Of three lines, the first gets only
        // down, the middle one both, the last only up; a single line gets neither and no delete.
        if (i > 0)
            options.onMoveUp = [this, indexOf] { moveLine(indexOf(), indexOf() - 1); };
        if (i < total - 1)
            options.onMoveDown = [this, indexOf] { moveLine(indexOf(), indexOf() + 1); };
        options.onDuplicate = [this, indexOf] { duplicateLine(indexOf()); };
        if (total > 1)
            options.onDelete = [this, indexOf] { removeLine(indexOf()); };
        m_editors.at(i)->setOptions(i, options);
    }
}

// The card starts without actions and its neighbours keep their old place, so refresh() has to
// follow once the callers have finished inserting.
InvoiceLineEditor *DocumentLineList::insertCard(int at, std::shared_ptr<InvoiceLineDraft> line)
{
    InvoiceLineEditorOptions options;
    options.currency = m_currency;
    options.smallBusiness = m_smallBusiness;
    // Has to come before the card is made, since that call moves the pointer away.
    m_lines.insert(at, line);
    auto *card = new InvoiceLineEditor(std::move(line), at, options, this);
    connect(card, &InvoiceLineEditor::edited, this, &DocumentLineList::lineEdited);
    m_editors.insert(at, card);
    m_column->insertWidget(at, card);
    return card;
}

// Expects a valid index and may leave the list empty; the callers then put a new line in or refuse
// the removal beforehand.
void DocumentLineList::dropCard(int index, CardDrop when)
{
    InvoiceLineEditor *card = m_editors.takeAt(index);
    card->disconnect(this);
    m_column->removeWidget(card);
    m_lines.removeAt(index);
    if (when == CardDrop::now) {
        delete card;
        return;
    }
    // Until the event loop deletes it, the card is still a child of this widget and would
    // otherwise stay visible outside the layout.
    card->hide();
    // The press that asked for this is still running inside the card.
    card->deleteLater();
}

QWidget *DocumentLineList::host()
{
    return m_setup.host ? m_setup.host : this;
}

// The signal comes last, so listeners find positions and card actions already matching the new
// order.
void DocumentLineList::changedByList()
{
    renumber();
    refresh();
    emit linesChanged();
}

void DocumentLineList::setLines(const QList<InvoiceLineDraft> &lines)
{
    while (!m_lines.isEmpty())
        dropCard(0);
    // A rewrite still waiting for its answer no longer blocks a new one. Its line is not found
    // again when the answer arrives, as the lines below are new objects even if their values are
    // equal.
    m_improvingLine.reset();
    for (const InvoiceLineDraft &line : lines)
        insertCard(count(), std::make_shared<InvoiceLineDraft>(line));
    if (m_lines.isEmpty())
        insertCard(0, std::make_shared<InvoiceLineDraft>(m_setup.newLine(1)));
    refresh();
}

void DocumentLineList::renumber()
{
    for (int i = 0; i < count(); ++i)
        m_lines.at(i)->positionController = QString::number(i + 1);
}

void DocumentLineList::addLine()
{
    insertCard(count(), std::make_shared<InvoiceLineDraft>(m_setup.newLine(count() + 1)));
    changedByList();
}

void DocumentLineList::appendLine(const InvoiceLineDraft &values)
{
    auto line = std::make_shared<InvoiceLineDraft>(m_setup.newLine(count() + 1));
    line->copyValuesFrom(values);
    insertCard(count(), line);
    changedByList();
}

void DocumentLineList::duplicateLine(int index)
{
    if (index < 0 || index >= count())
        return;
    // The copy of index 1 goes to index 2 with position 3; the lines after it get their new
    // positions from the renumbering.
    insertCard(index + 1, std::make_shared<InvoiceLineDraft>(m_lines.at(index)->duplicate(index + 2)));
    changedByList();
}

void DocumentLineList::moveLine(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    // The target is the index after the line has been taken out: moving 0 to 2 turns A, B, C into
    // B, C, A. The cards and the layout repeat the same take and insert to stay aligned.
    m_lines.move(from, to);
    InvoiceLineEditor *card = m_editors.takeAt(from);
    m_editors.insert(to, card);
    m_column->removeWidget(card);
    m_column->insertWidget(to, card);
    changedByList();
}

void DocumentLineList::removeLine(int index)
{
    if (index < 0 || index >= count() || count() <= 1)
        return;
    dropCard(index, CardDrop::later);
    changedByList();
}

void DocumentLineList::removeOrRenewLine(int index)
{
    if (index < 0 || index >= count())
        return;
    // Deletes the card at once, so this must not be called from a handler running inside that
    // card; removeLine is the one for that.
    dropCard(index);
    if (m_lines.isEmpty())
        insertCard(0, std::make_shared<InvoiceLineDraft>(m_setup.newLine(1)));
    changedByList();
}

void DocumentLineList::takeOver(const QList<InvoiceLineDraft> &values,
                                const std::function<bool(const InvoiceLineDraft &)> &isEmpty)
{
    // Runs backwards so that dropping a line does not shift the ones still to be checked.
    for (int i = count() - 1; i >= 0; --i) {
        if (isEmpty(*m_lines.at(i)))
            dropCard(i);
    }
    for (const InvoiceLineDraft &value : values) {
        auto line = std::make_shared<InvoiceLineDraft>(m_setup.newLine(count() + 1));
        line->copyValuesFrom(value);
        insertCard(count(), line);
    }
    if (m_lines.isEmpty())
        insertCard(0, std::make_shared<InvoiceLineDraft>(m_setup.newLine(1)));
    changedByList();
}

QCoro::Task<std::optional<QJsonObject>> DocumentLineList::pickTemplate()
{
    QPointer self(this);
    QPointer<QWidget> context(host());
    try {
        co_return co_await pickServiceTemplate(context, *m_setup.controller);
    } catch (...) {
        // If the list or its host went away during the wait, the failure is dropped silently, as
        // there is nowhere left to show it.
        if (self && context)
            snack(context, std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<void> DocumentLineList::addTemplateLine()
{
    QPointer self(this);
    const std::optional<QJsonObject> picked = co_await pickTemplate();
    if (!self || !picked)
        co_return;
    const bool fillOnly = count() == 1 && m_lines.first()->descriptionController.trimmed().isEmpty() &&
                          m_lines.first()->unitPrice() == 0;
    if (fillOnly) {
        m_lines.first()->applyServiceTemplate(*picked);
        m_editors.first()->reload();
    } else {
        auto line = std::make_shared<InvoiceLineDraft>(m_setup.newLine(count() + 1));
        line->applyServiceTemplate(*picked);
        insertCard(count(), line);
    }
    changedByList();
}

QCoro::Task<void> DocumentLineList::applyTemplateToLine(int index)
{
    QPointer self(this);
    if (index < 0 || index >= count())
        co_return;
    const std::shared_ptr<InvoiceLineDraft> line = m_lines.at(index);
    const std::optional<QJsonObject> picked = co_await pickTemplate();
    if (!self || !picked)
        co_return;
    // The line may have moved while the picker was open, so the index passed in is no longer used.
    // If the line was removed, the template is discarded.
    const int now = int(m_lines.indexOf(line));
    if (now < 0)
        co_return;
    line->applyServiceTemplate(*picked);
    m_editors.at(now)->reload();
    changedByList();
}

QCoro::Task<void> DocumentLineList::improveLineDetails(std::shared_ptr<InvoiceLineDraft> line)
{
    QPointer self(this);
    const std::shared_ptr<InvoiceLineDraft> target = line;
    if (m_improvingLine || !target)
        co_return;
    m_improvingLine = target;
    refresh();

    std::optional<QString> improved;
    std::exception_ptr failure;
    try {
        improved = co_await requestImprovedLineDetails(*target);
    } catch (...) {
        // Kept for later so that success and failure share the steps below, which clear the mark
        // and refresh the cards.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        snack(host(), failure);
    const int index = int(m_lines.indexOf(target));
    // After setLines another line's rewrite may already be running; its mark has to survive the
    // end of this one.
    if (m_improvingLine == target)
        m_improvingLine.reset();
    if (improved && index >= 0) {
        target->serviceDetailsController = *improved;
        m_editors.at(index)->reload();
        changedByList();
        snack(host(), QStringLiteral("Details wurden angepasst."), FeedbackSeverity::success);
    } else {
        // Also reached after a failure, an empty answer or the line's removal: the card has to
        // stop showing the rewrite as running.
        refresh();
    }
}

// Works on its own copy and writes nothing back; storing the result is up to the caller. An
// exception from the service call passes through to the caller, while a missing description or an
// empty answer gives a notice and no value.
QCoro::Task<std::optional<QString>> DocumentLineList::requestImprovedLineDetails(InvoiceLineDraft line)
{
    QPointer self(this);
    const InvoiceLineDraft target = line;
    const QString description = documentAiRequestText(target.descriptionController, 500, true);
    if (description.isEmpty()) {
        snack(host(), QStringLiteral("Bitte gib zuerst eine Leistung ein."), FeedbackSeverity::warning);
        co_return std::nullopt;
    }
    const QString details = documentAiRequestText(target.serviceDetailsController, 2000, false);
    const QString context = m_setup.aiContext ? m_setup.aiContext(target) : QString();
    QCoro::Task<QString> request = m_setup.improveDetails(description, details, context);
    const QString answer = co_await std::move(request);
    const QString text = documentAiRequestText(answer, 2000, false);
    // Needs only local values, so the text is returned even if the list was destroyed during the
    // wait; the notice below does need the list.
    if (!text.isEmpty())
        co_return text;
    if (self)
        snack(host(), QStringLiteral("KI hat keine Details geliefert."), FeedbackSeverity::warning);
    co_return std::nullopt;
}

} // namespace torvana
