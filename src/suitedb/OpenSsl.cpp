/*
 * Resolves OpenSSL functions by name, loading each of the two libraries at most once per process
 * with its own once_flag. A library that fails to load stays nullptr, so every later call raises
 * Error again without trying to load it a second time.
 */
#include "suitedb/OpenSsl.h"

#include "suitedb/OpenSslLibrary.h"
#include "suitedb/SuiteDb.h"

#include <mutex>
#include <string>

namespace suitedb::OpenSsl {

namespace {

const char* nameOf(Library library) {
    return library == Library::Crypto ? OpenSslLibrary::CryptoName() : OpenSslLibrary::SslName();
}

void* handleOf(Library library) {
    static std::once_flag loaded[2];
    static void* handles[2] = {nullptr, nullptr};
    // Crypto uses slot 0 and Ssl slot 1 of both arrays.
    const int index = library == Library::Crypto ? 0 : 1;
    std::call_once(loaded[index],
                   [index, library] { handles[index] = OpenSslLibrary::Load(nameOf(library)); });
    if (handles[index] == nullptr)
        throw Error(std::string("Error interno: no se pudo cargar la biblioteca ") + nameOf(library) +
                    " (OpenSSL).");
    return handles[index];
}

} // namespace

void* Address(Library library, const char* name) {
    // handleOf has already thrown if the library is not loaded, so Find only ever gets a loaded
    // handle.
    void* address = OpenSslLibrary::Find(handleOf(library), name);
    if (address == nullptr)
        throw Error(std::string("Error interno: la biblioteca ") + nameOf(library) + " no tiene la función " +
                    name + '.');
    return address;
}

} // namespace suitedb::OpenSsl
