#pragma once

// libcrypto and libssl, loaded the first time one of their functions is called instead of when
// the program starts. Most runs of despachos-db never call them (exec and init read and write the
// database; only passwords and serve's TLS need them), and loading them costs every run about
// 2 MB of memory for their relocations. Programs that link OpenSSL anyway get the copy already
// loaded.
//
//     const int made = SUITEDB_CRYPTO(RAND_bytes)(buffer, length);
//     SSL* ssl = SUITEDB_SSL(SSL_new)(context);
//
// The macros resolve each function once, with the type its header declares. A library or a
// function that cannot be found raises Error: the installation is broken.

namespace suitedb::OpenSsl {

enum class Library { Crypto, Ssl };

// The address of a function of the library, loading the library on first use.
void* Address(Library library, const char* name);

template <typename Function> Function Resolve(Library library, const char* name) {
    return reinterpret_cast<Function>(Address(library, name));
}

} // namespace suitedb::OpenSsl

#define SUITEDB_OPENSSL_FUNCTION(library, name)                                                              \
    ([] {                                                                                                    \
        static const auto function = ::suitedb::OpenSsl::Resolve<decltype(&name)>(library, #name);           \
        return function;                                                                                     \
    }())
#define SUITEDB_CRYPTO(name) SUITEDB_OPENSSL_FUNCTION(::suitedb::OpenSsl::Library::Crypto, name)
#define SUITEDB_SSL(name) SUITEDB_OPENSSL_FUNCTION(::suitedb::OpenSsl::Library::Ssl, name)
