// The file services' fixture, shared by platform_test.cpp (every system) and the part of the same
// test program each system adds: platform_posix_test.cpp, platform_windows_test.cpp.
#pragma once

#include "tests/TestSupport.h"

class FilesTest : public TempDirTest {};
