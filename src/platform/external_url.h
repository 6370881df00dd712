#pragma once

#include <QUrl>

#include <QCoro/QCoroTask>

namespace torvana {

// Opens an address with the system's default handler and answers whether it did.
// Tests put their own opener in place of the system's.
class ExternalUrlOpener
{
public:
    virtual ~ExternalUrlOpener() = default;
    virtual QCoro::Task<bool> open(QUrl url) = 0;
};

// The system's handler (QDesktopServices).
class SystemUrlOpener : public ExternalUrlOpener
{
public:
    QCoro::Task<bool> open(QUrl url) override;
};

// The opener in use; the system's unless a test set another.
ExternalUrlOpener &externalUrlOpener();
// Not owned; nullptr restores the system's opener.
void setExternalUrlOpener(ExternalUrlOpener *opener);

} // namespace torvana
