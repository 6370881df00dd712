#pragma once

#include <QWidget>

class QVBoxLayout;

namespace torvana {

class PageScrollArea;

// The stand-in of an area that is not available yet: its title and a short note that
// it follows soon. Pushed on its own above another page it gets a top bar with a back
// button; inside the shell or another frame it is just the content.
class PlaceholderPage : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderPage(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    PageScrollArea *scrollArea() const { return m_scroll; }
    // Whether the page shows its own top bar (it was pushed above another page).
    bool hasTopBar() const;

    static inline const QString kNote = QStringLiteral("Dieser Bereich folgt in Kürze.");

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateTopBar();

    QString m_title;
    QVBoxLayout *m_column;
    QWidget *m_topBar = nullptr;
    PageScrollArea *m_scroll;
};

} // namespace torvana
