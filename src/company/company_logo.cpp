#include "company/company_logo.h"

#include "core/message_error.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QThread>

#include <QCoro/QCoroTask>

#include <cmath>
#include <coroutine>
#include <memory>
#include <utility>

namespace torvana {

namespace {

// A failure the user sees as the general fallback: the decoder's own words are technical.
class LogoDecodeError : public MessageError
{
public:
    LogoDecodeError() : MessageError(QString()) {}
};

// Workers still decoding when the application ends are waited for before it tears down: a
// decoder running on while the image plugins and the main thread's data go away crashes.
QList<QPointer<QThread>> logoWorkers;

void waitForLogoWorkers()
{
    QList<QPointer<QThread>> running;
    running.swap(logoWorkers);
    for (const QPointer<QThread> &worker : running) {
        if (worker)
            worker->wait();
    }
}

// Waiting for a logo worker to end. QThread::finished can come before isFinished() turns
// true, so a wait that looks at the thread after starting it can miss the end and never
// resume. This one is connected before the thread starts and resumes from the event loop.
struct LogoWorkerWait
{
    bool ended = false;
    std::coroutine_handle<> waiting;
};

int pendingLogoPreparations = 0;

std::shared_ptr<LogoWorkerWait> waitForLogoWorker(QThread *worker, bool preparation)
{
    auto wait = std::make_shared<LogoWorkerWait>();
    if (preparation)
        ++pendingLogoPreparations;
    QObject::connect(
        worker, &QThread::finished, QCoreApplication::instance(),
        [wait, preparation] {
            wait->ended = true;
            if (preparation)
                --pendingLogoPreparations;
            if (const std::coroutine_handle<> waiting = std::exchange(wait->waiting, {}))
                waiting.resume();
        },
        Qt::QueuedConnection);
    return wait;
}

// A coroutine that goes away while waiting is not resumed.
struct LogoWorkerWaitGuard
{
    std::shared_ptr<LogoWorkerWait> wait;
    ~LogoWorkerWaitGuard() { wait->waiting = {}; }
};

// Trivially copyable, since the coroutine machinery copies what it awaits.
struct LogoWorkerEnd
{
    LogoWorkerWait *wait;
    bool await_ready() const noexcept { return wait->ended; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { wait->waiting = handle; }
    void await_resume() const noexcept {}
};

void registerLogoWorker(QThread *worker)
{
    static const bool registered = [] {
        qAddPostRoutine(waitForLogoWorkers);
        return true;
    }();
    Q_UNUSED(registered);
    logoWorkers.removeAll(QPointer<QThread>());
    logoWorkers.append(worker);
}

[[noreturn]] void throwLogoDecodeError()
{
    throw LogoDecodeError();
}

[[noreturn]] void throwLogoMessage(const QString &message)
{
    throw MessageError(message);
}

// The decoder may allocate at most this many megabytes for one picture; a larger one is
// refused rather than taking the memory.
constexpr int kLogoDecodeAllocationLimitMb = 256;

// The kinds the picker offers, by the decoder's name for them.
std::optional<QString> logoMediaTypeForFormat(const QByteArray &format)
{
    if (format == "png")
        return QStringLiteral("image/png");
    if (format == "jpeg" || format == "jpg")
        return QStringLiteral("image/jpeg");
    if (format == "webp")
        return QStringLiteral("image/webp");
    return std::nullopt;
}

// A PNG, JPEG or WebP picture as the decoder sees it. The kind comes from the content and
// fixes the decoder, so a file of any other kind (a bitmap or a drawing named .png) is
// refused instead of reaching whichever plugin can read it. Sizes are upright: a photo
// whose orientation tag turns it is measured and drawn as it is shown.
class LogoImageSource
{
public:
    explicit LogoImageSource(const QByteArray &bytes)
    {
        m_buffer.setData(bytes);
        m_buffer.open(QIODevice::ReadOnly);
        const QByteArray format = QImageReader::imageFormat(&m_buffer);
        const std::optional<QString> mediaType = logoMediaTypeForFormat(format);
        if (!mediaType)
            throwLogoDecodeError();
        m_mediaType = *mediaType;
        m_buffer.seek(0);
        m_reader.setDevice(&m_buffer);
        m_reader.setFormat(format);
        m_reader.setAutoDetectImageFormat(false);
        m_reader.setAllocationLimit(kLogoDecodeAllocationLimitMb);
        m_reader.setAutoTransform(true);
        const QSize stored = m_reader.size();
        if (!stored.isValid() || stored.isEmpty())
            throwLogoDecodeError();
        m_turned = m_reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        m_upright = m_turned ? stored.transposed() : stored;
    }

    QString mediaType() const { return m_mediaType; }
    QSize uprightSize() const { return m_upright; }

    // The upright picture, decoded at about `upright` when that is smaller than the picture.
    QImage read(const QSize &upright)
    {
        if (upright.width() < m_upright.width() && upright.height() < m_upright.height())
            m_reader.setScaledSize(m_turned ? upright.transposed() : upright);
        return m_reader.read();
    }

private:
    QBuffer m_buffer;
    QImageReader m_reader;
    QString m_mediaType;
    QSize m_upright;
    bool m_turned = false;
};

// Runs the work on a thread of its own and resumes once it has ended; the thread goes
// once it has finished, also when the page that waits for it has gone. Preparations are
// counted for logoPreparationsPending(); decoding a logo to show it is not.
QCoro::Task<void> runLogoWork(std::function<void()> work, bool preparation)
{
    QThread *worker = QThread::create(std::move(work));
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    const LogoWorkerWaitGuard guard{waitForLogoWorker(worker, preparation)};
    registerLogoWorker(worker);
    worker->start();
    const LogoWorkerEnd ended{guard.wait.get()};
    co_await ended;
}

} // namespace

int logoPreparationsPending()
{
    return pendingLogoPreparations;
}

QRectF logoDestinationRect(double width, double height, bool cover)
{
    if (width <= 0 || height <= 0)
        return QRectF(0, 0, kLogoFrameWidth, kLogoFrameHeight);
    const double sx = kLogoFrameWidth / width;
    const double sy = kLogoFrameHeight / height;
    const double scale = cover ? std::max(sx, sy) : std::min(sx, sy);
    const double drawnWidth = width * scale;
    const double drawnHeight = height * scale;
    return QRectF((kLogoFrameWidth - drawnWidth) / 2, (kLogoFrameHeight - drawnHeight) / 2, drawnWidth,
                  drawnHeight);
}

bool logoNeedsCrop(double width, double height)
{
    if (height <= 0)
        return true;
    return std::abs(width / height - kLogoAspectRatio) / kLogoAspectRatio > 0.08;
}

QString logoDataUrl(const QString &mediaType, const QByteArray &bytes)
{
    return QStringLiteral("data:") + mediaType + QStringLiteral(";base64,") +
           QString::fromLatin1(bytes.toBase64());
}

std::optional<QByteArray> decodeLogoDataUrl(const QString &dataUrl)
{
    if (dataUrl.trimmed().isEmpty() || !dataUrl.contains(QLatin1Char(',')))
        return std::nullopt;
    const QString encoded = dataUrl.mid(dataUrl.lastIndexOf(QLatin1Char(',')) + 1).trimmed();
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

LogoImageInfo decodeLogoImageInfo(const QByteArray &bytes)
{
    // The header is enough for the size; a file whose pixels do not decode is refused later.
    const LogoImageSource source(bytes);
    return {source.uprightSize().width(), source.uprightSize().height()};
}

PreparedLogo prepareLogo(const QByteArray &bytes, bool cover, const QString &label)
{
    QByteArray png;
    {
        LogoImageSource source(bytes);
        const QSize size = source.uprightSize();
        const QRectF target = logoDestinationRect(size.width(), size.height(), cover);
        QImage frame(kLogoFrameWidth, kLogoFrameHeight, QImage::Format_ARGB32_Premultiplied);
        {
            // A photo far larger than the frame is decoded at about the size it is drawn, which
            // keeps a 6000 × 4000 picture from taking a hundred megabytes.
            const QImage decoded =
                source.read(QSize(int(std::ceil(target.width())), int(std::ceil(target.height()))));
            if (decoded.isNull())
                throwLogoDecodeError();
            frame.fill(Qt::transparent);
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setClipRect(QRect(0, 0, kLogoFrameWidth, kLogoFrameHeight));
            painter.drawImage(target, decoded);
        }
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        QImageWriter writer(&out, "png");
        if (!writer.write(frame))
            png.clear();
    }
    if (png.isEmpty())
        throwLogoMessage(kLogoEncodeFailedMessage);
    if (png.size() > kLogoVariantByteLimit)
        throwLogoMessage(kLogoStillTooLargeMessage);
    return {label, png, logoDataUrl(QStringLiteral("image/png"), png)};
}

LogoChoices prepareLogoChoices(const QByteArray &bytes)
{
    LogoChoices choices;
    const QString mediaType = LogoImageSource(bytes).mediaType();
    choices.info = decodeLogoImageInfo(bytes);
    choices.optimised = prepareLogo(bytes, false, QStringLiteral("Optimiert"));
    choices.cropped = prepareLogo(bytes, true, QStringLiteral("Zugeschnitten"));
    if (bytes.size() <= kLogoVariantByteLimit)
        choices.original = PreparedLogo{QStringLiteral("Original"), bytes, logoDataUrl(mediaType, bytes)};
    return choices;
}

QImage decodeLogoForDisplay(const QByteArray &bytes, const QSize &bound)
{
    try {
        LogoImageSource source(bytes);
        return source.read(source.uprightSize().scaled(bound, Qt::KeepAspectRatio));
    } catch (const MessageError &) {
        return QImage();
    }
}

QCoro::Task<LogoChoices> prepareLogoChoicesInBackground(QByteArray bytes)
{
    struct Outcome
    {
        QByteArray bytes;
        LogoChoices choices;
        std::exception_ptr failure;
    };
    auto outcome = std::make_shared<Outcome>();
    outcome->bytes = std::move(bytes);
    std::function<void()> work = [outcome] {
        try {
            outcome->choices = prepareLogoChoices(outcome->bytes);
        } catch (...) {
            outcome->failure = std::current_exception();
        }
    };
    co_await runLogoWork(std::move(work), true);
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    co_return std::move(outcome->choices);
}

QCoro::Task<QImage> decodeLogoForDisplayInBackground(QByteArray bytes, QSize bound)
{
    struct Outcome
    {
        QByteArray bytes;
        QSize bound;
        QImage image;
    };
    auto outcome = std::make_shared<Outcome>();
    outcome->bytes = std::move(bytes);
    outcome->bound = bound;
    std::function<void()> work = [outcome] { outcome->image = decodeLogoForDisplay(outcome->bytes, outcome->bound); };
    co_await runLogoWork(std::move(work), false);
    co_return std::move(outcome->image);
}

} // namespace torvana
