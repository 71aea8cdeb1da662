/*
 * Builds the libraries' sonames from OpenSSL's shared-library version and opens them with dlopen.
 */
#include "suitedb/OpenSslLibrary.h"

#include <dlfcn.h>
#include <openssl/opensslv.h>

namespace suitedb::OpenSslLibrary {

// Used through SUITEDB_SONAME, so its argument is expanded before it is turned into text.
#define SUITEDB_TEXT_OF(value) #value
#define SUITEDB_SONAME(library, version) "lib" library ".so." SUITEDB_TEXT_OF(version)

const char* CryptoName() {
    return SUITEDB_SONAME("crypto", OPENSSL_SHLIB_VERSION);
}

const char* SslName() {
    return SUITEDB_SONAME("ssl", OPENSSL_SHLIB_VERSION);
}

void* Load(const char* name) {
    // RTLD_NOW resolves every symbol at load; RTLD_GLOBAL lets libraries loaded afterwards bind to
    // this one's symbols.
    return ::dlopen(name, RTLD_NOW | RTLD_GLOBAL);
}

void* Find(void* library, const char* function) {
    return ::dlsym(library, function);
}

} // namespace suitedb::OpenSslLibrary
