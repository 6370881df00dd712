#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <vector>

class QWidget;

namespace torvana {

// Keeps widgets floating above the content of one top-level window: snack messages,
// modal layers for dialogs and bottom sheets. Overlays are children of the window,
// stacked by level above everything else and placed again whenever the window
// changes size. One host per window, made on first use.
class OverlayHost : public QObject
{
    Q_OBJECT

public:
    // Where an overlay goes inside the window's rectangle.
    using Placement = std::function<QRect(const QRect &area, QWidget *overlay)>;

    static constexpr int ModalLevel = 200;
    // Above modal layers: a warning raised from inside a sheet or dialog must be seen.
    static constexpr int SnackLevel = 300;

    static OverlayHost *of(QWidget *widget);

    QWidget *hostWindow() const;

    // The overlay becomes a child of the window; it leaves the host when it is deleted.
    void addOverlay(QWidget *overlay, int level, Placement placement);
    // Places every overlay anew, from the lowest level up; an overlay whose size wish or
    // content changed calls it.
    void relayout();
    void relayout(QWidget *overlay);
    // Live overlays from the lowest to the highest.
    QList<QWidget *> overlays() const;

    static Placement fill();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OverlayHost(QWidget *window);
    void restack();

    struct Item
    {
        QPointer<QWidget> widget;
        int level = 0;
        Placement placement;
    };
    std::vector<Item> m_items;
    bool m_restacking = false;
    bool m_relayouting = false;
};

} // namespace torvana
