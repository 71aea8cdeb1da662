/*
 * Collects, per face, what the pages drew, and turns it into the objects of a Type 0 font at the
 * end of the file. PdfFaces::indexOf maps each raw font to one PdfFace by the face's identity. The
 * painter then asks that face for glyphs and codes, marks them used and records their text.
 * writeTo finally cuts the program to the used glyphs and writes the font file, descriptor,
 * CIDFont with widths, an optional CIDToGIDMap, the ToUnicode map and the Type 0 font under the
 * number held in object. The helpers in the unnamed namespace all read the same ascending list
 * from usedCodes.
 */
#include "printing/PdfFaces.h"

#include "printing/PdfFile.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cmath>

namespace despachos {

namespace {

using pdf::appendHex16;
using pdf::appendInt;
using pdf::appendReal;
using pdf::ref;

// Six capital letters naming a subset, different for different glyph sets.
QByteArray subsetTag(const PdfFace& face, const std::vector<quint32>& glyphs) {
    // SHA-1 over the codes' raw bytes and the face's resource name; each of the first six digest
    // bytes, taken modulo 26, becomes a letter, so two faces with one glyph set still get
    // different tags.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(glyphs.data()),
                                qsizetype(glyphs.size() * sizeof(quint32))));
    hash.addData(face.name);
    const QByteArray digest = hash.result();
    QByteArray tag;
    for (int i = 0; i < 6; ++i)
        tag.append(char('A' + quint8(digest[i]) % 26));
    return tag;
}

// A ToUnicode CMap from two-byte codes over <0000> to <FFFF> to UTF-16, each code mapped to the
// text first recorded for it. Codes with no text, such as a box standing for nothing, are left
// out, so they copy as nothing.
QByteArray toUnicodeMap(const PdfFace& face, const std::vector<quint32>& glyphs) {
    QByteArray map("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    std::vector<quint32> mapped;
    for (const quint32 glyph : glyphs) {
        if (face.textOf.contains(glyph))
            mapped.push_back(glyph);
    }
    // Entries go out in beginbfchar blocks of at most 100, the limit of a CMap block: 250 mapped
    // codes give blocks of 100, 100 and 50.
    for (size_t first = 0; first < mapped.size(); first += 100) {
        const size_t last = std::min(mapped.size(), first + 100);
        appendInt(map, qint64(last - first));
        map.append(" beginbfchar\n");
        for (size_t i = first; i < last; ++i) {
            map.append('<');
            appendHex16(map, mapped[i]);
            map.append("> <");
            // A character outside the BMP comes out as its two surrogate units in one destination
            // string.
            for (const QChar unit : face.textOf.value(mapped[i]))
                appendHex16(map, unit.unicode());
            map.append(">\n");
        }
        map.append("endbfchar\n");
    }
    map.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    return map;
}

// The widths of the glyphs, in thousandths of an em, as runs of consecutive numbers.
QByteArray widthArray(PdfFace& face, const std::vector<quint32>& glyphs) {
    // Advances are in font units, because the raw font is at one em per pixel, and are scaled by
    // 1000/unitsPerEm: with 2048 units per em, an advance of 1229 gives 600.
    const double toThousandths = 1000.0 / face.program.unitsPerEm();
    QByteArray widths("[");
    // The codes arrive ascending, so a code one past the one before continues the current run:
    // codes 0, 3, 4, 5, 9 give [0 [w] 3 [w w w] 9 [w]].
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (i == 0 || glyphs[i] != glyphs[i - 1] + 1) {
            if (i > 0)
                widths.append("] ");
            appendInt(widths, glyphs[i]);
            widths.append(" [");
        } else {
            widths.append(' ');
        }
        appendInt(widths, std::lround(face.advance(glyphs[i]) * toThousandths));
    }
    // With no codes the array is just []; otherwise the last run's bracket is closed as well.
    widths.append(glyphs.empty() ? "]" : "]]");
    return widths;
}

// Returns false when the subsetter could not cut the face: the pages then refer to a font that

} // namespace

// Codes for missing characters follow the last glyph, one per distinct (characters, em) pair: in a
// face of 500 glyphs the first pair gets 500 and the next 501. Faces without TrueType outlines,
// and faces whose codes would reach 0xFFFF, get 0, which is glyph 0 itself.
quint32 PdfFace::missingCode(const QString& characters, bool em) {
    const quint32 glyphCount = quint32(program.glyphCount());
    if (program.outlines() != FontSubset::Outlines::TrueType ||
        glyphCount + quint32(missing.size()) >= 0xFFFF)
        return 0;
    auto found = missing.constFind({characters, em});
    if (found == missing.constEnd()) {
        found = missing.insert({characters, em}, glyphCount + quint32(missing.size()));
        // missingEm is indexed by code minus the glyph count, so it is pushed in the same order
        // the codes are assigned.
        missingEm.push_back(em);
    }
    // The code is marked used on every call, so the widths and the CIDToGIDMap cover it.
    use(found.value());
    return found.value();
}

// BMP characters are cached in a table of 65536 entries built on the first call, where -1 means
// not yet looked up; characters past the BMP are looked up every time.
quint32 PdfFace::glyphFor(char32_t character) {
    if (character < 0x10000) {
        if (glyphOfChar.empty())
            glyphOfChar.assign(0x10000, -1);
        qint32& known = glyphOfChar[character];
        if (known < 0)
            known = qint32(lookUp(character));
        return quint32(known);
    }
    return lookUp(character);
}

double PdfFace::advance(quint32 code) {
    const quint32 glyphCount = quint32(program.glyphCount());
    // A missing-character code made with em takes one whole em, unitsPerEm font units; other
    // missing codes fall through glyphOf to glyph 0's own advance.
    if (code >= glyphCount && code - glyphCount < missingEm.size() && missingEm[code - glyphCount])
        return program.unitsPerEm();
    const quint32 glyph = glyphOf(code);
    // The cache grows to the glyph number on demand, and new entries are -1 so that a real advance
    // of 0 still counts as known.
    if (glyph >= advances.size())
        advances.resize(size_t(glyph) + 1, -1);
    float& known = advances[glyph];
    if (known < 0) {
        QPointF advance;
        // Design metrics at a pixel size of one em give the advance in font units, without
        // hinting's rounding.
        raw.advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::UseDesignMetrics);
        known = float(advance.x());
    }
    return known;
}

void PdfFace::use(quint32 glyph) {
    if (glyph >= used.size())
        used.resize(size_t(glyph) + 1, false);
    used[glyph] = true;
}

std::vector<quint32> PdfFace::usedCodes() const {
    // Code 0 is always listed because the subset must keep glyph 0. The rest follow in ascending
    // order, which widthArray and the CIDToGIDMap rely on.
    std::vector<quint32> codes{0};
    for (size_t code = 1; code < used.size(); ++code) {
        if (used[code])
            codes.push_back(quint32(code));
    }
    return codes;
}

quint32 PdfFace::lookUp(char32_t character) const {
    const QString text = QString::fromUcs4(&character, 1);
    // Room for one glyph per UTF-16 unit: Qt refuses fewer, even for a surrogate pair that
    // makes one glyph.
    quint32 glyphs[2] = {0, 0};
    int count = int(text.size());
    // A failed lookup, or one that yields no glyph, gives 0, the missing-character glyph.
    if (!raw.glyphIndexesForChars(text.constData(), int(text.size()), glyphs, &count) || count < 1)
        return 0;
    return glyphs[0];
}

bool PdfFace::writeTo(PdfFile& file) {
    // Only codes that are their own glyph go to the subsetter. The codes of missing characters
    // draw glyph 0, which is already in the list as code 0.
    const std::vector<quint32> glyphs = usedCodes();
    std::vector<quint32> drawn;
    for (const quint32 code : glyphs) {
        if (glyphOf(code) == code)
            drawn.push_back(code);
    }
    const QByteArray subset = program.subset(drawn);
    // When the cut fails, the method returns before writing any object for the face.
    if (subset.isEmpty())
        return false;
    const bool cff = program.outlines() == FontSubset::Outlines::Cff;
    const double toThousandths = 1000.0 / program.unitsPerEm();
    const QByteArray baseName = subsetTag(*this, glyphs) + '+' + program.postScriptName().toLatin1();

    const int fontFile = file.reserve();
    QByteArray programEntries;
    // A CFF program goes in as an OpenType font file (FontFile3 with /Subtype /OpenType). A
    // TrueType one (FontFile2) needs /Length1, the program's length before the stream is
    // compressed.
    if (cff) {
        programEntries = " /Subtype /OpenType";
    } else {
        programEntries = " /Length1 ";
        appendInt(programEntries, subset.size());
    }
    file.stream(fontFile, programEntries, subset);

    const int descriptor = file.reserve();
    const auto scaled = [toThousandths](double units) {
        return QByteArray::number(std::lround(units * toThousandths));
    };
    const QRect box = program.boundingBox();
    QByteArray italicAngle;
    appendReal(italicAngle, program.italicAngle());
    // Flag 32 marks a nonsymbolic face and 64 adds italic. The box corners are the head table's
    // minimum and maximum, so top() is the lower y. The ascender also serves as the cap height,
    // and StemV is a fixed 80.
    QByteArray body = "<</Type /FontDescriptor /FontName /" + baseName + " /Flags " +
                      QByteArray::number(program.italicAngle() != 0 ? 32 + 64 : 32) + " /FontBBox [" +
                      scaled(box.left()) + ' ' + scaled(box.top()) + ' ' + scaled(box.right()) + ' ' +
                      scaled(box.bottom()) + "] /ItalicAngle " + italicAngle + " /Ascent " +
                      scaled(program.ascender()) + " /Descent " + scaled(program.descender()) +
                      " /CapHeight " + scaled(program.ascender()) + " /StemV 80 " +
                      (cff ? "/FontFile3 " : "/FontFile2 ") + ref(fontFile) + ">>";
    file.object(descriptor, body);

    // Codes are glyph numbers, but for the codes of missing characters past the last glyph.
    QByteArray cidToGid = " /CIDToGIDMap /Identity";
    // A TrueType face with missing-character codes needs an explicit map: two big-endian bytes for
    // each code from 0 to the highest used, each naming glyphOf(code), so every code past the
    // glyphs draws glyph 0. Otherwise codes are glyph numbers and Identity suffices; CFF CIDFonts
    // take no CIDToGIDMap.
    if (!cff && !missing.isEmpty()) {
        QByteArray map;
        for (quint32 code = 0; code <= glyphs.back(); ++code) {
            const quint32 glyph = glyphOf(code);
            map.append(char(glyph >> 8));
            map.append(char(glyph & 0xFF));
        }
        const int mapObject = file.reserve();
        file.stream(mapObject, QByteArray(), map);
        cidToGid = " /CIDToGIDMap " + ref(mapObject);
    }
    const int cidFont = file.reserve();
    file.object(cidFont, "<</Type /Font /Subtype " + QByteArray(cff ? "/CIDFontType0" : "/CIDFontType2") +
                             " /BaseFont /" + baseName +
                             " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> "
                             "/FontDescriptor " +
                             ref(descriptor) + (cff ? QByteArray() : cidToGid) + " /W " +
                             widthArray(*this, glyphs) + ">>");

    const int unicode = file.reserve();
    file.stream(unicode, QByteArray(), toUnicodeMap(*this, glyphs));

    // The Type 0 font goes under the number the painter reserved in object when it first wrote a
    // string of this face; Identity-H reads each two bytes of a string as one code.
    file.object(object, "<</Type /Font /Subtype /Type0 /BaseFont /" + baseName +
                            " /Encoding /Identity-H /DescendantFonts [" + ref(cidFont) + "] /ToUnicode " +
                            ref(unicode) + ">>");
    return true;
}

// m_recent is searched first by QRawFont equality, which skips FontSubset's table reads. Each miss
// adds the raw font to it, so later runs in that font are found there.
int PdfFaces::indexOf(const QRawFont& raw) {
    // Runs of one font share its engine: compare those before building a key.
    for (const auto& [known, index] : m_recent) {
        if (known == raw)
            return index;
    }
    FontSubset program(raw);
    // The identity leaves out the size, so the same face met in several sizes keeps one PdfFace
    // and one subset.
    const QString key = program.identity();
    int index = m_keys.value(key, -1);
    if (index < 0) {
        auto face = std::make_unique<PdfFace>();
        face->raw = raw;
        face->program = std::move(program);
        // At one em per pixel the raw font gives advances and outlines in font units, as advance
        // and the painter's outline drawing expect.
        face->raw.setPixelSize(face->program.unitsPerEm());
        face->embedded = face->program.canEmbed();
        if (FontSubset::isStandIn(raw))
            qWarning("Ningún tipo instalado dibuja estas letras: se escriben como cajas.");
        else if (!face->embedded)
            qWarning("El tipo %s %s no se puede incrustar en un PDF: sus letras se escriben como figuras.",
                     qPrintable(raw.familyName()), qPrintable(raw.styleName()));
        // Resource names follow the order of first use: F1, F2 and so on.
        face->name = "F" + QByteArray::number(qsizetype(m_faces.size()) + 1);
        index = int(m_faces.size());
        m_faces.push_back(std::move(face));
        m_keys.insert(key, index);
    }
    m_recent.emplace_back(raw, index);
    return index;
}

} // namespace despachos
