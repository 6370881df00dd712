#pragma once

#include "kit/shell_icons.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace torvana {

class ButtonBusyState;

// Whether the widget has focus that came from the keyboard, the only focus worth a ring.
bool showsFocusRing(const QWidget *widget);
// The text of a count badge: the count, or "99+" above 99.
QString countBadgeText(int count);
// A red count pill whose right edge and top sit at the anchor.
void paintCountBadge(QPainter &painter, const QPointF &topRight, int count);

// An icon button of the shell's headers. `plain` is a round icon button that shows a
// soft circle under the pointer; `tile` is the 48 × 48 rounded square of the desktop
// header, filled and bordered while enabled and grey without an action.
class ShellIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Look { plain, tile };

    ShellIconButton(Icon icon, const QString &label, Look look, QWidget *parent = nullptr);
    ~ShellIconButton() override;

    void setAccent(std::optional<QColor> accent);
    void setIconPixelSize(int size);
    // A count of 0 shows no badge.
    void setBadgeCount(int count);
    int badgeCount() const { return m_badgeCount; }
    // Shows a turning progress ring in place of the icon.
    void setBusy(bool busy);
    bool isBusy() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Icon m_icon;
    Look m_look;
    std::optional<QColor> m_accent;
    int m_iconSize;
    int m_badgeCount = 0;
    bool m_hovered = false;
    ButtonBusyState *m_busy;
};

} // namespace torvana
