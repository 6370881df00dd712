/*
 * Hands out the opener for addresses: the replacement while one is set, otherwise one system
 * opener created on first use.
 */
#include "platform/external_url.h"

#include <QDesktopServices>

namespace torvana {

namespace {

ExternalUrlOpener *replacement = nullptr;

} // namespace

QCoro::Task<bool> SystemUrlOpener::open(QUrl url)
{
    co_return QDesktopServices::openUrl(url);
}

ExternalUrlOpener &externalUrlOpener()
{
    static SystemUrlOpener system;
    return replacement ? *replacement : system;
}

void setExternalUrlOpener(ExternalUrlOpener *opener)
{
    replacement = opener;
}

} // namespace torvana
