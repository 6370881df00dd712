#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace torvana {

class AppBarTitle;

// The top bar of a document dialog that fills the screen: a close cross at the leading
// edge and the two-line title beside it, closed by a thin line.
class DocumentFlowAppBar : public QWidget
{
    Q_OBJECT

public:
    // Without onClose the close button shows disabled. `primary` marks the bar of a
    // dialog that fills the screen; a desktop window has no system bar to make room for.
    DocumentFlowAppBar(const QString &title, const QString &subtitle, std::function<void()> onClose,
                       bool primary = false, QWidget *parent = nullptr);

    QToolButton *closeButton() const { return m_close; }
    AppBarTitle *titleWidget() const { return m_title; }
    bool isPrimary() const { return m_primary; }
    // Closing is switched off while a dialog cannot be left.
    void setCloseEnabled(bool enabled);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *m_close;
    AppBarTitle *m_title;
    std::function<void()> m_onClose;
    bool m_primary;
};

} // namespace torvana
