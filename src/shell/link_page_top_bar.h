#pragma once

#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppBarTitle *m_title;
};

} // namespace torvana
