#include "core/Routines.h"

#include <cmath>

namespace despachos {

namespace {

bool isDigitIn(QChar c, int base) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0' < base;
    if (base == 16)
        return (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    return false;
}

// A whole number in base 16 or 8; digits beyond what a double holds exactly still add up.
double wholeNumber(const QString& text, qsizetype start, int base) {
    double value = 0.0;
    for (qsizetype i = start; i < text.size() && isDigitIn(text.at(i), base); ++i)
        value = value * base + QString(text.at(i)).toInt(nullptr, 16);
    return value;
}

// The longest leading part of `text` that reads as a decimal number (with an exponent after E or
// D), written as the C locale reads it; empty when it holds no digit.
QByteArray leadingDecimal(const QString& text) {
    const qsizetype n = text.size();
    const auto isSign = [&text, n](qsizetype at) {
        return at < n && (text.at(at) == u'+' || text.at(at) == u'-');
    };
    // Appends the digits from `at` on; whether there were any.
    const auto takeDigits = [&text, n](qsizetype& at, QByteArray& into) {
        bool any = false;
        while (at < n && text.at(at) >= u'0' && text.at(at) <= u'9') {
            into += char(text.at(at++).unicode());
            any = true;
        }
        return any;
    };
    QByteArray number;
    qsizetype i = 0;
    if (isSign(i))
        number += char(text.at(i++).unicode());
    bool anyDigit = takeDigits(i, number);
    if (i < n && text.at(i) == u'.') {
        number += '.';
        ++i;
        anyDigit = takeDigits(i, number) || anyDigit;
    }
    if (!anyDigit)
        return QByteArray();
    if (i < n && (text.at(i).toUpper() == u'E' || text.at(i).toUpper() == u'D')) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (isSign(j))
            exponent += char(text.at(j++).unicode());
        if (takeDigits(j, exponent))
            number += exponent;
    }
    return number;
}

} // namespace

double ToNumber(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0.0;
    // Yes/no counts as the number it stands for.
    if (value.typeId() == QMetaType::Bool || IsNumberType(value.typeId())) {
        const double number = value.toDouble();
        return std::isfinite(number) ? number : 0.0;
    }

    QString text;
    for (const QChar c : value.toString()) {
        if (c != u',' && c != u' ' && c != u'\t' && c != u'\n')
            text += c;
    }
    if (text.size() >= 2 && text.at(0) == u'&') {
        const QChar kind = text.at(1).toUpper();
        if (kind == u'H')
            return wholeNumber(text, 2, 16);
        if (kind == u'O')
            return wholeNumber(text, 2, 8);
    }

    const QByteArray number = leadingDecimal(text);
    if (number.isEmpty())
        return 0.0;
    bool ok = false;
    const double result = number.toDouble(&ok);
    // A number too large for a double (1E999) is no number the system can use.
    return ok && std::isfinite(result) ? result : 0.0;
}

QVariant NullTo(const QVariant& value, const QVariant& replacement) {
    return !value.isValid() || value.isNull() ? replacement : value;
}

QString TrimSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString PadText(const QVariant& value, int width, const QString& side) {
    QString text = TrimSpaces(NullTo(value, QString()).toString());
    if (text.size() >= width)
        return text;
    const QString padding(width - text.size(), u' ');
    return side == u"D" ? text + padding : padding + text;
}

bool IsNumberType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

bool ListContains(const QString& list, const QString& item) {
    return list.split(u',', Qt::KeepEmptyParts).contains(item);
}

} // namespace despachos
