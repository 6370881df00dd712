#pragma once

#include "kit/viewport.h"

#include <QMargins>
#include <QScrollArea>

class QVBoxLayout;

namespace torvana {

class ViewportTracker;

// The scrolling body of a page: frameless and transparent over the page background,
// vertical only, its column padded by the width class's page padding (or another padding
// rule, such as the tool pages').
class PageScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    using PaddingRule = QMargins (*)(AppViewportClass);

    explicit PageScrollArea(QWidget *parent = nullptr, PaddingRule padding = &adaptivePagePadding);

    QWidget *content() const { return m_content; }
    QVBoxLayout *contentLayout() const { return m_column; }

private:
    QWidget *m_content;
    QVBoxLayout *m_column;
    ViewportTracker *m_viewport;
};

} // namespace torvana
