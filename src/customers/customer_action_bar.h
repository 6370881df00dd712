#pragma once

#include <QPointer>
#include <QWidget>

class QBoxLayout;

namespace torvana {

// The bar of a customer page's main action on handsets: the primary button alone, or a
// secondary control beside it when the bar is wide enough, else stacked under it.
// Docked at the bottom it has a white ground with a line above; inline it is bare.
class CustomerActionBar : public QWidget
{
    Q_OBJECT

public:
    CustomerActionBar(QWidget *primary, QWidget *secondary, bool equalWidths, bool inlineBar,
                      QWidget *parent = nullptr);

    // Whether a page of this window should dock its bar at the bottom.
    static bool docked(const QWidget *context);
    // Whether the two controls stand in one row at the given bar width.
    static bool sideBySide(int width, bool equalWidths);

    bool isSideBySide() const { return m_sideBySide; }
    QWidget *primary() const { return m_primary; }
    QWidget *secondary() const { return m_secondary; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QPointer<QWidget> m_primary;
    QPointer<QWidget> m_secondary;
    bool m_equalWidths;
    bool m_inline;
    bool m_sideBySide = false;
    bool m_arranged = false;
    QBoxLayout *m_layout;
};

} // namespace torvana
