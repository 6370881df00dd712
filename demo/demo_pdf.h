#pragma once

#include <QByteArray>
#include <QStringList>

namespace torvana::demo {

// A small, valid one-page A4 PDF showing the lines in Helvetica (Latin-1 text only).
QByteArray demoPdf(const QStringList &lines);

} // namespace torvana::demo
