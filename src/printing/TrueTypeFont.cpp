/*
 * Reads the tables of a QRawFont face with glyf outlines and writes subsets of it as standalone
 * TrueType files. The constructor copies the head, hhea, maxp, hmtx, loca and glyf tables and
 * checks their sizes against one another. It sets m_valid only when every check passes, and
 * advance, glyphData and subset read those copies through big-endian helpers that return 0 past
 * the end. Kerning comes from the pair adjustment subtables that the GPOS 'kern' feature lists,
 * searched on demand and remembered in m_pairsSeen. When the face has no such subtables, it comes
 * from a classic kern table read once into a hash. subset renumbers glyphs, adds composite
 * components, and rebuilds six tables under a new directory with checksums.
 */
#include "printing/TrueTypeFont.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <set>

namespace despachos {

namespace {

// Big-endian fields, read and written byte by byte; reads past the end give 0.
quint16 u16(const QByteArray& table, qsizetype at) {
    // An offset out of range gives 0 rather than reading outside the array, so damaged offsets
    // from the font turn into zero counts and empty results.
    if (at < 0 || at + 2 > table.size())
        return 0;
    return quint16((quint8(table.at(at)) << 8) | quint8(table.at(at + 1)));
}

qint16 s16(const QByteArray& table, qsizetype at) {
    // Reinterprets the unsigned field as two's complement, so 0xFFFE reads as -2.
    return qint16(u16(table, at));
}

quint32 u32(const QByteArray& table, qsizetype at) {
    return (quint32(u16(table, at)) << 16) | u16(table, at + 2);
}

// Writes past the end are dropped without growing the array.
void put16(QByteArray& table, qsizetype at, quint16 value) {
    if (at < 0 || at + 2 > table.size())
        return;
    table[at] = char(value >> 8);
    table[at + 1] = char(value & 0xFF);
}

void put32(QByteArray& table, qsizetype at, quint32 value) {
    put16(table, at, quint16(value >> 16));
    put16(table, at + 2, quint16(value & 0xFFFF));
}

void append16(QByteArray& out, quint16 value) {
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

void append32(QByteArray& out, quint32 value) {
    append16(out, quint16(value >> 16));
    append16(out, quint16(value & 0xFFFF));
}

// Sums big-endian 32-bit words, wrapping modulo 2^32, and zero-pads a short last word. The bytes
// 00 00 00 01 02 sum to 1 + 0x02000000.
quint32 checksum(const QByteArray& data) {
    quint32 sum = 0;
    for (qsizetype at = 0; at < data.size(); at += 4) {
        quint32 word = 0;
        for (qsizetype i = 0; i < 4; ++i)
            word = (word << 8) | (at + i < data.size() ? quint8(data.at(at + i)) : 0u);
        sum += word;
    }
    return sum;
}

// Composite glyph flags.
constexpr quint16 ArgsAreWords = 0x0001;
constexpr quint16 HaveScale = 0x0008;
constexpr quint16 MoreComponents = 0x0020;
constexpr quint16 HaveXYScale = 0x0040;
constexpr quint16 HaveTwoByTwo = 0x0080;

// Record layout: a count at 2 and a storage offset at 4, then 12-byte records from 6 with the name
// id at +6, the length at +8 and the offset at +10. Name id 6 is the PostScript name, and the
// first record that survives cleaning wins.
QString nameFromTable(const QByteArray& name) {
    const quint16 count = u16(name, 2);
    const quint16 storage = u16(name, 4);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        const quint16 platform = u16(name, record);
        const quint16 id = u16(name, record + 6);
        const quint16 length = u16(name, record + 8);
        const qsizetype at = qsizetype(storage) + u16(name, record + 10);
        if (id != 6 || at + length > name.size() || length == 0)
            continue;
        QString text;
        if (platform == 3 || platform == 0) {
            // Platforms 0 and 3 hold UTF-16BE text; an odd trailing byte is ignored.
            for (qsizetype c = 0; c + 1 < length; c += 2)
                text.append(QChar(u16(name, at + c)));
        } else if (platform == 1) {
            text = QString::fromLatin1(name.constData() + at, length);
        }
        // A PostScript name is printable ASCII without blanks or PDF delimiters.
        QString clean;
        for (const QChar ch : std::as_const(text)) {
            if (ch.unicode() > 32 && ch.unicode() < 127 && !QStringLiteral("[](){}<>/%#").contains(ch))
                clean.append(ch);
        }
        if (!clean.isEmpty())
            return clean;
    }
    return QString();
}

// Pairs of the horizontal subtables of a classic kerning table (format 0, the one most faces
// carry beside their positioning tables).
QHash<quint32, qint16> kerningPairs(const QByteArray& kern) {
    QHash<quint32, qint16> pairs;
    // Only version 0 of the kern table is read; any other version gives no pairs.
    if (u16(kern, 0) != 0)
        return pairs;
    const quint16 tables = u16(kern, 2);
    qsizetype at = 4;
    // Each subtable starts with a 14-byte header; the loop stops when that header would not fit.
    for (quint16 table = 0; table < tables && at + 14 <= kern.size(); ++table) {
        const quint16 length = u16(kern, at + 2);
        const quint16 coverage = u16(kern, at + 4);
        // Format 0, horizontal, kerning values (not minimums), not across the line.
        if ((coverage >> 8) == 0 && (coverage & 0x7) == 0x1) {
            const quint16 count = u16(kern, at + 6);
            pairs.reserve(pairs.size() + count);
            for (quint16 pair = 0; pair < count; ++pair) {
                const qsizetype entry = at + 14 + qsizetype(pair) * 6;
                if (entry + 6 > kern.size())
                    break;
                // The pair's two big-endian glyph ids read as one u32 give left << 16 | right, the
                // same key kerning() builds. A later duplicate overwrites an earlier one.
                pairs.insert(u32(kern, entry), s16(kern, entry + 4));
            }
        }
        // A length under 14 would not move past the header, so the walk ends there.
        if (length < 14)
            break;
        at += length;
    }
    return pairs;
}

// ---- Pair positioning (GPOS lookup type 2)

constexpr quint32 tag(const char (&name)[5]) {
    // Packs the four characters big-endian, so the result compares directly with the u32 read from
    // a feature record.
    return (quint32(quint8(name[0])) << 24) | (quint32(quint8(name[1])) << 16) |
           (quint32(quint8(name[2])) << 8) | quint32(quint8(name[3]));
}

// The pair adjustment subtables of every lookup of the 'kern' feature, lookup by lookup in the
// order they apply.
std::vector<std::vector<qsizetype>> kernLookups(const QByteArray& gpos) {
    std::vector<std::vector<qsizetype>> lookups;
    // Versions 1.0 and 1.1 share the header up to the lookup list offset used here.
    const quint32 version = u32(gpos, 0);
    if (version != 0x00010000 && version != 0x00010001)
        return lookups;
    const qsizetype featureList = u16(gpos, 6);
    const qsizetype lookupList = u16(gpos, 8);
    // The set removes lookups listed by several 'kern' features and sorts them by index, which is
    // the order the lookup list applies them in.
    std::set<quint16> indexes;
    const quint16 features = u16(gpos, featureList);
    for (quint16 i = 0; i < features; ++i) {
        const qsizetype record = featureList + 2 + qsizetype(i) * 6;
        if (u32(gpos, record) != tag("kern"))
            continue;
        const qsizetype feature = featureList + u16(gpos, record + 4);
        const quint16 count = u16(gpos, feature + 2);
        for (quint16 j = 0; j < count; ++j)
            indexes.insert(u16(gpos, feature + 4 + qsizetype(j) * 2));
    }
    const quint16 lookupCount = u16(gpos, lookupList);
    for (const quint16 index : indexes) {
        // Indexes beyond the lookup list's count are skipped.
        if (index >= lookupCount)
            continue;
        const qsizetype lookup = lookupList + u16(gpos, lookupList + 2 + qsizetype(index) * 2);
        const quint16 type = u16(gpos, lookup);
        const quint16 subtables = u16(gpos, lookup + 4);
        std::vector<qsizetype> pairs;
        for (quint16 k = 0; k < subtables; ++k) {
            qsizetype subtable = lookup + u16(gpos, lookup + 6 + qsizetype(k) * 2);
            // An extension subtable qualifies only with format 1 and an extension type of 2; its
            // 32-bit offset is relative to the extension subtable itself.
            if (type == 9) { // an extension: a 32-bit offset to a subtable of another type
                if (u16(gpos, subtable) != 1 || u16(gpos, subtable + 2) != 2)
                    continue;
                subtable += qsizetype(u32(gpos, subtable + 4));
            } else if (type != 2) {
                continue;
            }
            // Subtable offsets that land past the table's end are not kept.
            if (subtable < gpos.size())
                pairs.push_back(subtable);
        }
        if (!pairs.empty())
            lookups.push_back(std::move(pairs));
    }
    return lookups;
}

// Binary searches of the sorted arrays of the positioning tables.

// The index of the record whose first field is `glyph`, in `count` records of `stride` bytes
// sorted by it; -1 when there is none.
int findGlyph(const QByteArray& table, qsizetype records, int count, qsizetype stride, quint32 glyph) {
    // With count 0, high starts at -1 and the search returns -1 at once.
    int low = 0;
    int high = count - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const quint32 at = u16(table, records + qsizetype(middle) * stride);
        if (at == glyph)
            return middle;
        if (at < glyph)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

// The offset of the range record (first glyph, last glyph, value) holding `glyph`, in `count`
// sorted records; -1 when none holds it.
qsizetype findRange(const QByteArray& table, qsizetype ranges, int count, quint32 glyph) {
    // Range records are 6 bytes: first glyph, last glyph, value.
    int low = 0;
    int high = count - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const qsizetype range = ranges + qsizetype(middle) * 6;
        if (glyph < u16(table, range))
            high = middle - 1;
        else if (glyph > u16(table, range + 2))
            low = middle + 1;
        else
            return range;
    }
    return -1;
}

// The position of a glyph in a coverage table, -1 when it is not covered.
int coverageIndex(const QByteArray& table, qsizetype coverage, quint32 glyph) {
    const quint16 format = u16(table, coverage);
    const int count = u16(table, coverage + 2);
    if (format == 1)
        return findGlyph(table, coverage + 4, count, 2, glyph);
    if (format == 2) {
        const qsizetype range = findRange(table, coverage + 4, count, glyph);
        // The value of a format 2 range is its start coverage index. Range 10..20 starting at
        // index 5 puts glyph 13 at 5 + 3 = 8.
        return range < 0 ? -1 : int(u16(table, range + 4) + (glyph - u16(table, range)));
    }
    return -1;
}

// A glyph's class in a class definition table; 0 for glyphs it does not name.
int classOf(const QByteArray& table, qsizetype definition, quint32 glyph) {
    const quint16 format = u16(table, definition);
    if (format == 1) {
        const quint32 first = u16(table, definition + 2);
        const quint32 count = u16(table, definition + 4);
        // Format 1 lists one class per glyph from the first glyph on. With first 30 and count 3,
        // glyph 31 reads the second value and glyph 33 gives 0.
        return glyph >= first && glyph < first + count
                   ? u16(table, definition + 6 + qsizetype(glyph - first) * 2)
                   : 0;
    }
    if (format == 2) {
        const qsizetype range = findRange(table, definition + 4, u16(table, definition + 2), glyph);
        return range < 0 ? 0 : u16(table, range + 4);
    }
    return 0;
}

// Each of the low eight format bits adds one 16-bit field, so format 0x0005 gives 4 bytes.
int valueRecordSize(quint16 format) {
    return 2 * std::popcount(quint16(format & 0xFF));
}

// The horizontal advance adjustment of a value record (0 when the format has none).
int xAdvance(const QByteArray& table, qsizetype record, quint16 format) {
    if (!(format & 0x4))
        return 0;
    // XAdvance follows XPlacement and YPlacement when those are present. Format 0x0005 sets one of
    // them, so XAdvance sits at +2.
    return s16(table, record + qsizetype(2) * std::popcount(quint16(format & 0x3)));
}

// The adjustment a pair adjustment subtable gives the first glyph of a pair; nothing when the
// subtable does not apply to the pair.
std::optional<int> pairAdjustment(const QByteArray& gpos, qsizetype subtable, quint32 left, quint32 right) {
    const quint16 format = u16(gpos, subtable);
    // Both formats keep the coverage offset at +2, and coverage is tested only for the first
    // glyph.
    const int index = coverageIndex(gpos, subtable + u16(gpos, subtable + 2), left);
    if (index < 0)
        return std::nullopt;
    const quint16 format1 = u16(gpos, subtable + 4);
    const quint16 format2 = u16(gpos, subtable + 6);
    const qsizetype recordSize = valueRecordSize(format1) + valueRecordSize(format2);
    if (format == 1) {
        // PairSetCount is at +8, and the pair set offsets follow from +10.
        if (index >= u16(gpos, subtable + 8))
            return std::nullopt;
        const qsizetype set = subtable + u16(gpos, subtable + 10 + qsizetype(index) * 2);
        // Each pair value record holds the second glyph, then value1 and value2, which gives a
        // stride of 2 + recordSize.
        const int found = findGlyph(gpos, set + 2, u16(gpos, set), 2 + recordSize, right);
        if (found >= 0)
            return xAdvance(gpos, set + 2 + qsizetype(found) * (2 + recordSize) + 2, format1);
        return std::nullopt;
    }
    if (format == 2) {
        const int first = classOf(gpos, subtable + u16(gpos, subtable + 8), left);
        const int second = classOf(gpos, subtable + u16(gpos, subtable + 10), right);
        const int firstClasses = u16(gpos, subtable + 12);
        const int secondClasses = u16(gpos, subtable + 14);
        // Glyphs a class table does not name fall into class 0. Class counts of 0 or out-of-range
        // classes mean no adjustment.
        if (first >= firstClasses || second >= secondClasses)
            return std::nullopt;
        // Records form a first-class by second-class matrix. With 3 second classes, first 2 and
        // second 1 select record 7.
        const qsizetype record = subtable + 16 + (qsizetype(first) * secondClasses + second) * recordSize;
        return xAdvance(gpos, record, format1);
    }
    return std::nullopt;
}

} // namespace

TrueTypeFont::TrueTypeFont(const QRawFont& font) {
    if (!font.isValid())
        return;
    m_head = font.fontTable("head");
    m_hhea = font.fontTable("hhea");
    m_maxp = font.fontTable("maxp");
    m_hmtx = font.fontTable("hmtx");
    m_loca = font.fontTable("loca");
    m_glyf = font.fontTable("glyf");
    // These sizes reach the fields read below: head needs 54 bytes for indexToLocFormat at 50,
    // hhea needs 36 for numberOfHMetrics at 34, and maxp needs 6 for numGlyphs at 4. Faces without
    // loca or glyf stop here as not valid.
    if (m_head.size() < 54 || m_hhea.size() < 36 || m_maxp.size() < 6 || m_loca.isEmpty() || m_glyf.isEmpty())
        return;

    m_unitsPerEm = u16(m_head, 18);
    // indexToLocFormat 1 means 32-bit loca offsets, and 0 means halved 16-bit ones.
    m_longOffsets = s16(m_head, 50) == 1;
    m_glyphCount = u16(m_maxp, 4);
    m_metricCount = u16(m_hhea, 34);
    // loca holds one more entry than there are glyphs; 100 glyphs in short format need 202 bytes.
    const qsizetype locaNeeded = qsizetype(m_glyphCount + 1) * (m_longOffsets ? 4 : 2);
    if (m_unitsPerEm < 16 || m_glyphCount == 0 || m_metricCount == 0 || m_loca.size() < locaNeeded ||
        m_hmtx.size() < qsizetype(m_metricCount) * 4)
        return;
    // head keeps xMin, yMin, xMax and yMax at 36 through 42.
    m_box = QRect(QPoint(s16(m_head, 36), s16(m_head, 38)), QPoint(s16(m_head, 40), s16(m_head, 42)));
    m_ascender = s16(m_hhea, 4);
    m_descender = s16(m_hhea, 6);
    // italicAngle is 16.16 fixed point, so 0xFFF40000 gives -12.0. Without a post table the read
    // gives 0.
    m_italicAngle = qint32(u32(font.fontTable("post"), 4)) / 65536.0;
    m_postScriptName = nameFromTable(font.fontTable("name"));
    m_gpos = font.fontTable("GPOS");
    m_pairLookups = kernLookups(m_gpos);
    // GPOS pair positioning takes precedence. The classic kern table is read only when no lookup
    // was found, and the unused GPOS copy is released.
    if (m_pairLookups.empty()) {
        m_gpos.clear();
        m_kerning = kerningPairs(font.fontTable("kern"));
    }
    if (m_postScriptName.isEmpty())
        m_postScriptName = font.familyName().remove(QLatin1Char(' '));
    m_valid = true;
}

int TrueTypeFont::kerning(quint32 left, quint32 right) const {
    // The key has the same layout as the classic table's keys and as m_pairsSeen's.
    const quint32 pair = (left << 16) | (right & 0xFFFF);
    if (m_pairLookups.empty())
        return m_kerning.isEmpty() ? 0 : m_kerning.value(pair, 0);
    const auto seen = m_pairsSeen.constFind(pair);
    if (seen != m_pairsSeen.constEnd())
        return seen.value();
    int total = 0;
    // Every lookup contributes in order, and the adjustments add up.
    for (const std::vector<qsizetype>& lookup : m_pairLookups) {
        // The first subtable of a lookup that applies to the pair is the lookup's answer.
        for (const qsizetype subtable : lookup) {
            if (const std::optional<int> adjustment = pairAdjustment(m_gpos, subtable, left, right)) {
                total += *adjustment;
                break;
            }
        }
    }
    // A zero result is stored too, so a repeated pair skips the search.
    m_pairsSeen.insert(pair, qint16(total));
    return total;
}

int TrueTypeFont::advance(quint32 glyph) const {
    if (!m_valid)
        return 0;
    // Glyphs past numberOfHMetrics share the last long metric's advance. With 3 metrics, glyph 7
    // reads entry 2.
    const quint32 entry = std::min<quint32>(glyph, quint32(m_metricCount - 1));
    return u16(m_hmtx, qsizetype(entry) * 4);
}

QByteArray TrueTypeFont::glyphData(quint32 glyph) const {
    if (!m_valid || glyph >= quint32(m_glyphCount))
        return QByteArray();
    quint32 start = 0;
    quint32 end = 0;
    if (m_longOffsets) {
        start = u32(m_loca, qsizetype(glyph) * 4);
        end = u32(m_loca, qsizetype(glyph + 1) * 4);
    } else {
        // Short offsets are stored halved, so they are doubled here.
        start = quint32(u16(m_loca, qsizetype(glyph) * 2)) * 2;
        end = quint32(u16(m_loca, qsizetype(glyph + 1) * 2)) * 2;
    }
    // Equal offsets mark a glyph without an outline, which yields an empty array, as does an end
    // past glyf.
    if (end <= start || end > quint32(m_glyf.size()))
        return QByteArray();
    return m_glyf.mid(start, end - start);
}

QByteArray TrueTypeFont::subset(const std::vector<quint16>& glyphs) const {
    if (!m_valid)
        return QByteArray();
    // An empty request still yields a file with one glyph, glyph 0.
    std::vector<quint16> order = glyphs;
    if (order.empty())
        order.push_back(0);
    // Maps old numbers to new ones, with -1 for not placed yet. A glyph listed twice is written
    // twice, and components point to its first place.
    std::vector<int> newNumber(size_t(m_glyphCount), -1);
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] < m_glyphCount && newNumber[order[i]] < 0)
            newNumber[order[i]] = int(i);
    }

    QByteArray glyf;
    QByteArray loca;
    QByteArray hmtx;
    // The list grows while it is walked: components of composites join at its end.
    for (size_t i = 0; i < order.size() && order.size() <= 0xFFFF; ++i) {
        const quint16 glyph = order[i];
        QByteArray data = glyphData(glyph);
        // A negative contour count marks a composite. Its component list starts after the 10-byte
        // glyph header.
        if (data.size() >= 10 && s16(data, 0) < 0) {
            qsizetype at = 10;
            quint16 flags = MoreComponents;
            while ((flags & MoreComponents) && at + 4 <= data.size()) {
                flags = u16(data, at);
                const quint16 component = u16(data, at + 2);
                // A component number past the face's count becomes glyph 0.
                int number = component < m_glyphCount ? newNumber[component] : 0;
                // An unseen component takes the next new number and is appended, so the outer loop
                // later walks it too and resolves nested composites.
                if (number < 0) {
                    number = int(order.size());
                    newNumber[component] = number;
                    order.push_back(component);
                }
                put16(data, at + 2, quint16(number));
                // Each component has 2 bytes of flags and 2 of glyph index, 2 or 4 bytes of
                // arguments, then 0, 2, 4 or 8 bytes of transform. Instructions after the last
                // component are copied unchanged.
                at += 4 + ((flags & ArgsAreWords) ? 4 : 2);
                if (flags & HaveScale)
                    at += 2;
                else if (flags & HaveXYScale)
                    at += 4;
                else if (flags & HaveTwoByTwo)
                    at += 8;
            }
        }
        // Each loca entry is the glyph's start in the new glyf, written in the 32-bit format.
        append32(loca, quint32(glyf.size()));
        glyf.append(data);
        // Padding starts every glyph on a 4-byte boundary.
        while (glyf.size() % 4 != 0)
            glyf.append('\0');
        // Every new glyph gets a full long metric, so numberOfHMetrics equals the glyph count
        // below.
        append16(hmtx, quint16(advance(glyph)));
        qint16 leftBearing = 0;
        if (glyph < m_metricCount)
            leftBearing = s16(m_hmtx, qsizetype(glyph) * 4 + 2);
        else
            leftBearing = s16(m_hmtx, qsizetype(m_metricCount) * 4 + qsizetype(glyph - m_metricCount) * 2);
        append16(hmtx, quint16(leftBearing));
    }
    // The final entry marks where the last glyph ends.
    append32(loca, quint32(glyf.size()));
    const quint16 count = quint16(std::min<size_t>(order.size(), 0xFFFF));

    QByteArray head = m_head;
    // The adjustment must be 0 while the checksums are computed.
    put32(head, 8, 0);  // checkSumAdjustment, set once the file is complete
    put16(head, 50, 1); // long loca offsets
    QByteArray hhea = m_hhea;
    put16(hhea, 34, count);
    QByteArray maxp = m_maxp;
    put16(maxp, 4, count);

    struct Table {
        const char* tag;
        const QByteArray* data;
    };
    // In tag order, as the table directory wants them. Hinting programs are left out: PDF
    // viewers scale outlines freely, and the file is smaller without them.
    const std::array<Table, 6> all = {{{"glyf", &glyf},
                                       {"head", &head},
                                       {"hhea", &hhea},
                                       {"hmtx", &hmtx},
                                       {"loca", &loca},
                                       {"maxp", &maxp}}};
    std::vector<Table> tables;
    for (const Table& table : all) {
        if (!table.data->isEmpty())
            tables.push_back(table);
    }
    const quint16 tableCount = quint16(tables.size());
    quint16 power = 1;
    quint16 selector = 0;
    // Finds the largest power of two not above the table count. For 6 tables that is 4, with
    // selector 2, searchRange 64 and rangeShift 32.
    while (power * 2 <= tableCount) {
        power *= 2;
        ++selector;
    }
    QByteArray file;
    append32(file, 0x00010000);
    append16(file, tableCount);
    append16(file, quint16(power * 16));
    append16(file, selector);
    append16(file, quint16(tableCount * 16 - power * 16));
    // The table data starts right after the 12-byte header and 16 bytes per directory entry.
    quint32 offset = quint32(12 + 16 * tableCount);
    qsizetype headAt = 0;
    for (const Table& table : tables) {
        file.append(table.tag, 4);
        append32(file, checksum(*table.data));
        append32(file, offset);
        append32(file, quint32(table.data->size()));
        // Offsets advance by each table's length rounded up to 4, matching the padding written
        // below.
        offset += quint32((table.data->size() + 3) / 4 * 4);
    }
    for (const Table& table : tables) {
        if (table.data == &head)
            headAt = file.size();
        file.append(*table.data);
        while (file.size() % 4 != 0)
            file.append('\0');
    }
    // After this the whole file's word sum equals 0xB1B0AFBA modulo 2^32. The directory checksum
    // of head, taken with the field at 0, still holds.
    put32(file, headAt + 8, 0xB1B0AFBAu - checksum(file));
    return file;
}

} // namespace despachos
