#pragma once

#include <QWidget>

class QVBoxLayout;

namespace torvana {

class TextLabel;
class ViewportTracker;

// The title block at the top of a page: title, subtitle below it.
class PageHeader : public QWidget
{
    Q_OBJECT

public:
    PageHeader(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }

private:
    void applyViewport();

    TextLabel *m_title;
    TextLabel *m_subtitle;
    QVBoxLayout *m_column;
    ViewportTracker *m_viewport;
};

} // namespace torvana
