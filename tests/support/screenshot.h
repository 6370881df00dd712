#pragma once

#include <QString>

class QWidget;

namespace torvana::test {

// Saves a PNG of the widget under TORVANA_SCREENSHOT_DIR when that is set;
// answers the file path, or an empty text when nothing was saved.
QString saveScreenshot(QWidget *widget, const QString &name);

} // namespace torvana::test
