#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace torvana {

// The frame the documents print a logo in.
inline constexpr int kLogoFrameWidth = 890;
inline constexpr int kLogoFrameHeight = 221;
inline constexpr double kLogoAspectRatio = double(kLogoFrameWidth) / double(kLogoFrameHeight);
// A chosen file may have at most 8 MiB; a prepared PNG, and a file kept as it is, at most 1 MiB.
inline constexpr qint64 kLogoFileByteLimit = 8388608;
inline constexpr qint64 kLogoVariantByteLimit = 1048576;

inline const QString kLogoTooLargeMessage = QStringLiteral("Logo ist zu groß. Bitte maximal 8 MB auswählen.");
inline const QString kLogoEncodeFailedMessage = QStringLiteral("Logo konnte nicht vorbereitet werden.");
inline const QString kLogoStillTooLargeMessage = QStringLiteral("Logo bleibt nach der Optimierung zu groß.");

// One logo the user can take: "Optimiert", "Zugeschnitten" or "Original".
struct PreparedLogo
{
    QString label;
    QByteArray bytes;
    QString dataUrl;
};

struct LogoImageInfo
{
    int width = 0;
    int height = 0;
};

// Everything the confirmation offers, prepared from one file.
struct LogoChoices
{
    LogoImageInfo info;
    PreparedLogo optimised;
    PreparedLogo cropped;
    std::optional<PreparedLogo> original; // only for a file of at most 1 MiB
};

// Where an image of that size lands in the frame: whole with transparent margins, or
// filling it and losing what overflows (cover).
QRectF logoDestinationRect(double width, double height, bool cover);
// True when the image's shape is more than 8 % away from the frame's.
bool logoNeedsCrop(double width, double height);
QString logoDataUrl(const QString &mediaType, const QByteArray &bytes);
// The image bytes of a stored logo: the base64 after the last ","; none when blank, without
// a "," or not base64.
std::optional<QByteArray> decodeLogoDataUrl(const QString &dataUrl);

// The upright size of the image's first frame; throws when it cannot be read or is not a
// PNG, JPEG or WebP picture (by its content, whatever the file is called).
LogoImageInfo decodeLogoImageInfo(const QByteArray &bytes);
// Draws the image into a transparent frame-sized PNG; throws a MessageError with the
// user's text when the PNG cannot be made or stays over 1 MiB.
PreparedLogo prepareLogo(const QByteArray &bytes, bool cover, const QString &label);
// Both variants and the unchanged file, one after the other (blocking). The unchanged
// file's media type is that of the picture's own kind.
LogoChoices prepareLogoChoices(const QByteArray &bytes);
// The same on a worker thread, so the window keeps painting while a large photo is read.
QCoro::Task<LogoChoices> prepareLogoChoicesInBackground(QByteArray bytes);
// The upright picture scaled to fit `bound`, decoded no larger; a null image when it
// cannot be read. The second form decodes on a worker thread.
QImage decodeLogoForDisplay(const QByteArray &bytes, const QSize &bound);
QCoro::Task<QImage> decodeLogoForDisplayInBackground(QByteArray bytes, QSize bound);
// Background preparations whose worker's end has not yet reached the event loop.
int logoPreparationsPending();

} // namespace torvana
