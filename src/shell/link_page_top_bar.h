#pragma once

#include <QWidget>

class QHBoxLayout;

namespace torvana {

class AppBarTitle;

// The white top bar of the pages that links open on their own: an optional leading
// button, then the title.
class LinkPageTopBar : public QWidget
{
    Q_OBJECT

public:
    explicit LinkPageTopBar(const QString &title, QWidget *leading = nullptr, QWidget *parent = nullptr);

    AppBarTitle *title() const { return m_title; }
    // Puts a control before the title (the way back of a page a link opened).
    void setLeading(QWidget *leading);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppBarTitle *m_title;
    QHBoxLayout *m_row;
};

} // namespace torvana
