#pragma once

#include "documents/document_editor_workflow_command.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QGridLayout;
class QPushButton;

namespace torvana {

enum class LineEditorIcon;

// The parts the phone layouts of the document editors build their cards from.

// An empty box with a column layout, for content a card replaces as the page changes.
QWidget *documentHandsetHost(const QMargins &margins, const QString &key = QString());

// Puts new content into a host. The old content goes after the current event: a tap inside
// it may be what asked for the change.
void replaceDocumentHandsetContent(QWidget *box, QWidget *content);

// An outlined button of the recipient card ("Kunde wählen", "Kunde anlegen").
QPushButton *documentCustomerButton(const QString &label, LineEditorIcon icon, const QString &key);

// "Kunde wählen" and "Kunde anlegen": two columns from 330 pixels, else one under the other.
class DocumentCustomerActionGrid : public QWidget
{
public:
    DocumentCustomerActionGrid(QPushButton *pick, QPushButton *create);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool twoColumns);

    QPushButton *m_buttons[2];
    QGridLayout *m_grid;
    bool m_twoColumns = true;
    bool m_arranged = false;
};

// Lends the desktop form's widgets to the phone cards and gives them back to their old
// places when the page goes back to the desktop frame.
class DocumentHandsetLender
{
public:
    // Remembers where the widget stands (once) and shows it; the caller places it in a card.
    QWidget *lend(QWidget *widget);
    // Every lent widget back to its place, the last lent first.
    void returnAll();

private:
    struct Lent
    {
        QPointer<QWidget> widget;
        QPointer<QBoxLayout> layout;
        int index = 0;
        int stretch = 0;
        Qt::Alignment alignment;
    };
    QList<Lent> m_lent;
};

// Whether a workflow command stays in the phone's bottom bar; the others go into the card of
// further steps.
bool isDocumentHandsetBarCommand(const DocumentEditorWorkflowCommand &command);

} // namespace torvana
