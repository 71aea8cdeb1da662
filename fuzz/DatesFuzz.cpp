// Date texts from outside: the embedded database's parameter and column dates, and the
// client's date reading. A date read is a real calendar date that reads back as itself.

#include "FuzzCheck.h"
#include "core/Format.h"
#include "suitedb/DateText.h"

#include <QDateTime>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto date = suitedb::DateText::parseDate(text)) {
        fuzzRequire(suitedb::DateText::parseDate(*date) == date, "a date read reads back as itself");
    }
    if (const auto stored = suitedb::DateText::normalize(text)) {
        fuzzRequire(suitedb::DateText::isDateTime(*stored), "a stored date normalizes to a date and time");
    }
    suitedb::DateText::isDateTime(text);

    const QString latin1 = QString::fromLatin1(text.data(), qsizetype(text.size()));
    const QDate date = despachos::ParseDate(latin1);
    if (date.isValid()) {
        fuzzRequire(despachos::ParseDate(despachos::Format(date, QStringLiteral("dd-MMM-yyyy"))) == date ||
                        date.year() < 1000 || date.year() > 9999,
                    "a date read and written dd-MMM-yyyy reads back");
    }
    despachos::ParseDateTime(QString::fromUtf8(text.data(), qsizetype(text.size())));
    return 0;
}
