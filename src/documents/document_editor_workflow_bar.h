#pragma once

#include "documents/document_editor_workflow_command.h"

#include <QList>
#include <QWidget>

class QBoxLayout;
class QScrollArea;
class QHBoxLayout;

namespace torvana {

class DocumentWorkflowButton;
class TextLabel;

// The desktop editors' bottom bar: the document's total and a scrolling row of step
// buttons. From 900 pixels inside its padding the total stands at the left of the
// buttons, else above them; with the on-screen keyboard open only the save step stays.
class DocumentEditorWorkflowBar : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentEditorWorkflowBar(QWidget *parent = nullptr);

    void setContent(const QString &totalLabel, const QString &totalValue,
                    const QList<DocumentEditorWorkflowCommand> &commands);

    bool isSideBySide() const { return m_sideBySide; }
    bool showsTotal() const;
    QList<DocumentWorkflowButton *> buttons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildButtons();
    void arrange();
    void press(DocumentEditorWorkflowAction action) const;

    QString m_totalLabel;
    QString m_totalValue;
    QList<DocumentEditorWorkflowCommand> m_commands;
    // What the buttons show; while it stays, a new content keeps the buttons.
    QStringList m_shown;
    QWidget *m_total;
    TextLabel *m_label;
    TextLabel *m_value;
    QScrollArea *m_scroll;
    QWidget *m_buttonRow;
    QHBoxLayout *m_buttonLayout;
    QList<DocumentWorkflowButton *> m_buttons;
    QBoxLayout *m_outer;
    bool m_sideBySide = false;
    bool m_keyboardOpen = false;
};

} // namespace torvana
