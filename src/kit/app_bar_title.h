#pragma once

#include <QWidget>

namespace torvana {

class TextLabel;

// The title of an app bar over an optional subtitle, each on one line cut with an
// ellipsis.
class AppBarTitle : public QWidget
{
    Q_OBJECT

public:
    // The text scale is limited to maxTextScale; 0 follows the setting without a limit.
    AppBarTitle(const QString &title, const QString &subtitle = QString(), QWidget *parent = nullptr,
                double maxTextScale = 0);

    TextLabel *titleLabel() const { return m_title; }
    // Absent when the subtitle is empty.
    TextLabel *subtitleLabel() const { return m_subtitle; }

private:
    TextLabel *m_title;
    TextLabel *m_subtitle = nullptr;
};

// The app-bar title of the start-like pages, whose text grows at most 1.3 times.
AppBarTitle *startAppBarTitle(const QString &title, const QString &subtitle = QString(),
                              QWidget *parent = nullptr);

} // namespace torvana
