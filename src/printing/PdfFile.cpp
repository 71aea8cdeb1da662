/*
 * Writes the objects of a PDF as they are made. Each begin records the object's byte offset, and
 * end closes the object and hands the buffer to the device once 65536 bytes have gathered. finish
 * then writes the cross-reference table from those offsets, followed by the trailer. Object
 * numbers come from reserve, so an object can be referred to before it is written, and m_offsets
 * holds -1 for objects not yet begun. A failed write is kept in m_ok and reported by finish.
 */
#include "printing/PdfFile.h"

#include <QIODevice>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace despachos {

namespace {

// Enough to make few writes; the device buffers again (QSaveFile) before the disk.
constexpr qsizetype FlushAt = 1 << 16;

QByteArray deflate(const QByteArray& data) {
    // qCompress puts the length before the zlib stream; PDF wants the stream alone.
    return qCompress(data, 6).mid(4);
}

} // namespace

namespace pdf {

void appendInt(QByteArray& out, qint64 value) {
    // 24 characters hold any qint64 in decimal, which needs at most 20 with its sign.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr - digits);
}

void appendReal(QByteArray& out, double value) {
    // The value is rounded to thousandths first: 1.25 gives 1250 and is written 1.25, while 2.0004
    // gives 2000 and is written 2.
    const qint64 thousandths = qint64(std::llround(value * 1000));
    if (thousandths % 1000 == 0) {
        appendInt(out, thousandths / 1000);
        return;
    }
    // The sign goes out on its own because the integer part of -0.5 is 0 and would lose it: -500
    // becomes "-", "0", ".", "5".
    if (thousandths < 0)
        out.append('-');
    const qint64 magnitude = thousandths < 0 ? -thousandths : thousandths;
    appendInt(out, magnitude / 1000);
    out.append('.');
    qint64 fraction = magnitude % 1000;
    int digits = 3;
    // Trailing zeros are dropped, and the fraction is never 0 here, so the loop ends: 250 becomes
    // 25 with two digits.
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
    // Four uppercase hex digits of the low 16 bits; any higher bits are dropped.
    static const char hex[] = "0123456789ABCDEF";
    const char text[4] = {hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15],
                          hex[value & 15]};
    out.append(text, 4);
}

// An end of line inside the string would be read back as a newline: it is written escaped.
void appendCode(QByteArray& out, quint16 code) {
    // The high byte goes first, as Identity-H reads a two-byte code.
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

void appendColor(QByteArray& out, QRgb color) {
    // Each component is scaled to 0..1 with up to three decimals: 51 gives 0.2.
    appendReal(out, qRed(color) / 255.0);
    out.append(' ');
    appendReal(out, qGreen(color) / 255.0);
    out.append(' ');
    appendReal(out, qBlue(color) / 255.0);
}

QByteArray textString(const QString& text) {
    // A hex string with the FEFF byte order mark, then each UTF-16 unit as four hex digits; a
    // surrogate pair passes as its two units.
    QByteArray out("<FEFF");
    for (const QChar ch : text)
        appendHex16(out, ch.unicode());
    out.append('>');
    return out;
}

QByteArray ref(int object) {
    QByteArray out;
    appendInt(out, object);
    // The generation number is always 0.
    out.append(" 0 R");
    return out;
}

} // namespace pdf

PdfFile::PdfFile(QIODevice* device) : m_device(device) {
    // Entry 0 is the head of the free list in the cross-reference table, never a real object.
    m_offsets.push_back(0);
    // The comment line of bytes above 127 marks the file as binary for tools that guess from its
    // first bytes.
    m_out.append("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
}

int PdfFile::reserve() {
    m_offsets.push_back(-1);
    return int(m_offsets.size()) - 1;
}

QByteArray& PdfFile::begin(int object) {
    // The offset counts the bytes already flushed plus those still in the buffer.
    m_offsets[size_t(object)] = m_written + m_out.size();
    pdf::appendInt(m_out, object);
    m_out.append(" 0 obj\n");
    return m_out;
}

void PdfFile::end() {
    m_out.append("\nendobj\n");
    if (m_out.size() >= FlushAt)
        flush();
}

void PdfFile::object(int number, const QByteArray& body) {
    begin(number).append(body);
    end();
}

void PdfFile::stream(int number, const QByteArray& dictionary, const QByteArray& data, bool compress) {
    // The data is compressed before the dictionary is written, because /Length must give the
    // stored size.
    const QByteArray bytes = compress ? deflate(data) : data;
    QByteArray& out = begin(number);
    out.append("<<");
    out.append(dictionary);
    out.append(" /Length ");
    pdf::appendInt(out, bytes.size());
    if (compress)
        out.append(" /Filter /FlateDecode");
    out.append(">>\nstream\n");
    out.append(bytes);
    out.append("\nendstream");
    end();
}

bool PdfFile::finish(int catalog, int info, const QByteArray& id) {
    // startxref must give this offset, so it is taken before the table is appended.
    const qint64 xref = m_written + m_out.size();
    m_out.append("xref\n0 ");
    pdf::appendInt(m_out, qint64(m_offsets.size()));
    // Each entry is exactly 20 bytes: ten offset digits, five generation digits, n or f, and a
    // two-byte end of line (a space and a line feed).
    m_out.append("\n0000000000 65535 f \n");
    char entry[24];
    for (size_t i = 1; i < m_offsets.size(); ++i) {
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(m_offsets[i]));
        m_out.append(entry, 20);
    }
    m_out.append("trailer\n<</Size ");
    pdf::appendInt(m_out, qint64(m_offsets.size()));
    m_out.append(" /Root ");
    pdf::appendInt(m_out, catalog);
    m_out.append(" 0 R /Info ");
    pdf::appendInt(m_out, info);
    m_out.append(" 0 R /ID [<" + id + "> <" + id + ">]>>\nstartxref\n");
    pdf::appendInt(m_out, xref);
    m_out.append("\n%%EOF\n");
    flush();
    return m_ok;
}

void PdfFile::flush() {
    // After a failed write nothing more goes to the device, but m_written still advances, so later
    // offsets are computed as before and finish returns false.
    if (m_ok && !m_out.isEmpty() && m_device->write(m_out) != m_out.size())
        m_ok = false;
    m_written += m_out.size();
    m_out.resize(0); // keeps its room for the next objects
}

} // namespace despachos
