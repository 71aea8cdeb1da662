#include "suitedb/OpenSsl.h"

#include "suitedb/SuiteDb.h"

#include <dlfcn.h>
#include <mutex>
#include <openssl/opensslv.h>
#include <string>

namespace suitedb::OpenSsl {

namespace {

#define SUITEDB_TEXT_OF(value) #value
#define SUITEDB_SONAME(library, version) "lib" library ".so." SUITEDB_TEXT_OF(version)

// The libraries of the OpenSSL version the program was built against, by their run-time names.
const char* const Names[] = {SUITEDB_SONAME("crypto", OPENSSL_SHLIB_VERSION),
                             SUITEDB_SONAME("ssl", OPENSSL_SHLIB_VERSION)};

void* handleOf(Library library) {
    static std::once_flag loaded[2];
    static void* handles[2] = {nullptr, nullptr};
    const int index = library == Library::Crypto ? 0 : 1;
    std::call_once(loaded[index], [index] {
        // Kept loaded to the end: the functions resolved from it are kept as well.
        handles[index] = ::dlopen(Names[index], RTLD_NOW | RTLD_GLOBAL);
    });
    if (handles[index] == nullptr)
        throw Error(std::string("Error interno: no se pudo cargar la biblioteca ") + Names[index] +
                    " (OpenSSL).");
    return handles[index];
}

} // namespace

void* Address(Library library, const char* name) {
    void* address = ::dlsym(handleOf(library), name);
    if (address == nullptr)
        throw Error(std::string("Error interno: la biblioteca ") + Names[library == Library::Crypto ? 0 : 1] +
                    " no tiene la función " + name + '.');
    return address;
}

} // namespace suitedb::OpenSsl
