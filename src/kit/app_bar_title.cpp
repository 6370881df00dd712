/*
 * Stacks a title and an optional subtitle as single-line labels. Both fonts come from
 * scaledFont(), which either leaves scaling to kitFont or applies a capped text scale itself.
 */
#include "kit/app_bar_title.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QVBoxLayout>

namespace torvana {

namespace {

QFont scaledFont(double size, int weight, double maxTextScale)
{
    // Zero or less means no cap.
    if (maxTextScale <= 0)
        return kitFont(size, weight);
    // With a cap of 1.3, a text scale of 1.5 turns size 17 into 22.1, while a scale of 1.1 stays
    // below the cap and gives 18.7.
    const double scale = std::min(DisplaySettings::instance().textScale(), maxTextScale);
    return kitFont(size * scale, weight, false);
}

} // namespace

AppBarTitle::AppBarTitle(const QString &title, const QString &subtitle, QWidget *parent, double maxTextScale)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("app-bar-title"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    m_title = new TextLabel(title, this);
    m_title->setObjectName(QStringLiteral("app-bar-title-title"));
    m_title->setFont(scaledFont(17, 700, maxTextScale));
    m_title->setTextColor(colors::ink);
    m_title->setWrapping(false);
    m_title->setMaxLines(1);
    m_title->setAccessibleDescription(QStringLiteral("Überschrift"));
    column->addWidget(m_title);
    // A blank subtitle creates no label, so m_subtitle stays null and callers of subtitleLabel()
    // have to check for that.
    if (!subtitle.trimmed().isEmpty()) {
        m_subtitle = new TextLabel(subtitle, this);
        m_subtitle->setObjectName(QStringLiteral("app-bar-title-subtitle"));
        m_subtitle->setFont(scaledFont(13, 400, maxTextScale));
        m_subtitle->setTextColor(colors::muted);
        m_subtitle->setWrapping(false);
        m_subtitle->setMaxLines(1);
        column->addWidget(m_subtitle);
    }
}

AppBarTitle *startAppBarTitle(const QString &title, const QString &subtitle, QWidget *parent)
{
    return new AppBarTitle(title, subtitle, parent, 1.3);
}

} // namespace torvana
