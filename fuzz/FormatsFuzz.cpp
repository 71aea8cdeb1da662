// Format patterns and values as the windows and documents pass them to Format: any pattern
// with a number, a date and time, and a text.

#include "FuzzCheck.h"
#include "core/Format.h"

#include <QDateTime>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double) + 1 || size > 4096)
        return 0;
    double number = 0;
    std::memcpy(&number, data, sizeof number);
    const char* rest = reinterpret_cast<const char*>(data) + sizeof number;
    const qsizetype restSize = qsizetype(size - sizeof number);
    // The first half of the rest is the pattern, the second a text value.
    const QString pattern = QString::fromLatin1(rest, restSize / 2);
    const QString text = QString::fromUtf8(rest + restSize / 2, restSize - restSize / 2);

    despachos::Format(number, pattern);
    despachos::Format(QVariant(number), pattern);
    despachos::Format(QVariant(text), pattern);
    const QDateTime moment(QDate(1900 + int(data[0]) * 2, 1 + data[1] % 12, 1 + data[2] % 28),
                           QTime(data[3] % 24, data[4] % 60, data[5] % 60));
    despachos::Format(moment, pattern);
    despachos::Format(moment.date(), pattern);
    fuzzRequire(!despachos::Format(moment.date(), QStringLiteral("dd-MMM-yyyy")).isEmpty(),
                "a valid date is written");
    return 0;
}
