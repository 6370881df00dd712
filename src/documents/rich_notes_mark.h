#pragma once

#include <QList>
#include <QtGlobal>

#include <initializer_list>

namespace torvana {

// The marks of the notes markup, in the order the writer opens their tags.
enum class RichNotesMark { bold, italic, underline };

inline constexpr RichNotesMark kRichNotesMarks[] = {RichNotesMark::bold, RichNotesMark::italic,
                                                    RichNotesMark::underline};

// The marks one character carries. A value: changing it makes a new set, so one set
// may stand for many characters.
class RichNotesMarkSet
{
public:
    constexpr RichNotesMarkSet() = default;
    constexpr RichNotesMarkSet(std::initializer_list<RichNotesMark> marks)
    {
        for (RichNotesMark mark : marks)
            m_bits |= bit(mark);
    }

    constexpr bool contains(RichNotesMark mark) const { return m_bits & bit(mark); }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr RichNotesMarkSet with(RichNotesMark mark) const { return fromBits(m_bits | bit(mark)); }
    constexpr RichNotesMarkSet without(RichNotesMark mark) const { return fromBits(m_bits & ~bit(mark)); }

    constexpr bool operator==(const RichNotesMarkSet &) const = default;

private:
    static constexpr quint8 bit(RichNotesMark mark) { return quint8(1u << int(mark)); }
    static constexpr RichNotesMarkSet fromBits(int bits)
    {
        RichNotesMarkSet set;
        set.m_bits = quint8(bits);
        return set;
    }

    quint8 m_bits = 0;
};

// One mark set per UTF-16 code unit of a text.
using RichNotesMarks = QList<RichNotesMarkSet>;

} // namespace torvana
