#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace torvana {

// The pop-up list of completions under a text field: a white card of at most 260
// pixels whose options scroll when there are more, one of them highlighted. It never
// takes the focus, so typing goes on in the field while it is open.
class SuggestionOptionsView : public QWidget
{
    Q_OBJECT

public:
    // Makes the view of one option.
    using ItemBuilder = std::function<QWidget *(int index, QWidget *parent)>;
    using SelectionCallback = std::function<void(int index)>;

    static constexpr int maxHeight = 260;
    // Room around the card for its shadow.
    static constexpr int shadowMargin = 8;

    SuggestionOptionsView(int count, const ItemBuilder &itemBuilder, SelectionCallback onSelected,
                          int minimumWidth, QWidget *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    int highlighted() const { return m_highlighted; }
    // Moves the highlight by delta options, stopping at the first and the last.
    void moveHighlight(int delta);
    void setHighlighted(int index);
    void choose(int index);
    QWidget *optionAt(int index) const;

    // The card's width for a window of this width and a field of this width.
    int cardWidth(int windowWidth, int fieldWidth) const;
    int cardHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    SelectionCallback m_onSelected;
    int m_minimumWidth;
    int m_highlighted = 0;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QList<QWidget *> m_rows;
};

// Shows a field's completions in a pop-up over its window and lets the person pick
// one with the pointer, or with the arrow keys and Enter, while the field keeps the focus.
class SuggestionPopup : public QObject
{
    Q_OBJECT

public:
    SuggestionPopup(QLineEdit *input, int minimumWidth, QObject *parent = nullptr);
    ~SuggestionPopup() override;

    // Shows these options; none closes the pop-up.
    void show(int count, const SuggestionOptionsView::ItemBuilder &itemBuilder);
    void close();
    bool isOpen() const { return !m_view.isNull(); }
    SuggestionOptionsView *view() const { return m_view; }

signals:
    void chosen(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect placement(const QRect &area, QWidget *overlay) const;

    QLineEdit *m_input;
    int m_minimumWidth;
    QPointer<SuggestionOptionsView> m_view;
};

} // namespace torvana
