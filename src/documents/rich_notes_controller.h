#pragma once

#include "documents/rich_notes_mark.h"

#include <QObject>
#include <QString>

namespace torvana {

// The editing state of a notes field: its plain text and selection, one mark set per
// UTF-16 code unit, and the marks the next typed characters receive. A text field
// reports every edit through setValue; the controller keeps the marks in step.
class RichNotesController : public QObject
{
    Q_OBJECT

public:
    explicit RichNotesController(const QString &markup = QString(), QObject *parent = nullptr);

    QString markup() const;
    // Replaces everything with the markup's text and marks, the cursor at the end and no
    // pending marks.
    void setMarkup(const QString &markup);

    QString text() const { return m_text; }
    const RichNotesMarks &marks() const { return m_marks; }
    RichNotesMarkSet pendingMarks() const { return m_pendingMarks; }
    // The selection as anchor (base) and moving end (extent); -1 for none.
    int selectionBase() const { return m_base; }
    int selectionExtent() const { return m_extent; }
    int selectionStart() const { return std::min(m_base, m_extent); }
    int selectionEnd() const { return std::max(m_base, m_extent); }

    // A new value of the field. A changed text keeps the marks of the unchanged start
    // and end and gives inserted characters the pending marks (newlines none); a moved
    // cursor alone takes the marks of the character before it as the pending ones.
    void setValue(const QString &text, int base, int extent);
    void setSelection(int base, int extent) { setValue(m_text, base, extent); }

    // Whether the whole selection (or, without one, the pending marks) carries the mark.
    bool isActive(RichNotesMark mark) const;
    void toggle(RichNotesMark mark);
    // Whether every line the selection touches is a bullet line.
    bool bulletActive() const;
    void toggleBullet();

signals:
    void changed();

private:
    bool hasRange() const;
    QList<int> selectedLineStarts() const;

    QString m_text;
    RichNotesMarks m_marks;
    RichNotesMarkSet m_pendingMarks;
    int m_base = -1;
    int m_extent = -1;
};

} // namespace torvana
