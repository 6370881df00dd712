#pragma once

#include "documents/document_editor_workflow_command.h"

#include <QList>
#include <QWidget>

class QBoxLayout;
class QVBoxLayout;

namespace torvana {

class DocumentWorkflowButton;
class TextLabel;

// The phone editors' bottom bar: the total over two or three big buttons, the last one
// filled. Gone while the on-screen keyboard is open; on low screens only the buttons.
class DocumentEditorHandsetBar : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentEditorHandsetBar(QWidget *parent = nullptr);

    void setContent(const QString &totalLabel, const QString &totalValue,
                    const QList<DocumentEditorWorkflowCommand> &commands);

    enum class Arrangement { single, row, stacked };
    Arrangement arrangement() const { return m_arrangement; }
    bool isLow() const;
    bool showsTotal() const;
    QList<DocumentWorkflowButton *> buttons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void rebuild();

    QString m_totalLabel;
    QString m_totalValue;
    QList<DocumentEditorWorkflowCommand> m_commands;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    QList<DocumentWorkflowButton *> m_buttons;
    Arrangement m_arrangement = Arrangement::single;
    QSize m_arrangedFor;
};

} // namespace torvana
