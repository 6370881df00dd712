#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QPushButton;

namespace torvana {

// The phone editors' view of the chosen recipient: initials, name and the non-empty
// detail lines, with a change button at the row's end, or under it on narrow widths.
class DocumentRecipientSummary : public QWidget
{
    Q_OBJECT

public:
    DocumentRecipientSummary(const QString &name, const QStringList &detailLines, const QString &actionLabel,
                             std::function<void()> onAction, QWidget *parent = nullptr);

    // Absent without an action or its label.
    QPushButton *changeButton() const { return m_change; }
    QStringList shownDetailLines() const { return m_shownLines; }
    bool isButtonBelow() const { return m_below; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QBoxLayout *m_column;
    QBoxLayout *m_row;
    QPushButton *m_change = nullptr;
    QStringList m_shownLines;
    bool m_below = false;
};

} // namespace torvana
