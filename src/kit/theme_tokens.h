#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPalette;
class QWidget;

namespace torvana {

// The fixed colours of the client. The theme replaces only the primary colour and its
// two tones with a company's brand colours; everything here stays as it is.
namespace colors {
inline const QColor primary{0x14, 0x63, 0xFF};        // default primary, accent blue
inline const QColor darkTone{0x0A, 0x43, 0xBE};       // default dark tone
inline const QColor lightTint{0xEA, 0xF1, 0xFF};      // default light tone, icon tiles
inline const QColor ink{0x08, 0x13, 0x31};            // text, titles, values
inline const QColor muted{0x5D, 0x69, 0x85};          // labels, messages, icons
inline const QColor hint{0x8A, 0x96, 0xAD};           // field hints
inline const QColor pageBackground{0xF7, 0xF9, 0xFC}; // behind every page
inline const QColor tile{0xF5, 0xF8, 0xFF};           // fields, icon buttons, chips, tiles
inline const QColor line{0xDD, 0xE4, 0xEE};           // card borders, dividers
inline const QColor fieldBorder{0xD7, 0xDF, 0xEA};    // fields, outlined buttons, chips
inline const QColor green{0x0E, 0x7C, 0x43};
inline const QColor red{0xD1, 0x1F, 0x35};
inline const QColor amber{0xB4, 0x53, 0x09};
inline const QColor blueGrey{0x60, 0x7D, 0x8B};        // drafts and other statuses not yet in play
inline const QColor slate{0x66, 0x70, 0x85};           // ended and archived series
inline const QColor destructiveRed{0xB8, 0x12, 0x24};  // destructive rows, count badges
inline const QColor destructiveTint{0xFF, 0xE8, 0xEA}; // behind failure notes, destructive icons
inline const QColor successInk{0x0D, 0x7A, 0x3D};      // success notes and rules met
inline const QColor successTint{0xE8, 0xF8, 0xEE};     // behind success notes
inline const QColor caption{0x46, 0x53, 0x6F};         // field captions, captions above a choice
inline const QColor fieldError{0xF2, 0x26, 0x3C};      // borders of fields in error
inline const QColor tintBorder{0xCB, 0xDD, 0xFF};      // borders of light-tinted tiles and info notes
inline const QColor disabledTile{0xEE, 0xF1, 0xF6};    // tiles without an action
inline const QColor warningGround{0xFF, 0xF5, 0xDF};   // warning notes
inline const QColor warningEdge{0xC2, 0x9A, 0x45};     // warning note borders, used translucent
inline const QColor warningInk{0x5F, 0x4A, 0x18};      // text on warning notes
inline const QColor warningIcon{0xB9, 0x6B, 0x04};     // icons on warning notes
inline const QColor calmGreen{0x2D, 0x6A, 0x5B};       // success tiles, used translucent
inline const QColor calmGreenInk{0x1F, 0x5C, 0x4C};    // icons on success tiles
inline const QColor reviewGreen{0x18, 0xA9, 0x57};     // a finished review, "Geprüft"
inline const QColor reviewAmber{0xF5, 0x9E, 0x0B};     // warnings in an editor's review card
inline const QColor white{0xFF, 0xFF, 0xFF};
} // namespace colors

// The colour with its alpha channel set to alpha of 255.
QColor withAlpha(const QColor &color, int alpha);
// The linear blend from a (t = 0) to b (t = 1), per channel.
QColor blend(const QColor &a, const QColor &b, double t);

// The dark tone, light tone and primary colour of the current theme's primary colour;
// icon tiles, badges and highlights take them so that brand colours reach them.
struct PrimaryTones
{
    QColor dark;
    QColor light;
    QColor primary;
};

PrimaryTones themePrimaryTones(const QColor &primary);
// Reads the primary colour of the palette (its highlight colour).
PrimaryTones themePrimaryTones(const QPalette &palette);
PrimaryTones themePrimaryTones(const QWidget *context);

// Corner radii of the theme; a compact brand style makes them smaller.
struct ThemeRadii
{
    int control = 12; // fields, buttons, snack messages
    int card = 16;    // cards, floating action button
    int chip = 10;
    int dialog = 20;
    int sheet = 24; // top corners of bottom sheets

    bool operator==(const ThemeRadii &) const = default;
};

ThemeRadii standardRadii();
ThemeRadii compactRadii();
// The radii of the theme in use; the theme set-up changes them.
const ThemeRadii &currentRadii();
void setCurrentRadii(const ThemeRadii &radii);

// The one font family of the client.
inline const QString fontFamily = QStringLiteral("Noto Sans");

// A font of the family at the size in logical pixels and the weight (400 regular,
// 600 semi-bold, 700 bold), grown by the user's text scale unless told otherwise.
QFont kitFont(double pixelSize, int weight = 400, bool followsTextScale = true);

// The text styles of the theme.
enum class TextStyle {
    display,    // 34 bold
    headline,   // 26 bold
    title,      // 20 bold
    titleSmall, // 16 bold
    bodyLarge,  // 15 regular
    body,       // 14 regular
    label,      // 14 bold
};

QFont textStyleFont(TextStyle style);
// Line height as a multiple of the font size.
double textStyleLineHeight(TextStyle style);

} // namespace torvana
