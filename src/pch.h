#pragma once

// Precompiled for every translation unit of the client.
#include <QtCore>
#include <QtGui>
#include <QtNetwork>
#include <QtWidgets>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
