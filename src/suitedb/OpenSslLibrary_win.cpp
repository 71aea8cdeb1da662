/*
 * Builds the DLL names from OpenSSL's major version and an architecture suffix chosen at compile
 * time, loading them with LoadLibraryA.
 */
#include "suitedb/OpenSslLibrary.h"

#include <openssl/opensslv.h>
#include <windows.h>

namespace suitedb::OpenSslLibrary {

// Used through SUITEDB_DLL, so the version macro is expanded before it is turned into text.
#define SUITEDB_TEXT_OF(value) #value
// OpenSSL's Windows builds name their libraries by major version and architecture.
#if defined(_M_ARM64)
#define SUITEDB_DLL(library, version) "lib" library "-" SUITEDB_TEXT_OF(version) "-arm64.dll"
#elif defined(_WIN64)
#define SUITEDB_DLL(library, version) "lib" library "-" SUITEDB_TEXT_OF(version) "-x64.dll"
#else
// Builds that are neither ARM64 nor 64-bit get no architecture suffix.
#define SUITEDB_DLL(library, version) "lib" library "-" SUITEDB_TEXT_OF(version) ".dll"
#endif

const char* CryptoName() {
    return SUITEDB_DLL("crypto", OPENSSL_VERSION_MAJOR);
}

const char* SslName() {
    return SUITEDB_DLL("ssl", OPENSSL_VERSION_MAJOR);
}

void* Load(const char* name) {
    // A failed load gives NULL, seen as nullptr by the caller; no code here frees the module, so
    // it stays loaded.
    return reinterpret_cast<void*>(::LoadLibraryA(name));
}

void* Find(void* library, const char* function) {
    // GetProcAddress gives NULL when the library exports no such name.
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), function));
}

} // namespace suitedb::OpenSslLibrary
