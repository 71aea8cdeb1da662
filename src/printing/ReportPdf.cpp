#include "printing/ReportPdf.h"

#include "printing/TrueTypeFont.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QIODevice>
#include <QRawFont>
#include <QTextLayout>
#include <QTimeZone>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

namespace despachos {

namespace {

constexpr int TwipsPerPoint = 20;
constexpr qsizetype FlushAt = 1 << 20;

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
        m_out.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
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

// One embedded face: the glyphs the pages used, numbered in order of first use (0 is the
// missing-character shape), with the character each stands for.
struct Face {
    QRawFont raw;
    TrueTypeFont tables;
    QByteArray name; // resource name
    int object = 0;
    std::vector<qint32> numberOfChar; // by UTF-16 unit, -1 until looked up
    QHash<char32_t, int> numberOfWide;
    std::vector<quint16> glyphs{0};
    std::vector<char32_t> characters{0};
    std::vector<int> advances; // font units, by number

    // The number of a character's glyph, looked up once.
    int number(char32_t character) {
        if (character < 0x10000) {
            qint32& known = numberOfChar[character];
            if (known < 0)
                known = lookUp(character);
            return known;
        }
        const auto found = numberOfWide.constFind(character);
        if (found != numberOfWide.constEnd())
            return found.value();
        const int number = lookUp(character);
        numberOfWide.insert(character, number);
        return number;
    }

private:
    // Every character gets a number of its own, even where two share a glyph (or show the
    // missing-character shape): the text map then gives each back as it was.
    int lookUp(char32_t character) {
        const QString text = QString::fromUcs4(&character, 1);
        quint32 glyph = 0;
        int count = 1;
        if (!raw.glyphIndexesForChars(text.constData(), int(text.size()), &glyph, &count) || count < 1)
            glyph = 0;
        if (glyphs.size() >= 0xFFFF)
            return 0;
        glyphs.push_back(quint16(glyph));
        characters.push_back(character);
        advances.push_back(tables.advance(glyph));
        return int(glyphs.size()) - 1;
    }
};

// A font of the document: its face, size (twips) and line metrics.
struct FontUse {
    int face = -1;
    double size = 0;
    double scale = 0; // twips per font unit
    double ascent = 0;
    double descent = 0;
    double leading = 0;
};

QString faceKey(const QRawFont& raw) {
    return raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|') +
           QString::number(int(raw.weight())) + QLatin1Char('|') + QString::number(int(raw.style()));
}

class FontSet {
public:
    bool load(const ReportDocument& document) {
        for (int index = 0; index < document.fontCount(); ++index) {
            const QFont& font = document.font(index);
            QRawFont raw = QRawFont::fromFont(font);
            if (!raw.isValid())
                return false;
            // A bold or italic the family lacks is drawn by Qt thickening or slanting the regular
            // face; QPdfWriter does the same, so such documents are left to it.
            if ((font.weight() >= QFont::DemiBold && raw.weight() < QFont::DemiBold) ||
                (font.style() != QFont::StyleNormal && raw.style() == QFont::StyleNormal))
                return false;
            const QString key = faceKey(raw);
            int face = m_faceKeys.value(key, -1);
            if (face < 0) {
                auto added = std::make_unique<Face>();
                added->tables = TrueTypeFont(raw);
                if (!added->tables.isValid())
                    return false;
                added->raw = raw;
                added->numberOfChar.assign(0x10000, -1);
                added->advances.push_back(added->tables.advance(0));
                added->name = "F" + QByteArray::number(qsizetype(m_faces.size()) + 1);
                face = int(m_faces.size());
                m_faces.push_back(std::move(added));
                m_faceKeys.insert(key, face);
            }
            FontUse use;
            use.face = face;
            use.size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * TwipsPerPoint;
            use.scale = use.size / m_faces[size_t(face)]->tables.unitsPerEm();
            const QFontMetricsF metrics(font);
            use.ascent = metrics.ascent();
            use.descent = metrics.descent();
            use.leading = metrics.leading();
            m_uses.push_back(use);
        }
        return true;
    }

    const FontUse& use(int index) const {
        static const FontUse none;
        return index >= 0 && index < int(m_uses.size()) ? m_uses[size_t(index)] : none;
    }
    Face& face(int index) { return *m_faces[size_t(index)]; }
    int faceCount() const { return int(m_faces.size()); }

private:
    std::vector<std::unique_ptr<Face>> m_faces;
    QHash<QString, int> m_faceKeys;
    std::vector<FontUse> m_uses;
};

// Six capital letters naming a subset, different for different glyph sets.
QByteArray subsetTag(const Face& face) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(face.glyphs.data()),
                                qsizetype(face.glyphs.size() * sizeof(quint16))));
    hash.addData(face.name);
    const QByteArray digest = hash.result();
    QByteArray tag;
    for (int i = 0; i < 6; ++i)
        tag.append(char('A' + quint8(digest[i]) % 26));
    return tag;
}

QByteArray toUnicodeMap(const Face& face) {
    QByteArray map("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    const size_t count = face.glyphs.size();
    for (size_t first = 1; first < count; first += 100) {
        const size_t last = std::min(count, first + 100);
        appendInt(map, qint64(last - first));
        map.append(" beginbfchar\n");
        for (size_t number = first; number < last; ++number) {
            map.append('<');
            appendHex16(map, quint32(number));
            map.append("> <");
            const char32_t character = face.characters[number];
            if (character < 0x10000) {
                appendHex16(map, character);
            } else {
                const char32_t rest = character - 0x10000;
                appendHex16(map, 0xD800 + (rest >> 10));
                appendHex16(map, 0xDC00 + (rest & 0x3FF));
            }
            map.append(">\n");
        }
        map.append("endbfchar\n");
    }
    map.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    return map;
}

void writeFace(PdfFile& file, Face& face) {
    const TrueTypeFont& tables = face.tables;
    const double toThousandths = 1000.0 / tables.unitsPerEm();
    const QByteArray baseName = subsetTag(face) + '+' + tables.postScriptName().toLatin1();

    const QByteArray program = tables.subset(face.glyphs);
    const int fontFile = file.reserve();
    QByteArray programEntries(" /Length1 ");
    appendInt(programEntries, program.size());
    file.stream(fontFile, programEntries, program);

    const int descriptor = file.reserve();
    const auto scaled = [toThousandths](double units) {
        return QByteArray::number(std::lround(units * toThousandths));
    };
    const QRect box = tables.boundingBox();
    QByteArray italicAngle;
    appendReal(italicAngle, tables.italicAngle());
    QByteArray body = "<</Type /FontDescriptor /FontName /" + baseName + " /Flags " +
                      QByteArray::number(tables.italicAngle() != 0 ? 32 + 64 : 32) + " /FontBBox [" +
                      scaled(box.left()) + ' ' + scaled(box.top()) + ' ' + scaled(box.right()) + ' ' +
                      scaled(box.bottom()) + "] /ItalicAngle " + italicAngle + " /Ascent " +
                      scaled(tables.ascender()) + " /Descent " + scaled(tables.descender()) + " /CapHeight " +
                      scaled(tables.ascender()) + " /StemV 80 /FontFile2 " + ref(fontFile) + ">>";
    file.object(descriptor, body);

    const int cidFont = file.reserve();
    body = "<</Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseName +
           " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor " +
           ref(descriptor) + " /CIDToGIDMap /Identity /W [0 [";
    for (size_t number = 0; number < face.advances.size(); ++number) {
        if (number > 0)
            body.append(' ');
        appendInt(body, std::lround(face.advances[number] * toThousandths));
    }
    body.append("]]>>");
    file.object(cidFont, body);

    const int unicode = file.reserve();
    file.stream(unicode, QByteArray(), toUnicodeMap(face));

    file.object(face.object, "<</Type /Font /Subtype /Type0 /BaseFont /" + baseName +
                                 " /Encoding /Identity-H /DescendantFonts [" + ref(cidFont) +
                                 "] /ToUnicode " + ref(unicode) + ">>");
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
    PageWriter(const ReportDocument& document, FontSet& fonts, PdfFile& file)
        : m_document(document), m_fonts(fonts), m_file(file) {}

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

    // Resource names given to pictures and translucent colours, by their objects.
    const QHash<int, int>& images() const { return m_images; }
    const QHash<int, int>& alphas() const { return m_alphaStates; }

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
            setAlpha(alpha);
            text(item);
            break;
        }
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

    struct Line {
        int start = 0;
        int length = 0;
        double top = 0; // from the top of the block
    };

    // A line of glyphs, with the kerning before each, and its width in twips; trailing blanks
    // do not count for alignment.
    double shape(Face& face, const FontUse& use, QStringView text) {
        m_numbers.clear();
        m_kerns.clear();
        qint64 width = 0;
        qint64 widthToLastInk = 0;
        quint32 previous = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t character = text[i].unicode();
            if (QChar::isHighSurrogate(character) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                character = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            const int number = face.number(character);
            const quint32 glyph = face.glyphs[size_t(number)];
            const int kern = m_numbers.empty() ? 0 : face.tables.kerning(previous, glyph);
            previous = glyph;
            m_numbers.push_back(quint16(number));
            m_kerns.push_back(qint16(kern));
            width += kern + face.advances[size_t(number)];
            if (character != U' ' && character != U'\t')
                widthToLastInk = width;
        }
        return double(widthToLastInk) * use.scale;
    }

    void text(const ReportDrawItem& item) {
        const QString text = m_document.text(item);
        if (text.isEmpty())
            return;
        const FontUse& use = m_fonts.use(item.font);
        if (use.face < 0)
            return;
        Face& face = m_fonts.face(use.face);
        const double lineHeight = use.ascent + use.descent;

        // Lines as QPainter::drawText places them: each starts on a whole unit after the
        // font's leading.
        m_lines.clear();
        // A wrapped text that fits its control with room to spare is one line, as Qt lays it
        // out; only longer ones need the line breaker.
        bool simple = !text.contains(QLatin1Char('\n'));
        if (simple && (item.flags & ReportDrawItem::WordWrap))
            simple = shape(face, use, text) <= item.width * 0.99 - 2;
        double height = 0;
        if (simple) {
            m_lines.push_back({0, int(text.size()), 0});
            height = lineHeight;
        } else {
            breakLines(item, text, use, &height);
        }
        const Qt::Alignment alignment = Qt::Alignment(item.alignment);
        double top = item.y;
        if (alignment & Qt::AlignBottom)
            top += item.height - height;
        else if (alignment & Qt::AlignVCenter)
            top += (item.height - height) / 2;

        // Text wider or taller than its control is cut at the control's edge.
        bool clipped = top < item.y || top + height > item.y + item.height;
        m_placed.clear();
        m_placedNumbers.clear();
        m_placedKerns.clear();
        for (const Line& line : m_lines) {
            const QStringView part = QStringView(text).mid(line.start, line.length);
            const double width = shape(face, use, part);
            if (m_numbers.empty())
                continue;
            double left = item.x;
            if (alignment & Qt::AlignRight)
                left += item.width - width;
            else if (alignment & Qt::AlignHCenter)
                left += (item.width - width) / 2;
            clipped = clipped || left < item.x || left + width > item.x + item.width;
            m_placed.push_back({left, top + line.top + use.ascent, m_placedNumbers.size(), m_numbers.size()});
            m_placedNumbers.insert(m_placedNumbers.end(), m_numbers.begin(), m_numbers.end());
            m_placedKerns.insert(m_placedKerns.end(), m_kerns.begin(), m_kerns.end());
        }
        if (!m_placed.empty())
            writePlaced(item, face, use, clipped);
    }

    // The placed lines of a text item, cut at the item's edges when they overflow it.
    void writePlaced(const ReportDrawItem& item, const Face& face, const FontUse& use, bool clipped) {
        const GraphicsState saved = m_state;
        if (clipped) {
            m_out.append("q ");
            rect(item);
            m_out.append(" re W n\n");
        }
        setFill(item.color);
        if (use.face != m_state.face || use.size != m_state.size) {
            m_state.face = use.face;
            m_state.size = use.size;
            m_out.append('/');
            m_out.append(face.name);
            m_out.append(' ');
            appendReal(m_out, use.size);
            m_out.append(" Tf\n");
        }
        for (const Placed& placed : m_placed) {
            m_out.append("BT 1 0 0 -1 ");
            appendReal(m_out, placed.x);
            m_out.append(' ');
            appendReal(m_out, placed.baseline);
            m_out.append(" Tm ");
            const size_t end = placed.first + placed.count;
            const bool kerned =
                std::any_of(m_placedKerns.begin() + qsizetype(placed.first) + 1,
                            m_placedKerns.begin() + qsizetype(end), [](qint16 k) { return k != 0; });
            m_out.append(kerned ? "[(" : "(");
            for (size_t i = placed.first; i < end; ++i) {
                if (i > placed.first && m_placedKerns[i] != 0) {
                    // A positive adjustment in TJ moves the next glyph back.
                    m_out.append(") ");
                    appendReal(m_out, -m_placedKerns[i] * 1000.0 / face.tables.unitsPerEm());
                    m_out.append(" (");
                }
                appendCode(m_out, m_placedNumbers[i]);
            }
            m_out.append(kerned ? ")] TJ ET\n" : ") Tj ET\n");
        }
        if (clipped) {
            m_out.append("Q\n");
            m_state = saved;
        }
    }

    void breakLines(const ReportDrawItem& item, const QString& text, const FontUse& use, double* height) {
        QString laidOut = text;
        laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(laidOut, m_document.font(item.font));
        QTextOption option;
        option.setWrapMode((item.flags & ReportDrawItem::WordWrap) ? QTextOption::WordWrap
                                                                   : QTextOption::ManualWrap);
        layout.setTextOption(option);
        layout.beginLayout();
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
            m_lines.push_back({line.textStart(), length, y});
            y += use.ascent + use.descent;
        }
        layout.endLayout();
        *height = std::max(0.0, y);
    }

    struct Placed {
        double x = 0;
        double baseline = 0;
        size_t first = 0; // in m_placedNumbers
        size_t count = 0;
    };

    const ReportDocument& m_document;
    FontSet& m_fonts;
    PdfFile& m_file;
    QByteArray m_out;
    GraphicsState m_state;
    QHash<int, int> m_images;
    QHash<int, int> m_alphaStates;
    std::vector<Line> m_lines;
    std::vector<quint16> m_numbers;
    std::vector<Placed> m_placed;
    std::vector<quint16> m_placedNumbers;
    std::vector<qint16> m_kerns;
    std::vector<qint16> m_placedKerns;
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

bool ReportPdf::canWrite(const ReportDocument& document) {
    FontSet fonts;
    return fonts.load(document);
}

bool ReportPdf::write(const ReportDocument& document, QIODevice* device, const QString& title,
                      QString* error) {
    FontSet fonts;
    if (!device || !device->isWritable() || !fonts.load(document)) {
        if (error)
            *error = QStringLiteral("No se pudo escribir el archivo PDF.");
        return false;
    }
    PdfFile file(device);
    const int catalog = file.reserve();
    const int pageTree = file.reserve();
    const int resources = file.reserve();
    const int info = file.reserve();
    for (int face = 0; face < fonts.faceCount(); ++face)
        fonts.face(face).object = file.reserve();

    const QSize pageSize = document.pageSize();
    QByteArray mediaBox("/MediaBox [0 0 ");
    appendReal(mediaBox, pageSize.width() / double(TwipsPerPoint));
    mediaBox.append(' ');
    appendReal(mediaBox, pageSize.height() / double(TwipsPerPoint));
    mediaBox.append(']');

    PageWriter pages(document, fonts, file);
    QByteArray kids;
    const int pageCount = std::max(1, document.pageCount());
    for (int page = 0; page < pageCount && file.ok(); ++page) {
        const int pageObject = file.reserve();
        const int contents = file.reserve();
        file.stream(contents, QByteArray(), pages.content(page));
        file.object(pageObject, "<</Type /Page /Parent " + ref(pageTree) + ' ' + mediaBox + " /Resources " +
                                    ref(resources) + " /Contents " + ref(contents) + ">>");
        kids += ref(pageObject) + ' ';
    }

    QByteArray fontEntries;
    for (int face = 0; face < fonts.faceCount(); ++face) {
        Face& used = fonts.face(face);
        writeFace(file, used);
        fontEntries += '/' + used.name + ' ' + ref(used.object) + ' ';
    }
    QByteArray imageEntries;
    for (auto it = pages.images().constBegin(); it != pages.images().constEnd(); ++it) {
        writeImage(file, it.value(), document.image(it.key()));
        imageEntries += "/I" + QByteArray::number(it.value()) + ' ' + ref(it.value()) + ' ';
    }
    QByteArray alphaEntries;
    for (auto it = pages.alphas().constBegin(); it != pages.alphas().constEnd(); ++it) {
        QByteArray alpha;
        appendReal(alpha, it.key() / 255.0);
        file.object(it.value(), "<</Type /ExtGState /ca " + alpha + " /CA " + alpha + ">>");
        alphaEntries += "/A" + QByteArray::number(it.value()) + ' ' + ref(it.value()) + ' ';
    }
    file.object(resources, "<</ProcSet [/PDF /Text /ImageC] /Font <<" + fontEntries + ">> /XObject <<" +
                               imageEntries + ">> /ExtGState <<" + alphaEntries + ">>>>");
    QByteArray count;
    appendInt(count, pageCount);
    file.object(pageTree, "<</Type /Pages /Kids [" + kids + "] /Count " + count + ">>");
    file.object(catalog, "<</Type /Catalog /Pages " + ref(pageTree) + ">>");
    const QDateTime now = QDateTime::currentDateTime();
    file.object(info, "<</Title " + pdfTextString(title) + " /Creator " +
                          pdfTextString(QStringLiteral("Despachos")) + " /Producer " +
                          pdfTextString(QStringLiteral("Despachos")) + " /CreationDate " + dateString(now) +
                          ">>");
    const QByteArray id =
        QCryptographicHash::hash(title.toUtf8() + now.toString(Qt::ISODateWithMs).toUtf8() + kids,
                                 QCryptographicHash::Md5)
            .toHex()
            .toUpper();
    if (!file.finish(catalog, info, id)) {
        if (error)
            *error = QStringLiteral("No se pudo escribir el archivo PDF.");
        return false;
    }
    return true;
}

} // namespace despachos
