#pragma once

#include "documents/invoice_line_draft.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class Icon;
class InvoiceLineEditor;

// The full-width outlined button below a line list ("Position hinzufügen" and its kin).
QPushButton *documentLineActionButton(const QString &label, const Icon &icon, const QString &key,
                                      QWidget *parent);

// What a document's editor tells its line list: how a new line starts, and what the
// text improvement of a line is told and asked through.
struct DocumentLineListSetup
{
    AppController *controller = nullptr;
    // Where the template picker and the list's notices open: the page, which stays visible
    // while the list's own section is folded or another frame shows the lines. The list
    // itself when none is given.
    QWidget *host = nullptr;
    // A fresh line at the position, not yet in the list.
    std::function<InvoiceLineDraft(int position)> newLine;
    // The facts about the document the text improvement of one line is given.
    std::function<QString(const InvoiceLineDraft &line)> aiContext;
    // The service call of the document's kind: description, details, context → new details.
    std::function<QCoro::Task<QString>(QString description, QString details, QString context)> improveDetails;
};

// The column of line cards of an invoice or offer editor and every operation on it. The
// list always holds at least one line, and after each change the positions run 1 to n in
// list order. The cards share the drafts; a line that leaves the list loses its card.
class DocumentLineList : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentLineList(DocumentLineListSetup setup, QWidget *parent = nullptr);
    ~DocumentLineList() override;

    const QList<std::shared_ptr<InvoiceLineDraft>> &lines() const { return m_lines; }
    const QList<InvoiceLineEditor *> &editors() const { return m_editors; }
    int count() const { return int(m_lines.size()); }
    InvoiceLineEditor *editor(int index) const { return m_editors.value(index); }
    QList<InvoiceLineDraft> drafts() const;
    // Every line is valid for the given tax mode (the list never is empty).
    bool isComplete(bool smallBusiness) const;
    // The line whose details are being rewritten; at most one at a time.
    std::shared_ptr<InvoiceLineDraft> improvingLine() const { return m_improvingLine; }

    // What the cards show; takes effect with the next refresh().
    void setCurrency(const QString &currency) { m_currency = currency; }
    void setSmallBusiness(bool smallBusiness) { m_smallBusiness = smallBusiness; }
    void setCustomUnitNames(const QStringList &names) { m_customUnitNames = names; }
    bool smallBusiness() const { return m_smallBusiness; }
    // Hands every card its place and actions again.
    void refresh();

    // Puts these lines in place of all (none: one new line), keeping their positions; tells nobody.
    void setLines(const QList<InvoiceLineDraft> &lines);
    void renumber();

    void addLine();
    // A new line that takes the given values, appended.
    void appendLine(const InvoiceLineDraft &values);
    void duplicateLine(int index);
    void moveLine(int from, int to);
    // Refuses the only line.
    void removeLine(int index);
    // Removes the line; the only line gives way to a new one.
    void removeOrRenewLine(int index);
    // Drops the lines `isEmpty` calls empty, then appends new lines with the given values;
    // a new line stands in when nothing is left.
    void takeOver(const QList<InvoiceLineDraft> &values,
                  const std::function<bool(const InvoiceLineDraft &)> &isEmpty);

    // A service template fills the only line while it is blank and unpriced, else a new one.
    QCoro::Task<void> addTemplateLine();
    QCoro::Task<void> applyTemplateToLine(int index);
    // Rewrites the line's service details; ignored while another rewrite runs.
    QCoro::Task<void> improveLineDetails(std::shared_ptr<InvoiceLineDraft> line);
    // The rewritten details of the line, or nothing (with a notice) when there are none.
    QCoro::Task<std::optional<QString>> requestImprovedLineDetails(InvoiceLineDraft line);

signals:
    // The list changed its lines: added, moved, removed, filled from a template or rewritten.
    void linesChanged();
    // The user edited a field of a card.
    void lineEdited();
    // A card's values that drive the amounts changed.
    void lineAmountsChanged();

private:
    // The picked template; a failure is shown here and gives none.
    QCoro::Task<std::optional<QJsonObject>> pickTemplate();
    InvoiceLineEditor *insertCard(int at, std::shared_ptr<InvoiceLineDraft> line);
    // A card whose own button asked for this goes later; any other goes at once, so that
    // nothing looking through the page meets a card of a line that is gone.
    enum class CardDrop { now, later };
    void dropCard(int index, CardDrop when = CardDrop::now);
    QWidget *host();
    void changedByList();

    DocumentLineListSetup m_setup;
    QVBoxLayout *m_column;
    QList<std::shared_ptr<InvoiceLineDraft>> m_lines;
    QList<InvoiceLineEditor *> m_editors;
    std::shared_ptr<InvoiceLineDraft> m_improvingLine;
    QString m_currency = QStringLiteral("EUR");
    bool m_smallBusiness = false;
    QStringList m_customUnitNames;
};

} // namespace torvana
