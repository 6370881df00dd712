#pragma once

// Precompiled for every source of the demo service.
#include <QtCore>
#include <QtNetwork>

#include <QAbstractHttpServer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
