/*
 * Turns the controller's marks into layout formats block by block, joining neighbours with equal
 * marks into one run.
 */
#include "documents/rich_notes_highlighter.h"

#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_markup.h"

#include <QTextBlock>

namespace torvana {

RichNotesHighlighter::RichNotesHighlighter(QTextDocument *document, RichNotesController *controller)
    : QSyntaxHighlighter(document), m_controller(controller)
{
}

void RichNotesHighlighter::highlightBlock(const QString &text)
{
    if (!m_controller)
        return;
    const RichNotesMarks &marks = m_controller->marks();
    // Marks are indexed over the whole document: in a block starting at 5, character 2 uses mark
    // 7. Beyond the list, value gives an empty set.
    const int offset = currentBlock().position();
    int runStart = 0;
    for (int i = 1; i <= text.size(); ++i) {
        const RichNotesMarkSet runMarks = marks.value(offset + runStart);
        if (i == text.size() || marks.value(offset + i) != runMarks) {
            if (!runMarks.isEmpty())
                setFormat(runStart, i - runStart, richNotesMarkStyle(runMarks));
            runStart = i;
        }
    }
}

} // namespace torvana
