#include "core/FormatNumbers.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace despachos::formatting {

namespace {

// Splits a pattern at the semicolons that are not quoted or escaped.
QStringList sections(const QString& pattern) {
    QStringList parts;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\' && !quoted && i + 1 < pattern.size()) {
            current += c;
            current += pattern.at(++i);
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        if (c == u';' && !quoted) {
            parts.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    parts.append(current);
    return parts;
}

struct PatternItem {
    QString text;
    bool placeholder = false; // a 0 or # digit placeholder

    bool isZero() const { return placeholder && text == u"0"; }
};

struct NumberPattern {
    QString prefix;             // literals before the first digit placeholder
    QList<PatternItem> integer; // from the first placeholder to the point (or the last placeholder)
    bool grouping = false;      // a comma between integer placeholders
    int scaleThousands = 0;     // commas right after the last integer placeholder divide by 1000
    bool hasPoint = false;
    QList<PatternItem> fraction; // after the point, up to the last placeholder
    QString suffix;              // literals after the last placeholder
    int percent = 0;
};

// One character of a section, or a quoted or escaped run of them.
struct SectionItem {
    QString text;
    bool literal = false; // quoted or escaped: never a placeholder, comma or point

    bool is(QStringView active) const { return !literal && text == active; }
    bool isPlaceholder() const { return is(u"0") || is(u"#"); }
};
using SectionItems = QList<SectionItem>;

SectionItems sectionItems(const QString& section) {
    SectionItems items;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'\\') {
            if (i + 1 < section.size())
                items.append(SectionItem{QString(section.at(++i)), true});
        } else if (c == u'"') {
            qsizetype close = section.indexOf(u'"', i + 1);
            if (close < 0)
                close = section.size();
            items.append(SectionItem{section.mid(i + 1, close - i - 1), true});
            i = close;
        } else {
            items.append(SectionItem{QString(c), false});
        }
    }
    return items;
}

// Where a section's digits begin and end, and its decimal point (-1: none).
struct SectionLandmarks {
    qsizetype firstPlaceholder = -1;
    qsizetype lastPlaceholder = -1;
    qsizetype point = -1;
};

SectionLandmarks landmarksOf(const SectionItems& items, int* percent) {
    SectionLandmarks marks;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).isPlaceholder()) {
            if (marks.firstPlaceholder < 0)
                marks.firstPlaceholder = i;
            marks.lastPlaceholder = i;
        }
        if (items.at(i).is(u"%"))
            ++*percent;
        if (marks.point < 0 && items.at(i).is(u"."))
            marks.point = i;
    }
    if (marks.firstPlaceholder < 0 || (marks.point >= 0 && marks.point < marks.firstPlaceholder)) {
        // Digits start at the point (".00"), or there are none at all.
        marks.firstPlaceholder = marks.point >= 0 ? marks.point : items.size();
    }
    return marks;
}

// The integer part, items [first, end): its placeholders and literals, the commas between
// placeholders grouping and those after the last one scaling by thousands.
void readIntegerPart(const SectionItems& items, qsizetype first, qsizetype end, NumberPattern& pattern) {
    qsizetype lastIntegerPlaceholder = -1;
    for (qsizetype i = first; i < end; ++i) {
        if (items.at(i).isPlaceholder())
            lastIntegerPlaceholder = i;
    }
    for (qsizetype i = first; i < end; ++i) {
        if (items.at(i).is(u",")) {
            if (i > lastIntegerPlaceholder)
                ++pattern.scaleThousands;
            else
                pattern.grouping = true;
            continue;
        }
        pattern.integer.append(PatternItem{items.at(i).text, items.at(i).isPlaceholder()});
    }
}

NumberPattern numberPattern(const QString& section) {
    const SectionItems items = sectionItems(section);
    NumberPattern pattern;
    const SectionLandmarks marks = landmarksOf(items, &pattern.percent);
    for (qsizetype i = 0; i < marks.firstPlaceholder; ++i)
        pattern.prefix += items.at(i).text;
    if (marks.firstPlaceholder >= items.size())
        return pattern;

    qsizetype integerEnd = marks.point;
    if (marks.point < 0) {
        // Without a point, commas right after the last digit still scale.
        integerEnd = marks.lastPlaceholder + 1;
        while (integerEnd < items.size() && items.at(integerEnd).is(u","))
            ++integerEnd;
    }
    readIntegerPart(items, marks.firstPlaceholder, integerEnd, pattern);
    if (marks.point < 0) {
        for (qsizetype i = integerEnd; i < items.size(); ++i)
            pattern.suffix += items.at(i).text;
        return pattern;
    }
    pattern.hasPoint = true;
    for (qsizetype i = marks.point + 1; i < items.size(); ++i) {
        if (i > marks.lastPlaceholder)
            pattern.suffix += items.at(i).text;
        else
            pattern.fraction.append(PatternItem{items.at(i).text, items.at(i).isPlaceholder()});
    }
    return pattern;
}

// The decimal digits of a magnitude, rounded half away from zero to `decimals` places after
// fifteen significant digits (the precision the shown values were ever meant to have).
struct Digits {
    QString integer;  // no leading zeros; empty for zero
    QString fraction; // exactly `decimals` digits
};

Digits digitsOf(double magnitude, int decimals) {
    Digits digits;
    if (magnitude == 0.0) {
        digits.fraction = QString(decimals, u'0');
        return digits;
    }
    const QString scientific = QString::number(magnitude, 'e', 14); // d.dddddddddddddde+XX
    const qsizetype e = scientific.indexOf(u'e');
    QString mantissa = scientific.left(e);
    mantissa.remove(u'.');
    const int exponent = scientific.mid(e + 1).toInt();
    const int integerDigits = exponent + 1;
    QString integer;
    QString fraction;
    if (integerDigits <= 0) {
        fraction = QString(-integerDigits, u'0') + mantissa;
    } else if (integerDigits >= mantissa.size()) {
        integer = mantissa + QString(integerDigits - mantissa.size(), u'0');
    } else {
        integer = mantissa.left(integerDigits);
        fraction = mantissa.mid(integerDigits);
    }
    if (fraction.size() > decimals) {
        const bool roundUp = fraction.at(decimals) >= u'5';
        fraction.truncate(decimals);
        if (roundUp) {
            QString all = integer + fraction;
            qsizetype i = all.size() - 1;
            while (i >= 0 && all.at(i) == u'9') {
                all[i] = u'0';
                --i;
            }
            if (i >= 0)
                all[i] = QChar(all.at(i).unicode() + 1);
            else
                all.prepend(u'1');
            integer = all.left(all.size() - decimals);
            fraction = all.right(decimals);
        }
    } else {
        fraction += QString(decimals - fraction.size(), u'0');
    }
    while (integer.startsWith(u'0'))
        integer.remove(0, 1);
    digits.integer = integer;
    digits.fraction = fraction;
    return digits;
}

QString grouped(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits.at(i);
    }
    return out;
}

// The integer digits as the section's integer part shows them: at least as many as there are
// placeholders from the first 0 on, grouped by thousands or filled into literals between them.
QString integerText(QString integer, const NumberPattern& pattern) {
    int placeholders = 0;
    int minimum = 0;
    bool literalsInside = false;
    for (const PatternItem& item : pattern.integer) {
        if (!item.placeholder) {
            literalsInside = literalsInside || placeholders > 0;
            continue;
        }
        ++placeholders;
        if (item.isZero() || minimum > 0)
            ++minimum;
    }
    if (integer.size() < minimum)
        integer.prepend(QString(minimum - integer.size(), u'0'));
    if (!literalsInside)
        return pattern.grouping ? grouped(integer) : integer;
    // Digits fill the placeholders from the right; the leftmost one takes all that is left.
    QString text;
    qsizetype remaining = integer.size();
    int placeholderIndex = placeholders;
    for (qsizetype i = pattern.integer.size() - 1; i >= 0; --i) {
        const PatternItem& item = pattern.integer.at(i);
        if (!item.placeholder) {
            text.prepend(item.text);
            continue;
        }
        if (--placeholderIndex == 0) {
            text.prepend(integer.left(remaining));
            remaining = 0;
        } else if (remaining > 0) {
            text.prepend(integer.at(--remaining));
        }
    }
    return text;
}

// The point and the decimals as the section's fraction part shows them; empty without a point.
QString fractionText(const QString& fraction, const NumberPattern& pattern) {
    if (!pattern.hasPoint)
        return QString();
    // Optional decimals that come out zero are left out, from the right.
    auto shown = int(fraction.size());
    for (qsizetype i = pattern.fraction.size() - 1; i >= 0 && shown > 0; --i) {
        const PatternItem& item = pattern.fraction.at(i);
        if (!item.placeholder)
            continue;
        if (item.isZero() || fraction.at(shown - 1) != u'0')
            break;
        --shown;
    }
    QString text = QStringLiteral(".");
    int index = 0;
    for (const PatternItem& item : pattern.fraction) {
        if (!item.placeholder)
            text += item.text;
        else if (index++ < shown)
            text += fraction.at(index - 1);
    }
    return text;
}

// Formats a magnitude (no sign) with one section of a number pattern; *isZero tells whether
// every shown digit is zero.
QString formatMagnitude(double magnitude, const NumberPattern& pattern, bool* isZero) {
    double scaled = magnitude;
    for (int i = 0; i < pattern.percent; ++i)
        scaled *= 100.0;
    for (int i = 0; i < pattern.scaleThousands; ++i)
        scaled /= 1000.0;

    const auto decimals = int(std::count_if(pattern.fraction.cbegin(), pattern.fraction.cend(),
                                            [](const PatternItem& item) { return item.placeholder; }));
    const Digits digits = digitsOf(scaled, decimals);
    *isZero = digits.integer.isEmpty() && std::all_of(digits.fraction.cbegin(), digits.fraction.cend(),
                                                      [](QChar c) { return c == u'0'; });
    return pattern.prefix + integerText(digits.integer, pattern) + fractionText(digits.fraction, pattern) +
           pattern.suffix;
}

} // namespace

QString formatNumber(double value, const QString& pattern) {
    if (!std::isfinite(value))
        return QString();
    const QStringList parts = sections(pattern);
    if (parts.size() >= 3 && value == 0.0 && !parts.at(2).isEmpty()) {
        bool isZero = false;
        return formatMagnitude(0.0, numberPattern(parts.at(2)), &isZero);
    }
    if (value < 0.0 && parts.size() >= 2 && !parts.at(1).isEmpty()) {
        bool isZero = false;
        return formatMagnitude(-value, numberPattern(parts.at(1)), &isZero);
    }
    bool isZero = false;
    const QString text = formatMagnitude(std::fabs(value), numberPattern(parts.at(0)), &isZero);
    // A negative value that rounds to zero is shown without its sign.
    return value < 0.0 && !isZero ? u'-' + text : text;
}

QString generalNumber(double value) {
    if (!std::isfinite(value))
        return QString();
    if (value == 0.0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e15 || magnitude < 1e-10)
        return QString::number(value, 'g', 15);
    QString text = QString::number(value, 'f', 15 - int(std::floor(std::log10(magnitude))) - 1);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace despachos::formatting
