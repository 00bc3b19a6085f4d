// The guard of the window's handlers.
#include "presenter/Guarded.h"

#include <cstdio>
#include <new>

#include "conversion/RunMessages.h"
#include "platform/Application.h"
#include "platform/Exceptions.h"

namespace {

// The exception display must not throw out of a handler either.
void ShowFailure(const std::exception& e) noexcept {
    try {
        ShowException(e);
    } catch (...) {
        std::fputs("fromv075tov08: an error could not be shown\n", stderr);
    }
}

}  // namespace

bool Guarded(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::bad_alloc&) {
        try {
            ShowFailure(Exception(runmsg::OutOfMemory()));
        } catch (const std::bad_alloc&) {
            std::fputs("fromv075tov08: out of memory\n", stderr);
        }
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
    return false;
}
