#pragma once

#include <QPointer>
#include <QSyntaxHighlighter>

namespace torvana {

class RichNotesController;

// Shows the controller's marks on the field's document as layout formats: they never
// become part of the document's content, so they leave its undo history and its
// change reports alone.
class RichNotesHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    RichNotesHighlighter(QTextDocument *document, RichNotesController *controller);

protected:
    void highlightBlock(const QString &text) override;

private:
    QPointer<RichNotesController> m_controller;
};

} // namespace torvana
