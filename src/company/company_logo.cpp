#include "company/company_logo.h"

#include "core/message_error.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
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

std::shared_ptr<LogoWorkerWait> waitForLogoWorker(QThread *worker)
{
    auto wait = std::make_shared<LogoWorkerWait>();
    ++pendingLogoPreparations;
    QObject::connect(
        worker, &QThread::finished, QCoreApplication::instance(),
        [wait] {
            wait->ended = true;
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

QString logoMediaTypeForFileName(const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    return QStringLiteral("image/png");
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
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        throwLogoDecodeError();
    return {size.width(), size.height()};
}

PreparedLogo prepareLogo(const QByteArray &bytes, bool cover, const QString &label)
{
    QByteArray png;
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty())
            throwLogoDecodeError();
        const QRectF target = logoDestinationRect(size.width(), size.height(), cover);
        // A photo far larger than the frame is decoded at about the size it is drawn, which
        // keeps a 6000 × 4000 picture from taking a hundred megabytes.
        if (target.width() < size.width() && target.height() < size.height())
            reader.setScaledSize(QSize(int(std::ceil(target.width())), int(std::ceil(target.height()))));
        QImage frame(kLogoFrameWidth, kLogoFrameHeight, QImage::Format_ARGB32_Premultiplied);
        {
            const QImage decoded = reader.read();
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

LogoChoices prepareLogoChoices(const QByteArray &bytes, const QString &mediaType)
{
    LogoChoices choices;
    choices.info = decodeLogoImageInfo(bytes);
    choices.optimised = prepareLogo(bytes, false, QStringLiteral("Optimiert"));
    choices.cropped = prepareLogo(bytes, true, QStringLiteral("Zugeschnitten"));
    if (bytes.size() <= kLogoVariantByteLimit)
        choices.original = PreparedLogo{QStringLiteral("Original"), bytes, logoDataUrl(mediaType, bytes)};
    return choices;
}

QCoro::Task<LogoChoices> prepareLogoChoicesInBackground(QByteArray bytes, QString mediaType)
{
    struct Outcome
    {
        LogoChoices choices;
        std::exception_ptr failure;
    };
    auto outcome = std::make_shared<Outcome>();
    auto input = std::make_shared<std::pair<QByteArray, QString>>(std::move(bytes), std::move(mediaType));
    // The thread owns what it reads and writes; it goes once it has finished, also when
    // the page that waits for it has gone.
    QThread *worker = QThread::create([outcome, input] {
        try {
            outcome->choices = prepareLogoChoices(input->first, input->second);
        } catch (...) {
            outcome->failure = std::current_exception();
        }
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    const LogoWorkerWaitGuard guard{waitForLogoWorker(worker)};
    registerLogoWorker(worker);
    worker->start();
    const LogoWorkerEnd ended{guard.wait.get()};
    co_await ended;
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    co_return std::move(outcome->choices);
}

} // namespace torvana
