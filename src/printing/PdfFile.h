#pragma once

// The PDF file as a sequence of numbered objects, written to a device as they are made: an object
// number can be reserved before its object is written (a page names its parent, its fonts are cut
// at the end), and the cross-reference table of every object's offset closes the file. Bytes are
// buffered up to a megabyte and then go to the device, so that a long document never sits whole in
// memory. The helpers of pdf:: write the numbers, strings and colours of PDF's syntax.
//
//     PdfFile file(device);
//     const int catalog = file.reserve();
//     ... file.object(n, "<</Type /Page ...>>"); file.stream(m, QByteArray(), content);
//     if (!file.finish(catalog, info, id)) ... // the device refused bytes

#include <QByteArray>
#include <QRgb>
#include <QString>
#include <vector>

class QIODevice;

namespace despachos {

namespace pdf {

// The pages' unit is the twip, PDF's the point.
constexpr int TwipsPerPoint = 20;

void appendInt(QByteArray& out, qint64 value);
// A number with up to three decimals, without trailing zeros.
void appendReal(QByteArray& out, double value);
void appendHex16(QByteArray& out, quint32 value);
// A glyph number as the two bytes of a literal string, escaped where the string's syntax needs it.
void appendCode(QByteArray& out, quint16 code);
// The three components of a colour as fill or stroke operands ("0.2 0.4 1").
void appendColor(QByteArray& out, QRgb color);
// A text string of the document information: UTF-16 with its byte order mark.
QByteArray textString(const QString& text);
// A reference to an object ("12 0 R").
QByteArray ref(int object);

} // namespace pdf

class PdfFile {
public:
    explicit PdfFile(QIODevice* device);

    // A number for an object written later.
    int reserve();

    // Begins the object; its body is appended to the returned buffer until end().
    QByteArray& begin(int object);
    void end();
    void object(int number, const QByteArray& body);
    // A stream object; `dictionary` holds the entries besides /Length and /Filter.
    void stream(int number, const QByteArray& dictionary, const QByteArray& data, bool compress = true);

    // The cross-reference table and trailer; true when every byte reached the device.
    bool finish(int catalog, int info, const QByteArray& id);

    bool ok() const { return m_ok; }

private:
    void flush();

    QIODevice* m_device;
    QByteArray m_out;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;
    bool m_ok = true;
};

} // namespace despachos
