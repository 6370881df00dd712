/*
 * Renders a widget to a PNG file, in runs whose environment names a target directory.
 */
#include "support/screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace torvana::test {

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TORVANA_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return {};
    // Made first, as saving a pixmap creates no missing folders.
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path, "PNG") ? path : QString();
}

} // namespace torvana::test
