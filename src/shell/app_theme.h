#pragma once

#include "kit/theme_tokens.h"
#include "shell/torvana_brand_theme.h"

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QPalette>
#include <QString>

#include <optional>

namespace torvana {

class AppController;

// The colour roles of the theme: a light scheme made from the primary colour as seed
// by tonal palettes, with the client's fixed roles set over it.
struct ThemeColorScheme
{
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
};

// The one light theme of the client, as a value: the palette and style sheet that
// apply it, and the colours and metrics that widgets painting themselves read.
struct TorvanaTheme
{
    std::optional<TorvanaBrandTheme> brand;
    ThemeColorScheme scheme;
    QColor primary;
    QColor darkTone;  // floating field labels, selected navigation labels
    QColor lightTone; // navigation indicator
    ThemeRadii radii;
    QPalette palette;
    QString styleSheet;
    QFont font;

    // Component metrics that have no style sheet property.
    static constexpr int navigationBarHeight = 66;
    static constexpr int navigationIconSelected = 25;
    static constexpr int navigationIconPlain = 23;
    static constexpr int navigationLabelSize = 11;
    static constexpr int appBarTitleSize = 20;
};

// The theme, with a company's brand colours when one is given.
TorvanaTheme buildTorvanaTheme(const std::optional<TorvanaBrandTheme> &brand = std::nullopt);

// Loads the bundled font, then makes the theme the application's: style, palette,
// style sheet, font and the radii the kit paints with.
void applyTorvanaTheme(const TorvanaTheme &theme);

// Registers the bundled Noto Sans; answers whether the family can be used.
bool loadTorvanaFonts();

// True when a company is selected and its "whiteLabelEnabled" is the JSON value true.
bool whiteLabelActiveFor(const std::optional<QJsonObject> &selectedCompany);
bool whiteLabelActiveFor(const AppController &controller);
// The selected company's brand while white-label branding is active, else none.
std::optional<TorvanaBrandTheme> whiteLabelBrandFor(const std::optional<QJsonObject> &selectedCompany);
std::optional<TorvanaBrandTheme> whiteLabelBrandFor(const AppController &controller);

} // namespace torvana
