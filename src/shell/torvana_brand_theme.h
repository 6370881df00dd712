#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>

namespace torvana {

// The white-label colours of one company, as the theme uses them.
struct TorvanaBrandTheme
{
    QColor primary; // the secondary colour made accessible
    QColor soft;    // the secondary colour 82 % of the way to white
    QColor dark;    // the accessible primary 25 % of the way to black
    QColor accent;
    bool compact = false; // brand style "COMPACT": smaller corners

    static TorvanaBrandTheme fromCompany(const QJsonObject &company);

    bool operator==(const TorvanaBrandTheme &other) const;
    bool operator!=(const TorvanaBrandTheme &other) const { return !(*this == other); }
};

size_t qHash(const TorvanaBrandTheme &brand, size_t seed = 0);

// The trimmed text upper-cased when it is "#" and six hex digits, else "#1463FF".
QString normalizeBrandHexColor(const QString &text);
// Darkens the colour in 6 % steps until white text on it reaches a contrast of 4.5.
QString accessibleBrandHex(const QString &hex);

} // namespace torvana
