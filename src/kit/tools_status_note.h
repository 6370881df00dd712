#pragma once

#include <QColor>
#include <QWidget>

namespace torvana {

class TextLabel;

enum class ToolsNoteTone { info, success, warning, error };

// The colours of a note's tone: its ground, border and the colour of its text and symbol.
struct ToolsNoteLook
{
    QColor background;
    QColor border;
    QColor foreground;
};

ToolsNoteLook toolsNoteLook(ToolsNoteTone tone);

// A tinted note of the tool-style pages: the tone's symbol (a small spinner while busy)
// beside an optional bold title over the message; announced as a live region.
class ToolsStatusNote : public QWidget
{
    Q_OBJECT

public:
    ToolsStatusNote(ToolsNoteTone tone, const QString &title, const QString &message, bool busy = false,
                    QWidget *parent = nullptr);

    ToolsNoteTone tone() const { return m_tone; }
    bool isBusy() const { return m_busy; }
    // Absent when the title is empty.
    TextLabel *titleLabel() const { return m_title; }
    TextLabel *messageLabel() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToolsNoteTone m_tone;
    bool m_busy;
    TextLabel *m_title = nullptr;
    TextLabel *m_message;
};

} // namespace torvana
