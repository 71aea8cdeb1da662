#include "printing/ReportPdf.h"

#include "printing/FontSubset.h"
#include "printing/PlainShaper.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTimeZone>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace despachos {

namespace {

constexpr int TwipsPerPoint = 20;
constexpr qsizetype FlushAt = 1 << 20;
constexpr qsizetype ShapedTextsKept = 4096; // for each font

// ---- Bytes

void appendInt(QByteArray& out, qint64 value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr - digits);
}

// A number with up to three decimals, without trailing zeros.
void appendReal(QByteArray& out, double value) {
    const qint64 thousandths = qint64(std::llround(value * 1000));
    if (thousandths % 1000 == 0) {
        appendInt(out, thousandths / 1000);
        return;
    }
    if (thousandths < 0)
        out.append('-');
    const qint64 magnitude = thousandths < 0 ? -thousandths : thousandths;
    appendInt(out, magnitude / 1000);
    out.append('.');
    qint64 fraction = magnitude % 1000;
    int digits = 3;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    char text[3];
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    out.append(text, digits);
}

void appendHex16(QByteArray& out, quint32 value) {
    static const char hex[] = "0123456789ABCDEF";
    const char text[4] = {hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15],
                          hex[value & 15]};
    out.append(text, 4);
}

// A glyph number as the two bytes of a literal string, escaped where the string's syntax needs it
// (an end of line would be read back as a newline).
void appendCode(QByteArray& out, quint16 code) {
    for (const char byte : {char(code >> 8), char(code & 0xFF)}) {
        switch (byte) {
        case '(':
        case ')':
        case '\\':
            out.append('\\');
            out.append(byte);
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\n':
            out.append("\\n");
            break;
        default:
            out.append(byte);
        }
    }
}

// The three components of a colour as fill or stroke operands ("0.2 0.4 1").
void appendColor(QByteArray& out, QRgb color) {
    appendReal(out, qRed(color) / 255.0);
    out.append(' ');
    appendReal(out, qGreen(color) / 255.0);
    out.append(' ');
    appendReal(out, qBlue(color) / 255.0);
}

QByteArray deflate(const QByteArray& data) {
    // qCompress puts the length before the zlib stream; PDF wants the stream alone.
    return qCompress(data, 6).mid(4);
}

// A text string of the document information: UTF-16 with its byte order mark.
QByteArray pdfTextString(const QString& text) {
    QByteArray out("<FEFF");
    for (const QChar ch : text)
        appendHex16(out, ch.unicode());
    out.append('>');
    return out;
}

// ---- Objects

class PdfFile {
public:
    explicit PdfFile(QIODevice* device) : m_device(device) {
        m_offsets.push_back(0);
        m_out.append("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
    }

    int reserve() {
        m_offsets.push_back(-1);
        return int(m_offsets.size()) - 1;
    }

    QByteArray& begin(int object) {
        m_offsets[size_t(object)] = m_written + m_out.size();
        appendInt(m_out, object);
        m_out.append(" 0 obj\n");
        return m_out;
    }

    void end() {
        m_out.append("\nendobj\n");
        if (m_out.size() >= FlushAt)
            flush();
    }

    void object(int number, const QByteArray& body) {
        begin(number).append(body);
        end();
    }

    // A stream object; `dictionary` holds the entries besides /Length and /Filter.
    void stream(int number, const QByteArray& dictionary, const QByteArray& data, bool compress = true) {
        const QByteArray bytes = compress ? deflate(data) : data;
        QByteArray& out = begin(number);
        out.append("<<");
        out.append(dictionary);
        out.append(" /Length ");
        appendInt(out, bytes.size());
        if (compress)
            out.append(" /Filter /FlateDecode");
        out.append(">>\nstream\n");
        out.append(bytes);
        out.append("\nendstream");
        end();
    }

    // The cross-reference table and trailer; true when every byte reached the device.
    bool finish(int catalog, int info, const QByteArray& id) {
        const qint64 xref = m_written + m_out.size();
        m_out.append("xref\n0 ");
        appendInt(m_out, qint64(m_offsets.size()));
        m_out.append("\n0000000000 65535 f \n");
        char entry[24];
        for (size_t i = 1; i < m_offsets.size(); ++i) {
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(m_offsets[i]));
            m_out.append(entry, 20);
        }
        m_out.append("trailer\n<</Size ");
        appendInt(m_out, qint64(m_offsets.size()));
        m_out.append(" /Root ");
        appendInt(m_out, catalog);
        m_out.append(" 0 R /Info ");
        appendInt(m_out, info);
        m_out.append(" 0 R /ID [<" + id + "> <" + id + ">]>>\nstartxref\n");
        appendInt(m_out, xref);
        m_out.append("\n%%EOF\n");
        flush();
        return m_ok;
    }

    bool ok() const { return m_ok; }

private:
    void flush() {
        if (m_ok && !m_out.isEmpty() && m_device->write(m_out) != m_out.size())
            m_ok = false;
        m_written += m_out.size();
        m_out.clear();
    }

    QIODevice* m_device;
    QByteArray m_out;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;
    bool m_ok = true;
};

QByteArray ref(int object) {
    QByteArray out;
    appendInt(out, object);
    out.append(" 0 R");
    return out;
}

// ---- Fonts

// One face the pages drew glyphs from: the report face in one of its styles, or a face Qt's font
// fallback took for characters the report face lacks. The glyphs keep their numbers in the
// embedded subset, so a glyph's number is also its code in the pages' strings.
struct Face {
    QRawFont raw; // at one em per pixel: advances and outlines in font units
    FontSubset program;
    bool embedded = false;
    QByteArray name; // resource name
    int object = 0;
    std::vector<float> advances;     // by glyph, font units; negative until looked up
    std::vector<qint32> glyphOfChar; // by UTF-16 unit, -1 until looked up
    std::vector<bool> used;          // by glyph
    QHash<quint32, QString> textOf;  // by glyph: the characters it stands for, as first met
    QHash<QString, quint32> missing; // characters without a glyph -> their code past the glyphs

    // Codes past the face's glyphs stand for its missing-character shape (glyph 0); only faces
    // with TrueType outlines can map them so, the others keep glyph 0 for every such character.
    quint32 missingCode(const QString& characters) {
        const quint32 glyphCount = quint32(program.glyphCount());
        if (program.outlines() != FontSubset::Outlines::TrueType ||
            glyphCount + quint32(missing.size()) >= 0xFFFF)
            return 0;
        auto found = missing.constFind(characters);
        if (found == missing.constEnd())
            found = missing.insert(characters, glyphCount + quint32(missing.size()));
        use(found.value());
        return found.value();
    }

    // The glyph a code draws.
    quint32 glyphOf(quint32 code) const { return code < quint32(program.glyphCount()) ? code : 0; }

    quint32 glyphFor(char32_t character) {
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

    double advance(quint32 code) {
        const quint32 glyph = glyphOf(code);
        if (glyph >= advances.size())
            advances.resize(size_t(glyph) + 1, -1);
        float& known = advances[glyph];
        if (known < 0) {
            QPointF advance;
            raw.advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::UseDesignMetrics);
            known = float(advance.x());
        }
        return known;
    }

    void use(quint32 glyph) {
        if (glyph >= used.size())
            used.resize(size_t(glyph) + 1, false);
        used[glyph] = true;
    }

    // The codes the pages used, glyph numbers first and then those of missing characters.
    std::vector<quint32> usedCodes() const {
        std::vector<quint32> codes{0};
        for (size_t code = 1; code < used.size(); ++code) {
            if (used[code])
                codes.push_back(quint32(code));
        }
        return codes;
    }

private:
    quint32 lookUp(char32_t character) const {
        const QString text = QString::fromUcs4(&character, 1);
        // Room for one glyph per UTF-16 unit: Qt refuses fewer, even for a surrogate pair that
        // makes one glyph.
        quint32 glyphs[2] = {0, 0};
        int count = int(text.size());
        if (!raw.glyphIndexesForChars(text.constData(), int(text.size()), glyphs, &count) || count < 1)
            return 0;
        return glyphs[0];
    }
};

// The faces met so far, in order of first use.
class FaceSet {
public:
    int indexOf(const QRawFont& raw) {
        // Runs of one font share its engine: compare those before building a key.
        for (const auto& [known, index] : m_recent) {
            if (known == raw)
                return index;
        }
        FontSubset program(raw);
        const QString key = program.identity();
        int index = m_keys.value(key, -1);
        if (index < 0) {
            auto face = std::make_unique<Face>();
            face->raw = raw;
            face->program = std::move(program);
            face->raw.setPixelSize(face->program.unitsPerEm());
            face->embedded = face->program.canEmbed();
            if (!face->embedded)
                qWarning(
                    "El tipo %s %s no se puede incrustar en un PDF: sus letras se escriben como figuras.",
                    qPrintable(raw.familyName()), qPrintable(raw.styleName()));
            face->name = "F" + QByteArray::number(qsizetype(m_faces.size()) + 1);
            index = int(m_faces.size());
            m_faces.push_back(std::move(face));
            m_keys.insert(key, index);
        }
        m_recent.emplace_back(raw, index);
        return index;
    }

    Face& face(int index) { return *m_faces[size_t(index)]; }
    int count() const { return int(m_faces.size()); }

private:
    std::vector<std::unique_ptr<Face>> m_faces;
    QHash<QString, int> m_keys;
    std::vector<std::pair<QRawFont, int>> m_recent;
};

// A font of the document: its size (twips) and line metrics.
struct FontUse {
    double size = 0;
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    bool bold = false;
    bool italic = false;
};

FontUse fontUseOf(const QFont& font) {
    FontUse use;
    use.size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * TwipsPerPoint;
    const QFontMetricsF metrics(font);
    use.ascent = metrics.ascent();
    use.descent = metrics.descent();
    use.leading = metrics.leading();
    use.bold = font.weight() >= QFont::DemiBold;
    use.italic = font.style() != QFont::StyleNormal;
    return use;
}

// Six capital letters naming a subset, different for different glyph sets.
QByteArray subsetTag(const Face& face, const std::vector<quint32>& glyphs) {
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

QByteArray toUnicodeMap(const Face& face, const std::vector<quint32>& glyphs) {
    QByteArray map("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    std::vector<quint32> mapped;
    for (const quint32 glyph : glyphs) {
        if (face.textOf.contains(glyph))
            mapped.push_back(glyph);
    }
    for (size_t first = 0; first < mapped.size(); first += 100) {
        const size_t last = std::min(mapped.size(), first + 100);
        appendInt(map, qint64(last - first));
        map.append(" beginbfchar\n");
        for (size_t i = first; i < last; ++i) {
            map.append('<');
            appendHex16(map, mapped[i]);
            map.append("> <");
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
QByteArray widthArray(Face& face, const std::vector<quint32>& glyphs) {
    const double toThousandths = 1000.0 / face.program.unitsPerEm();
    QByteArray widths("[");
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
    widths.append(glyphs.empty() ? "]" : "]]");
    return widths;
}

// Returns false when the subsetter could not cut the face: the pages then refer to a font that
// is not there, and the file is not written.
bool writeFace(PdfFile& file, Face& face) {
    const FontSubset& program = face.program;
    const std::vector<quint32> glyphs = face.usedCodes();
    std::vector<quint32> drawn;
    for (const quint32 code : glyphs) {
        if (face.glyphOf(code) == code)
            drawn.push_back(code);
    }
    const QByteArray subset = program.subset(drawn);
    if (subset.isEmpty())
        return false;
    const bool cff = program.outlines() == FontSubset::Outlines::Cff;
    const double toThousandths = 1000.0 / program.unitsPerEm();
    const QByteArray baseName = subsetTag(face, glyphs) + '+' + program.postScriptName().toLatin1();

    const int fontFile = file.reserve();
    QByteArray programEntries;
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
    if (!cff && !face.missing.isEmpty()) {
        QByteArray map;
        for (quint32 code = 0; code <= glyphs.back(); ++code) {
            const quint32 glyph = face.glyphOf(code);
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
                             widthArray(face, glyphs) + ">>");

    const int unicode = file.reserve();
    file.stream(unicode, QByteArray(), toUnicodeMap(face, glyphs));

    file.object(face.object, "<</Type /Font /Subtype /Type0 /BaseFont /" + baseName +
                                 " /Encoding /Identity-H /DescendantFonts [" + ref(cidFont) +
                                 "] /ToUnicode " + ref(unicode) + ">>");
    return true;
}

// ---- Pictures

void writeImage(PdfFile& file, int object, const QImage& source) {
    const QImage image =
        source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int width = image.width();
    const int height = image.height();
    QByteArray rgb;
    QByteArray alpha;
    rgb.reserve(qsizetype(width) * height * 3);
    bool translucent = false;
    for (int y = 0; y < height; ++y) {
        const uchar* line = image.constScanLine(y);
        if (!image.hasAlphaChannel()) {
            rgb.append(reinterpret_cast<const char*>(line), qsizetype(width) * 3);
            continue;
        }
        for (qsizetype x = 0; x < width; ++x) {
            const uchar* pixel = line + x * 4;
            rgb.append(reinterpret_cast<const char*>(pixel), 3);
            alpha.append(char(pixel[3]));
            translucent = translucent || pixel[3] != 255;
        }
    }
    QByteArray size(" /Width ");
    appendInt(size, width);
    size.append(" /Height ");
    appendInt(size, height);
    QByteArray entries =
        "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    if (translucent) {
        const int mask = file.reserve();
        file.stream(mask,
                    "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                    alpha);
        entries += " /SMask " + ref(mask);
    }
    file.stream(object, entries, rgb);
}

// ---- Pages

// What the content stream has set so far, to leave out operators that change nothing.
struct GraphicsState {
    int face = -1;
    double size = -1;
    QRgb fill = 0x01000000; // no colour yet
    QRgb stroke = 0x01000000;
    int lineWidth = -1;
    int alpha = 255;
};

class PageWriter {
public:
    PageWriter(const ReportDocument& document, FaceSet& faces, PdfFile& file)
        : m_document(document), m_faces(faces), m_file(file) {}

    QByteArray content(int page) {
        m_out.clear();
        m_state = GraphicsState();
        // One unit is one twip with y growing down the page, as the draw items have it.
        m_out.append("0.05 0 0 -0.05 0 ");
        appendReal(m_out, m_document.pageSize().height() / double(TwipsPerPoint));
        m_out.append(" cm 0 J 0 j\n");
        for (const ReportDrawItem& item : m_document.items(page))
            add(item);
        return m_out;
    }

    // The drawing of a page count written before the run knew it: a form of its own, drawn in the
    // pages' units, once the count is known.
    QByteArray pageCountContent(const ReportDrawItem& item) {
        m_out.clear();
        m_state = GraphicsState();
        m_out.append("0 J 0 j\n");
        add(item);
        return m_out;
    }

    // Resource names given to pictures, translucent colours and page counts, by their objects.
    const QHash<int, int>& images() const { return m_images; }
    const QHash<int, int>& alphas() const { return m_alphaStates; }
    const std::vector<std::pair<ReportDrawItem, int>>& pageCounts() const { return m_pageCounts; }

private:
    void add(const ReportDrawItem& item) {
        const int alpha = qAlpha(item.color);
        if (item.kind != ReportDrawItem::Picture && alpha == 0)
            return;
        switch (item.kind) {
        case ReportDrawItem::Fill:
            setAlpha(alpha);
            setFill(item.color);
            rect(item);
            m_out.append(" re f\n");
            break;
        case ReportDrawItem::Line:
            setAlpha(alpha);
            setPen(item);
            appendInt(m_out, item.x);
            m_out.append(' ');
            appendInt(m_out, item.y);
            m_out.append(" m ");
            appendInt(m_out, qint64(item.x) + item.width);
            m_out.append(' ');
            appendInt(m_out, qint64(item.y) + item.height);
            m_out.append(" l S\n");
            break;
        case ReportDrawItem::Frame:
            setAlpha(alpha);
            setPen(item);
            rect(item);
            m_out.append(" re S\n");
            break;
        case ReportDrawItem::Picture:
            picture(item);
            break;
        case ReportDrawItem::Text:
            if ((item.flags & ReportDrawItem::PageCount) && !m_document.isComplete()) {
                pageCountLater(item);
                break;
            }
            setAlpha(alpha);
            text(item);
            break;
        }
    }

    // The pages written while the run goes on do not know their count yet: each draws the form
    // that will show it, one form for each place and look the count is shown in.
    void pageCountLater(const ReportDrawItem& item) {
        const auto same = [&item](const std::pair<ReportDrawItem, int>& known) {
            const ReportDrawItem& a = known.first;
            return a.x == item.x && a.y == item.y && a.width == item.width && a.height == item.height &&
                   a.font == item.font && a.alignment == item.alignment && a.color == item.color &&
                   a.flags == item.flags;
        };
        auto found = std::find_if(m_pageCounts.begin(), m_pageCounts.end(), same);
        if (found == m_pageCounts.end()) {
            m_pageCounts.emplace_back(item, m_file.reserve());
            found = m_pageCounts.end() - 1;
        }
        m_out.append("/P");
        appendInt(m_out, found->second);
        m_out.append(" Do\n");
    }

    const FontUse& fontUse(int font) {
        while (int(m_uses.size()) <= font)
            m_uses.push_back(fontUseOf(m_document.font(int(m_uses.size()))));
        return m_uses[size_t(font)];
    }

    void rect(const ReportDrawItem& item) {
        appendInt(m_out, item.x);
        m_out.append(' ');
        appendInt(m_out, item.y);
        m_out.append(' ');
        appendInt(m_out, item.width);
        m_out.append(' ');
        appendInt(m_out, item.height);
    }

    void setFill(QRgb color) {
        color |= 0xFF000000;
        if (color == m_state.fill)
            return;
        m_state.fill = color;
        appendColor(m_out, color);
        m_out.append(" rg\n");
    }

    void setPen(const ReportDrawItem& item) {
        const QRgb color = item.color | 0xFF000000;
        if (color != m_state.stroke) {
            m_state.stroke = color;
            appendColor(m_out, color);
            m_out.append(" RG\n");
        }
        const int width = std::max(1, int(item.data));
        if (width != m_state.lineWidth) {
            m_state.lineWidth = width;
            appendInt(m_out, width);
            m_out.append(" w\n");
        }
    }

    void setAlpha(int alpha) {
        if (alpha == m_state.alpha)
            return;
        m_state.alpha = alpha;
        auto found = m_alphaStates.find(alpha);
        if (found == m_alphaStates.end())
            found = m_alphaStates.insert(alpha, m_file.reserve());
        m_out.append("/A");
        appendInt(m_out, found.value());
        m_out.append(" gs\n");
    }

    void picture(const ReportDrawItem& item) {
        const QImage& image = m_document.image(int(item.data));
        if (image.isNull() || item.width <= 0 || item.height <= 0)
            return;
        const QSize size = image.size().scaled(item.width, item.height, Qt::KeepAspectRatio);
        if (size.isEmpty())
            return;
        auto found = m_images.find(int(item.data));
        if (found == m_images.end())
            found = m_images.insert(int(item.data), m_file.reserve());
        m_out.append("q ");
        appendInt(m_out, size.width());
        m_out.append(" 0 0 ");
        appendInt(m_out, -size.height());
        m_out.append(' ');
        appendInt(m_out, item.x);
        m_out.append(' ');
        appendInt(m_out, qint64(item.y) + size.height());
        m_out.append(" cm /I");
        appendInt(m_out, found.value());
        m_out.append(" Do Q\n");
    }

    // A text item's glyphs as Qt's text shaping places them, lines broken as QPainter::drawText
    // breaks them: each line starts on a whole unit after the font's leading.
    struct Glyph {
        int face = 0;
        quint32 glyph = 0;
        float x = 0; // from the line's start
        float y = 0; // from the line's baseline
        float advance = 0;
        bool emboldened = false;
        bool slanted = false;
    };
    struct Line {
        double top = 0; // from the top of the block
        double width = 0;
        size_t first = 0; // in Shaped::glyphs
        size_t count = 0;
    };
    struct Shaped {
        std::vector<Line> lines;
        std::vector<Glyph> glyphs;
        double height = 0;
    };

    const Shaped& shaped(const ReportDrawItem& item, const QString& text, const FontUse& use) {
        const bool wrapped = item.flags & ReportDrawItem::WordWrap;
        // Columns of a list repeat their texts: each is shaped once, for each font (and width,
        // where it wraps).
        if (text.size() > 80) {
            m_scratch = shape(item, text, use, wrapped);
            return m_scratch;
        }
        const size_t slot = size_t(item.font) * 2 + (wrapped ? 1 : 0);
        if (slot >= m_shaped.size())
            m_shaped.resize(slot + 1);
        QHash<QString, Shaped>& known = m_shaped[slot];
        const QString key = wrapped ? QString::number(item.width) + QLatin1Char('|') + text : text;
        const auto found = known.constFind(key);
        if (found != known.constEnd())
            return found.value();
        // Bounded, so that a list of a hundred thousand different invoice numbers does not keep
        // them all: the texts that repeat (names, dates) come back soon after they are let go.
        if (known.size() > ShapedTextsKept)
            known.clear();
        return known.insert(key, shape(item, text, use, wrapped)).value();
    }

    // One layout for each font, used again for every text in it: the font is resolved once.
    QTextLayout& layoutFor(int font) {
        if (size_t(font) >= m_layouts.size())
            m_layouts.resize(size_t(font) + 1);
        std::unique_ptr<QTextLayout>& layout = m_layouts[size_t(font)];
        if (!layout) {
            layout = std::make_unique<QTextLayout>(QString(), m_document.font(font));
            layout->setCacheEnabled(true);
        }
        return *layout;
    }

    // The report face of a font, shaping plain text without a layout.
    struct Plain {
        int face = -1;
        std::unique_ptr<PlainShaper> shaper;
        bool emboldened = false;
        bool slanted = false;
    };

    Plain& plainFor(int font, const FontUse& use) {
        if (size_t(font) >= m_plain.size())
            m_plain.resize(size_t(font) + 1);
        Plain& plain = m_plain[size_t(font)];
        if (plain.face < 0) {
            const QRawFont raw = QRawFont::fromFont(m_document.font(font));
            plain.face = m_faces.indexOf(raw);
            plain.shaper = std::make_unique<PlainShaper>(raw);
            const FontSubset& program = m_faces.face(plain.face).program;
            plain.emboldened = use.bold && !program.isBold();
            plain.slanted = use.italic && !program.isItalic();
        }
        return plain;
    }

    // Latin letters, digits and signs, all in the report face: what most cells of a list hold.
    // Qt's layout shapes them with the same shaper and face, as one run on one line.
    bool shapePlain(const ReportDrawItem& item, const QString& text, const FontUse& use, Shaped* shaped) {
        Plain& plain = plainFor(item.font, use);
        Face& face = m_faces.face(plain.face);
        for (const QChar ch : text) {
            const char16_t unit = ch.unicode();
            if (unit < 0x20 || unit >= 0x300 || unit == 0xAD || face.glyphFor(unit) == 0)
                return false;
        }
        plain.shaper->shape(text, &m_plainGlyphs);
        const double scale = use.size / face.program.unitsPerEm();
        double width = 0;
        for (size_t i = 0; i < m_plainGlyphs.size(); ++i) {
            const PlainShaper::Glyph& glyph = m_plainGlyphs[i];
            face.use(glyph.glyph);
            shaped->glyphs.push_back({plain.face, glyph.glyph, float(glyph.x * scale), float(glyph.y * scale),
                                      float(face.advance(glyph.glyph) * scale), plain.emboldened,
                                      plain.slanted});
            const int end = i + 1 < m_plainGlyphs.size() ? m_plainGlyphs[i + 1].cluster : int(text.size());
            if (end > glyph.cluster && !face.textOf.contains(glyph.glyph))
                face.textOf.insert(glyph.glyph, text.mid(glyph.cluster, end - glyph.cluster));
            // A layout's natural width ends with the last glyph that is not a blank.
            if (!text.at(glyph.cluster).isSpace())
                width = (glyph.x + glyph.advance) * scale;
        }
        shaped->lines.push_back({0, width, 0, shaped->glyphs.size()});
        shaped->height = use.ascent + use.descent;
        return true;
    }

    Shaped shape(const ReportDrawItem& item, const QString& text, const FontUse& use, bool wrapped) {
        Shaped plain;
        if (!wrapped && shapePlain(item, text, use, &plain))
            return plain;
        QString laidOut = text;
        laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout& layout = layoutFor(item.font);
        layout.setText(laidOut);
        QTextOption option;
        option.setWrapMode(wrapped ? QTextOption::WordWrap : QTextOption::ManualWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        Shaped shaped;
        double y = -use.leading;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(0, item.width));
            y = std::ceil(y + use.leading);
            int length = line.textLength();
            // The separator ending a line is not drawn.
            while (length > 0 && laidOut.at(line.textStart() + length - 1) == QChar::LineSeparator)
                --length;
            shaped.lines.push_back({y, line.naturalTextWidth(), shaped.glyphs.size(), 0});
            y += use.ascent + use.descent;
        }
        layout.endLayout();
        shaped.height = std::max(0.0, y);
        for (int index = 0; index < layout.lineCount(); ++index) {
            const QTextLine line = layout.lineAt(index);
            Line& placed = shaped.lines[size_t(index)];
            int length = line.textLength();
            while (length > 0 && laidOut.at(line.textStart() + length - 1) == QChar::LineSeparator)
                --length;
            placed.first = shaped.glyphs.size();
            if (length > 0)
                addGlyphs(layout, line, length, use, shaped.glyphs);
            placed.count = shaped.glyphs.size() - placed.first;
        }
        return shaped;
    }

    void addGlyphs(QTextLayout& layout, const QTextLine& line, int length, const FontUse& use,
                   std::vector<Glyph>& glyphs) {
        const size_t first = glyphs.size();
        const double baseline = line.y() + line.ascent();
        const QList<QGlyphRun> runs = layout.glyphRuns(line.textStart(), length);
        for (const QGlyphRun& run : runs) {
            const QRawFont raw = run.rawFont();
            const int face = m_faces.indexOf(raw);
            // A style the face lacks is drawn by thickening or slanting the regular one, as Qt does.
            const FontSubset& program = m_faces.face(face).program;
            const bool emboldened = use.bold && !program.isBold();
            const bool slanted = use.italic && !program.isItalic();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size(); ++i) {
                Face& drawn = m_faces.face(face);
                const double advance = drawn.advance(indexes[i]) * use.size / drawn.program.unitsPerEm();
                glyphs.push_back({face, indexes[i], float(positions[i].x() - line.x()),
                                  float(positions[i].y() - baseline), float(advance), emboldened, slanted});
                m_faces.face(face).use(indexes[i]);
            }
        }
        // The runs come by face; the file gets the glyphs in the order they stand on the line.
        std::stable_sort(glyphs.begin() + qsizetype(first), glyphs.end(),
                         [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
        mapCharacters(layout, line.textStart(), length, line.x(), glyphs, first);
    }

    // Tells each glyph's face which characters the glyph stands for, for the map back to the
    // text. Mostly one glyph is one character of the face's own character map, in order; where
    // that is not so (ligatures, characters drawn by another glyph), the layout is asked for the
    // glyphs of each character.
    void mapCharacters(QTextLayout& layout, int start, int length, double lineX, std::vector<Glyph>& glyphs,
                       size_t first) {
        const QString& text = layout.text();
        const int end = start + length;
        int at = start;
        bool inOrder = true;
        std::vector<std::pair<size_t, int>> found; // glyph, character position
        for (size_t i = first; i < glyphs.size() && inOrder; ++i) {
            if (at >= end) {
                inOrder = false;
                break;
            }
            const int size = text.at(at).isHighSurrogate() && at + 1 < end ? 2 : 1;
            const char32_t character = size == 2 ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                                                 : char32_t(text.at(at).unicode());
            inOrder = m_faces.face(glyphs[i].face).glyphFor(character) == glyphs[i].glyph;
            found.emplace_back(i, at);
            at += size;
        }
        if (inOrder && at == end) {
            for (const auto& [glyph, position] : found) {
                Face& face = m_faces.face(glyphs[glyph].face);
                const QString characters = text.mid(position, text.at(position).isHighSurrogate() ? 2 : 1);
                // Characters no face has share the missing-character shape, each under a code
                // of its own, so that each reads back as it was.
                if (glyphs[glyph].glyph == 0)
                    glyphs[glyph].glyph = face.missingCode(characters);
                if (!face.textOf.contains(glyphs[glyph].glyph))
                    face.textOf.insert(glyphs[glyph].glyph, characters);
            }
            return;
        }
        // The layout tells which glyphs draw each character; each glyph is found again among
        // the line's by its face, number and place, and gets the characters in their order: a
        // character without a glyph of any face gets a code of its own, the same in every run.
        std::vector<QString> textOfGlyph(glyphs.size() - first);
        for (int position = start; position < end;) {
            const int size = text.at(position).isHighSurrogate() && position + 1 < end ? 2 : 1;
            for (const QGlyphRun& run : layout.glyphRuns(position, size)) {
                const int face = m_faces.indexOf(run.rawFont());
                const QList<quint32> indexes = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype i = 0; i < indexes.size(); ++i) {
                    // The nearest: a part of a line is placed as if the soft hyphens before it
                    // took room, which they do not on the whole line.
                    const float x = float(positions[i].x() - lineX);
                    size_t nearest = glyphs.size();
                    for (size_t g = first; g < glyphs.size(); ++g) {
                        if (glyphs[g].face == face && glyphs[g].glyph == indexes[i] &&
                            (nearest == glyphs.size() ||
                             std::abs(glyphs[g].x - x) < std::abs(glyphs[nearest].x - x)))
                            nearest = g;
                    }
                    if (nearest < glyphs.size())
                        textOfGlyph[nearest - first] += text.mid(position, size);
                }
            }
            position += size;
        }
        for (size_t g = first; g < glyphs.size(); ++g) {
            const QString& characters = textOfGlyph[g - first];
            if (characters.isEmpty())
                continue;
            Face& face = m_faces.face(glyphs[g].face);
            if (glyphs[g].glyph == 0)
                glyphs[g].glyph = face.missingCode(characters);
            if (!face.textOf.contains(glyphs[g].glyph))
                face.textOf.insert(glyphs[g].glyph, characters);
        }
    }

    void text(const ReportDrawItem& item) {
        const QString text = m_document.text(item);
        if (text.isEmpty() || item.font >= m_document.fontCount())
            return;
        const FontUse& use = fontUse(item.font);
        const Shaped& shaped = this->shaped(item, text, use);
        const Qt::Alignment alignment = Qt::Alignment(item.alignment);
        double top = item.y;
        if (alignment & Qt::AlignBottom)
            top += item.height - shaped.height;
        else if (alignment & Qt::AlignVCenter)
            top += (item.height - shaped.height) / 2;

        // Text wider or taller than its control is cut at the control's edge: the drawing by a
        // clipping path, the text itself by leaving out the glyphs that stand wholly outside the
        // control or past the paper's edge, so that text taken from the file stays on the page.
        const QRectF box(item.x, item.y, item.width, item.height);
        const QRectF page(QPointF(0, 0), QSizeF(m_document.pageSize()));
        const QRectF shown = box.intersected(page);
        bool clipped = false;
        const bool wrapped = item.flags & ReportDrawItem::WordWrap;
        m_placed.clear();
        for (size_t index = 0; index < shaped.lines.size(); ++index) {
            const Line& line = shaped.lines[index];
            const double lineTop = top + line.top;
            const double lineBottom = lineTop + use.ascent + use.descent;
            if (line.count == 0 || lineTop >= shown.bottom() || lineBottom <= shown.top())
                continue;
            // A wrapped box shows the lines it holds whole (WholeLines), its first line at least.
            if (wrapped && index > 0 && (lineTop < box.top() - 0.5 || lineBottom > box.bottom() + 0.5))
                continue;
            clipped = clipped || lineTop < box.top() || lineBottom > box.bottom();
            double left = item.x;
            if (alignment & Qt::AlignRight)
                left += item.width - line.width;
            else if (alignment & Qt::AlignHCenter)
                left += (item.width - line.width) / 2;
            const double baseline = lineTop + use.ascent;
            for (size_t i = line.first; i < line.first + line.count; ++i) {
                const Glyph& glyph = shaped.glyphs[i];
                const double x = left + glyph.x;
                const double right = x + glyph.advance;
                if (x >= shown.right() || right <= shown.left() || right > page.right() + 0.5 || x < -0.5)
                    continue;
                clipped = clipped || x < box.left() || right > box.right();
                m_placed.push_back({&glyph, x, baseline + glyph.y});
            }
        }
        if (!m_placed.empty())
            writePlaced(item, use, clipped);
    }

    struct Placed {
        const Glyph* glyph = nullptr;
        double x = 0;
        double y = 0;
    };

    // The placed glyphs of a text item, cut at the item's edges when they overflow it: one
    // string for each stretch of one face on one baseline, with the adjustments (kerning) where
    // a glyph does not stand at the end of the one before.
    void writePlaced(const ReportDrawItem& item, const FontUse& use, bool clipped) {
        const GraphicsState saved = m_state;
        if (clipped) {
            m_out.append("q ");
            rect(item);
            m_out.append(" re W n\n");
        }
        setFill(item.color);
        for (size_t start = 0; start < m_placed.size();) {
            const Glyph& first = *m_placed[start].glyph;
            size_t end = start + 1;
            while (end < m_placed.size() && m_placed[end].glyph->face == first.face &&
                   m_placed[end].y == m_placed[start].y &&
                   m_placed[end].glyph->emboldened == first.emboldened &&
                   m_placed[end].glyph->slanted == first.slanted)
                ++end;
            Face& face = m_faces.face(first.face);
            if (face.embedded && face.object == 0)
                face.object = m_file.reserve();
            if (face.embedded)
                writeString(item, use, face, start, end);
            else
                writeOutlines(use, face, start, end);
            start = end;
        }
        if (clipped) {
            m_out.append("Q\n");
            m_state = saved;
        }
    }

    void writeString(const ReportDrawItem& item, const FontUse& use, Face& face, size_t start, size_t end) {
        const Glyph& first = *m_placed[start].glyph;
        const int faceIndex = first.face;
        if (first.emboldened) {
            // Filled and stroked with the text's colour, a little wider all round.
            m_out.append("q ");
            appendColor(m_out, item.color);
            m_out.append(" RG ");
            appendReal(m_out, use.size / 30);
            m_out.append(" w 2 Tr\n");
        }
        if (faceIndex != m_state.face || use.size != m_state.size || first.emboldened) {
            m_state.face = faceIndex;
            m_state.size = use.size;
            m_out.append('/');
            m_out.append(face.name);
            m_out.append(' ');
            appendReal(m_out, use.size);
            m_out.append(" Tf\n");
        }
        m_out.append(first.slanted ? "BT 1 0 0.2 -1 " : "BT 1 0 0 -1 ");
        appendReal(m_out, m_placed[start].x);
        m_out.append(' ');
        appendReal(m_out, m_placed[start].y);
        m_out.append(" Tm [(");
        double pen = m_placed[start].x;
        for (size_t i = start; i < end; ++i) {
            const Placed& placed = m_placed[i];
            const double drift = placed.x - pen;
            if (i > start && std::abs(drift) > 0.25) {
                // A positive adjustment moves the next glyph back.
                m_out.append(") ");
                appendReal(m_out, -drift * 1000 / use.size);
                m_out.append(" (");
                pen = placed.x;
            }
            appendCode(m_out, quint16(placed.glyph->glyph));
            pen += placed.glyph->advance;
        }
        m_out.append(")] TJ ET\n");
        if (first.emboldened) {
            m_out.append("Q\n");
            m_state.face = -1;
        }
    }

    // Glyphs of a face that cannot be embedded, drawn as the shapes they are.
    void writeOutlines(const FontUse& use, Face& face, size_t start, size_t end) {
        const double scale = use.size / face.program.unitsPerEm();
        for (size_t i = start; i < end; ++i) {
            const Placed& placed = m_placed[i];
            const QPainterPath path = face.raw.pathForGlyph(face.glyphOf(placed.glyph->glyph));
            const double slant = placed.glyph->slanted ? 0.2 : 0;
            const auto point = [&](const QPainterPath::Element& element) {
                appendReal(m_out, placed.x + (element.x - slant * element.y) * scale);
                m_out.append(' ');
                appendReal(m_out, placed.y + element.y * scale);
                m_out.append(' ');
            };
            for (int e = 0; e < path.elementCount(); ++e) {
                const QPainterPath::Element& element = path.elementAt(e);
                point(element);
                if (element.isMoveTo()) {
                    m_out.append("m\n");
                } else if (element.isLineTo()) {
                    m_out.append("l\n");
                } else if (element.isCurveTo() && e + 2 < path.elementCount()) {
                    point(path.elementAt(e + 1));
                    point(path.elementAt(e + 2));
                    m_out.append("c\n");
                    e += 2;
                }
            }
            if (path.elementCount() > 0)
                m_out.append("f\n");
        }
    }

    const ReportDocument& m_document;
    FaceSet& m_faces;
    std::deque<FontUse> m_uses; // by font of the document; references to them stay valid
    std::vector<std::pair<ReportDrawItem, int>> m_pageCounts; // the item and its form's object
    PdfFile& m_file;
    QByteArray m_out;
    GraphicsState m_state;
    QHash<int, int> m_images;
    QHash<int, int> m_alphaStates;
    std::vector<QHash<QString, Shaped>> m_shaped; // by font and wrapping
    std::vector<std::unique_ptr<QTextLayout>> m_layouts;
    std::vector<Plain> m_plain;
    std::vector<PlainShaper::Glyph> m_plainGlyphs;
    Shaped m_scratch;
    std::vector<Placed> m_placed;
};

QByteArray dateString(const QDateTime& when) {
    const int offset = when.offsetFromUtc();
    QByteArray text = "(D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    if (offset == 0) {
        text += "Z";
    } else {
        const int minutes = std::abs(offset) / 60;
        text += offset < 0 ? '-' : '+';
        text += QByteArray::number(minutes / 60).rightJustified(2, '0') + '\'' +
                QByteArray::number(minutes % 60).rightJustified(2, '0') + '\'';
    }
    return text + ')';
}

} // namespace

struct ReportPdf::Writing {
    Writing(const ReportDocument& document, QIODevice* device)
        : document(document), file(device), pages(document, faces, file) {}

    const ReportDocument& document;
    PdfFile file;
    FaceSet faces;
    PageWriter pages;
    int catalog = 0;
    int pageTree = 0;
    int resources = 0;
    int info = 0;
    QByteArray mediaBox;
    QByteArray kids;
    int pageCount = 0;
    bool usable = true;
};

ReportPdf::ReportPdf(const ReportDocument& document, QIODevice* device, const QString& title)
    : m_title(title) {
    if (!device || !device->isWritable())
        return;
    m_writing = std::make_unique<Writing>(document, device);
    Writing& w = *m_writing;
    w.catalog = w.file.reserve();
    w.pageTree = w.file.reserve();
    w.resources = w.file.reserve();
    w.info = w.file.reserve();
    const QSize pageSize = document.pageSize();
    w.mediaBox = "/MediaBox [0 0 ";
    appendReal(w.mediaBox, pageSize.width() / double(TwipsPerPoint));
    w.mediaBox.append(' ');
    appendReal(w.mediaBox, pageSize.height() / double(TwipsPerPoint));
    w.mediaBox.append(']');
}

ReportPdf::~ReportPdf() = default;

void ReportPdf::addPage(int page) {
    if (!m_writing || !m_writing->file.ok())
        return;
    Writing& w = *m_writing;
    const int pageObject = w.file.reserve();
    const int contents = w.file.reserve();
    w.file.stream(contents, QByteArray(), w.pages.content(page));
    w.file.object(pageObject, "<</Type /Page /Parent " + ref(w.pageTree) + ' ' + w.mediaBox + " /Resources " +
                                  ref(w.resources) + " /Contents " + ref(contents) + ">>");
    w.kids += ref(pageObject) + ' ';
    ++w.pageCount;
}

bool ReportPdf::finish(QString* error) {
    const auto failed = [error] {
        if (error)
            *error = QStringLiteral("No se pudo escribir el archivo PDF.");
        return false;
    };
    if (!m_writing)
        return failed();
    Writing& w = *m_writing;
    // A document without pages is one blank page.
    if (w.pageCount == 0) {
        const int pageObject = w.file.reserve();
        w.file.object(pageObject, "<</Type /Page /Parent " + ref(w.pageTree) + ' ' + w.mediaBox +
                                      " /Resources " + ref(w.resources) + ">>");
        w.kids += ref(pageObject) + ' ';
        w.pageCount = 1;
    }

    // The page counts, now that the run knows its pages, before the faces are cut to what they drew.
    QByteArray formEntries;
    const QSize pageSize = w.document.pageSize();
    QByteArray bounds("[0 0 ");
    appendInt(bounds, pageSize.width());
    bounds.append(' ');
    appendInt(bounds, pageSize.height());
    bounds.append(']');
    for (const auto& [item, object] : w.pages.pageCounts()) {
        w.file.stream(object,
                      "/Type /XObject /Subtype /Form /BBox " + bounds + " /Resources " + ref(w.resources),
                      w.pages.pageCountContent(item));
        formEntries += "/P" + QByteArray::number(object) + ' ' + ref(object) + ' ';
    }

    QByteArray fontEntries;
    bool facesWritten = true;
    for (int face = 0; face < w.faces.count(); ++face) {
        Face& used = w.faces.face(face);
        if (used.object == 0)
            continue;
        facesWritten = writeFace(w.file, used) && facesWritten;
        fontEntries += '/' + used.name + ' ' + ref(used.object) + ' ';
    }
    QByteArray imageEntries;
    for (auto it = w.pages.images().constBegin(); it != w.pages.images().constEnd(); ++it) {
        writeImage(w.file, it.value(), w.document.image(it.key()));
        imageEntries += "/I" + QByteArray::number(it.value()) + ' ' + ref(it.value()) + ' ';
    }
    QByteArray alphaEntries;
    for (auto it = w.pages.alphas().constBegin(); it != w.pages.alphas().constEnd(); ++it) {
        QByteArray alpha;
        appendReal(alpha, it.key() / 255.0);
        w.file.object(it.value(), "<</Type /ExtGState /ca " + alpha + " /CA " + alpha + ">>");
        alphaEntries += "/A" + QByteArray::number(it.value()) + ' ' + ref(it.value()) + ' ';
    }
    w.file.object(w.resources, "<</ProcSet [/PDF /Text /ImageC] /Font <<" + fontEntries + ">> /XObject <<" +
                                   imageEntries + formEntries + ">> /ExtGState <<" + alphaEntries + ">>>>");
    QByteArray count;
    appendInt(count, w.pageCount);
    w.file.object(w.pageTree, "<</Type /Pages /Kids [" + w.kids + "] /Count " + count + ">>");
    w.file.object(w.catalog, "<</Type /Catalog /Pages " + ref(w.pageTree) + ">>");
    const QDateTime now = QDateTime::currentDateTime();
    w.file.object(w.info, "<</Title " + pdfTextString(m_title) + " /Creator " +
                              pdfTextString(QStringLiteral("Despachos")) + " /Producer " +
                              pdfTextString(QStringLiteral("Despachos")) + " /CreationDate " +
                              dateString(now) + ">>");
    const QByteArray id =
        QCryptographicHash::hash(
            QByteArray(m_title.toUtf8() + now.toString(Qt::ISODateWithMs).toUtf8() + w.kids),
            QCryptographicHash::Md5)
            .toHex()
            .toUpper();
    const bool written = w.file.finish(w.catalog, w.info, id) && facesWritten;
    m_writing.reset();
    return written ? true : failed();
}

bool ReportPdf::write(const ReportDocument& document, QIODevice* device, const QString& title,
                      QString* error) {
    ReportPdf pdf(document, device, title);
    for (int page = 0; page < document.pageCount(); ++page)
        pdf.addPage(page);
    return pdf.finish(error);
}

} // namespace despachos
