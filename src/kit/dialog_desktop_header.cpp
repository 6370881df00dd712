/*
 * Builds the head of a desktop dialog: an icon, the title above an optional subtitle, and a close
 * button that runs the given callback. The header owns all the widgets, and their object names
 * come from the content, so a caller can look them up by those keys.
 */
#include "kit/dialog_desktop_header.h"

#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

QWidget *createDialogDesktopHeader(const DialogDesktopHeaderContent &content, std::function<void()> onClose,
                                   QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 20, 16, 16);
    row->setSpacing(14);
    row->addWidget(new IconTile(content.icon, 44, 22, colors::primary, header), 0, Qt::AlignTop);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new TextLabel(content.title, header);
    title->setObjectName(content.titleKey);
    title->setTextFont(20, 700);
    title->setTextColor(colors::ink);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    titles->addWidget(title);
    // Without a subtitle no label is made, so neither an empty line nor its spacing remains.
    if (!content.subtitle.isEmpty()) {
        auto *subtitle = new TextLabel(content.subtitle, header);
        subtitle->setObjectName(content.subtitleKey);
        subtitle->setTextFont(14, 400);
        subtitle->setTextColor(colors::muted);
        subtitle->setMaxLines(1);
        // Ignoring the hinted width keeps a long subtitle from widening the dialog; it gets
        // whatever width the column has.
        subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        titles->addWidget(subtitle);
    }
    row->addLayout(titles, 1);

    auto *close = new QToolButton(header);
    close->setObjectName(content.closeKey);
    close->setToolTip(content.closeLabel);
    // The button shows only an icon, so its name for screen readers has to be set.
    close->setAccessibleName(content.closeLabel);
    close->setIcon(kitIcon(IconKind::close, colors::ink));
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(40, 40);
    close->setAutoRaise(true);
    close->setEnabled(content.closeEnabled);
    // The lambda owns the callback and calls it unchecked, so onClose must hold a function.
    QObject::connect(close, &QToolButton::clicked, header, [onClose = std::move(onClose)] { onClose(); });
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

} // namespace torvana
