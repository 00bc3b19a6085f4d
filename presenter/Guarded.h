// The guard around everything a window does for the user: no exception may leave a window
// procedure or a slot. Tested by window_run_test and presenter_test.
#pragma once

#include <functional>

// Runs body. An exception that leaves it goes to the application's exception display
// (platform/Application.h), a std::bad_alloc as runmsg::OutOfMemory. True when body returned
// normally.
bool Guarded(const std::function<void()>& body);
