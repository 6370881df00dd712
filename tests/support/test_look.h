#pragma once

namespace torvana::test {

// Whether widget tests run with reduced motion, so that nothing animates while they read.
enum class TestMotion { unchanged, reduced };

// The application's theme (palette and style sheet) and, by default, reduced motion.
void applyTestLook(TestMotion motion = TestMotion::reduced);

} // namespace torvana::test
