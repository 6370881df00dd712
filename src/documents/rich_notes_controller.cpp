/*
 * Keeps a note's plain text, its per-character marks and the selection in step while the user
 * edits. Markup is parsed into text and marks on the way in and built from them again on the way
 * out. Between the two, setValue works out what an edit changed by comparing old and new text,
 * while the toggles change marks or text directly. The marks list must stay as long as the text,
 * since both are read by the same index. Listeners learn of each change through changed().
 */
#include "documents/rich_notes_controller.h"

#include "documents/rich_notes_markup.h"

#include <QStringList>

#include <algorithm>

namespace torvana {

namespace {

const QString kBullet = QStringLiteral("\u2022 ");

// False at or past the end of the text, so callers need no upper bound check; the index must not
// be negative.
bool isNewline(const QString &text, qsizetype index)
{
    return index < text.size() && text.at(index) == QLatin1Char('\n');
}

} // namespace

RichNotesController::RichNotesController(const QString &markup, QObject *parent) : QObject(parent)
{
    setMarkup(markup);
}

QString RichNotesController::markup() const
{
    return richNotesMarkup(m_text, m_marks);
}

void RichNotesController::setMarkup(const QString &markup)
{
    RichNotesContent content = parseRichNotesMarks(markup);
    m_text = std::move(content.text);
    m_marks = std::move(content.marks);
    // Text typed next at the end starts plain, even after a bold last character.
    m_pendingMarks = {};
    m_base = m_extent = int(m_text.size());
    emit changed();
}

void RichNotesController::setValue(const QString &text, int base, int extent)
{
    if (text == m_text) {
        // A repeated report of the same state must not reach the code below, which would discard a
        // mark just toggled for the next typed characters.
        if (base == m_base && extent == m_extent)
            return;
        const int start = std::min(base, extent);
        m_pendingMarks = {};
        // At the very start or right after a newline there is no character to take marks from, so
        // the pending marks stay empty.
        if (start > 0 && start <= m_marks.size() && !isNewline(m_text, start - 1))
            m_pendingMarks = m_marks.at(start - 1);
    } else {
        const qsizetype oldLength = m_text.size();
        const qsizetype newLength = text.size();
        qsizetype prefix = 0;
        const qsizetype shorter = std::min(oldLength, newLength);
        while (prefix < shorter && m_text.at(prefix) == text.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        // The suffix may not reach into the prefix. From "aa" to "aaa" the prefix is 2 and the
        // suffix 0, so exactly one character counts as inserted; without the limit, characters
        // would be counted twice.
        while (suffix < oldLength - prefix && suffix < newLength - prefix &&
               m_text.at(oldLength - 1 - suffix) == text.at(newLength - 1 - suffix))
            ++suffix;

        RichNotesMarks marks;
        marks.reserve(newLength);
        for (qsizetype i = 0; i < prefix; ++i)
            marks.append(m_marks.value(i));
        for (qsizetype i = prefix; i < newLength - suffix; ++i)
            marks.append(text.at(i) == QLatin1Char('\n') ? RichNotesMarkSet() : m_pendingMarks);
        // The tail is read at its old indexes, because an insertion or deletion has shifted it in
        // the new text.
        for (qsizetype i = oldLength - suffix; i < oldLength; ++i)
            marks.append(m_marks.value(i));
        m_text = text;
        m_marks = std::move(marks);
    }
    m_base = base;
    m_extent = extent;
    emit changed();
}

bool RichNotesController::hasRange() const
{
    return m_base >= 0 && m_extent >= 0 && m_base != m_extent;
}

// Newlines carry no marks and are skipped, as they would otherwise make a selection over several
// lines look unmarked. A selection of newlines alone is not active.
bool RichNotesController::isActive(RichNotesMark mark) const
{
    if (!hasRange())
        return m_pendingMarks.contains(mark);
    const qsizetype start = std::min<qsizetype>(selectionStart(), m_marks.size());
    const qsizetype end = std::min<qsizetype>(selectionEnd(), m_marks.size());
    bool any = false;
    for (qsizetype i = start; i < end; ++i) {
        if (isNewline(m_text, i))
            continue;
        if (!m_marks.at(i).contains(mark))
            return false;
        any = true;
    }
    return any;
}

// A partly marked selection counts as not active, so the first toggle marks all of it and the
// second clears it.
void RichNotesController::toggle(RichNotesMark mark)
{
    const bool active = isActive(mark);
    if (hasRange()) {
        const qsizetype start = std::min<qsizetype>(selectionStart(), m_marks.size());
        const qsizetype end = std::min<qsizetype>(selectionEnd(), m_marks.size());
        for (qsizetype i = start; i < end; ++i) {
            if (!isNewline(m_text, i))
                m_marks[i] = active ? m_marks.at(i).without(mark) : m_marks.at(i).with(mark);
        }
    } else {
        m_pendingMarks = active ? m_pendingMarks.without(mark) : m_pendingMarks.with(mark);
    }
    emit changed();
}

// Without a valid selection the last line is used. In "ab\ncd" the lines start at 0 and 3: a
// cursor at 2 touches the first line only, a selection from 2 to 3 touches both.
QList<int> RichNotesController::selectedLineStarts() const
{
    const bool valid = m_base >= 0 && m_extent >= 0;
    const int start = valid ? selectionStart() : int(m_text.size());
    const int end = valid ? selectionEnd() : int(m_text.size());
    QList<int> starts;
    int lineStart = 0;
    for (const QString &line : m_text.split(QLatin1Char('\n'))) {
        const int lineEnd = lineStart + int(line.size());
        const bool touched =
            start == end ? (lineStart <= start && start <= lineEnd) : (start <= lineEnd && end >= lineStart);
        if (touched)
            starts.append(lineStart);
        lineStart = lineEnd + 1;
    }
    return starts;
}

bool RichNotesController::bulletActive() const
{
    const QList<int> starts = selectedLineStarts();
    // The emptiness check is needed because all_of is true for an empty list.
    return !starts.isEmpty() && std::all_of(starts.cbegin(), starts.cend(), [this](int start) {
        return QStringView(m_text).mid(start).startsWith(kBullet);
    });
}

// Removes the bullets only if every touched line has one; otherwise it adds those that are
// missing. It changes text and marks together and bypasses setValue, so bullets get empty mark
// sets and not the pending marks.
void RichNotesController::toggleBullet()
{
    const bool active = bulletActive();
    const QList<int> starts = selectedLineStarts();
    int delta = 0;
    // From the last line up, so that the offsets of earlier lines stay valid.
    for (auto it = starts.crbegin(); it != starts.crend(); ++it) {
        const int start = *it;
        const bool hasBullet = QStringView(m_text).mid(start).startsWith(kBullet);
        if (active) {
            m_text.remove(start, kBullet.size());
            m_marks.remove(
                start, std::min<qsizetype>(kBullet.size(), std::max<qsizetype>(0, m_marks.size() - start)));
            delta -= int(kBullet.size());
        } else if (!hasBullet) {
            m_text.insert(start, kBullet);
            if (start <= m_marks.size())
                m_marks.insert(start, kBullet.size(), RichNotesMarkSet());
            delta += int(kBullet.size());
        }
    }

    const int length = int(m_text.size());
    auto clamp = [length](int offset) { return std::clamp(offset, 0, length); };
    const bool valid = m_base >= 0 && m_extent >= 0;
    if (!valid) {
        m_base = m_extent = length;
    } else if (m_base == m_extent) {
        // The cursor moves with its text: in "ab" a cursor at 1 goes to 3 once the two-character
        // bullet is in front. The clamp keeps it from falling below 0 on removal.
        m_base = m_extent = clamp(m_extent + delta);
    } else {
        if (m_base > m_extent)
            m_base = clamp(m_base + delta);
        else
            m_base = clamp(m_base);
        // In a forward selection the anchor stays and the end takes the whole shift: 0 to 5 over
        // "ab\ncd" becomes 0 to 9 with two new bullets.
        m_extent = clamp(m_extent + delta);
    }
    emit changed();
}

} // namespace torvana
