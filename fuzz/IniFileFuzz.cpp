// The settings file as the program reads it. Any bytes read into a document that writes out the
// same bytes again, and a value set in it reads back.

#include "FuzzCheck.h"
#include "core/IniFile.h"

#include <cstdint>

using namespace despachos;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > std::size_t(IniFile::MaxFileSize))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile ini(bytes);
    const int count =
        ini.value(QStringLiteral("GENERAL"), QStringLiteral("CONEXIONES"), QStringLiteral("0")).toInt();
    fuzzRequire(ini.value(QStringLiteral("CONEXION1"), QStringLiteral("NOMBRE")).size() <=
                    IniFile::MaxValueLength,
                "values are cut to their longest length");
    static_cast<void>(count);
    const QByteArray written = ini.bytes();
    fuzzRequire(IniFile(written).bytes() == written, "a document reads back as it was written");
    ini.setValue(QStringLiteral("Conexion1"), QStringLiteral("Server"), QStringLiteral("SRV \r\n01"));
    fuzzRequire(IniFile(ini.bytes()).value(QStringLiteral("CONEXION1"), QStringLiteral("SERVER")) ==
                    QStringLiteral("SRV   01"),
                "a value set reads back with its line breaks as spaces");
    return 0;
}
