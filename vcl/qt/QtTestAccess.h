// For tests and benchmarks: the widgets behind the class library's controls
// and Qt's texts (QtBridge.h), and the switches only a test turns.
#pragma once
#include "QtBridge.h"

namespace vcl::qt {

// The test's word on whether a screen reader listens (ScreenReaderListens).
void SetScreenReaderListening(bool on);

} // namespace vcl::qt
