#pragma once

#include "pch.h"

#include <QtTest>
#include <QtHttpServer>

// After <QtTest>: a test file's QTEST_MAIN registers the test with its folder's executable.
#include "support/test_registry.h"
