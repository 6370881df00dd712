#pragma once

#include "kit/icons.h"

#include <QString>

#include <functional>

class QWidget;

namespace torvana {

// What the head of a wide dialog shows and how its parts are found.
struct DialogDesktopHeaderContent
{
    IconKind icon = IconKind::mail;
    QString title;
    // One muted line under the title; left out when empty.
    QString subtitle;
    QString titleKey;
    QString subtitleKey;
    QString closeKey;
    QString closeLabel = QStringLiteral("Dialog schließen");
    bool closeEnabled = true;
};

// The head of a wide dialog: an icon tile, the title with its subtitle, and the close
// control at the top right, which runs `onClose`.
QWidget *createDialogDesktopHeader(const DialogDesktopHeaderContent &content, std::function<void()> onClose,
                                   QWidget *parent);

} // namespace torvana
