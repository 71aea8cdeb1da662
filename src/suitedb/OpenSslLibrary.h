#pragma once

// Loading a shared library and finding a function in it, the one part of OpenSsl.cpp that
// depends on the system: dlopen on Unix (OpenSslLibrary_unix.cpp), LoadLibrary on Windows
// (OpenSslLibrary_win.cpp), each with the run-time names of the OpenSSL the program was built
// against.

namespace suitedb::OpenSslLibrary {

// The run-time names of libcrypto and libssl ("libcrypto.so.3", "libcrypto-3-x64.dll").
const char* CryptoName();
const char* SslName();

// The loaded library, kept loaded to the end; nullptr when it cannot be loaded.
void* Load(const char* name);
// The address of `function` in a library Load gave; nullptr when it has none.
void* Find(void* library, const char* function);

} // namespace suitedb::OpenSslLibrary
