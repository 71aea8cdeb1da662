#include "core/WholeFile.h"

#include <io.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace despachos {

bool WholeFile::refusedForSize(const QFileDevice& /*file*/, int /*systemError*/) {
    return false;
}

bool WholeFile::syncToDisk(QFileDevice& file) {
    const int handle = file.handle();
    if (handle < 0)
        return true;
    const auto system = reinterpret_cast<HANDLE>(::_get_osfhandle(handle));
    if (system == INVALID_HANDLE_VALUE)
        return true;
    if (::FlushFileBuffers(system))
        return true;
    const DWORD error = ::GetLastError();
    // A console or a pipe end has nothing to flush.
    return error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION;
}

} // namespace despachos
