#pragma once

// Qt values as GoogleTest prints them in a failure: texts as text (a QStringList then prints
// as a list of texts) rather than as bytes.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
