// The PDF writer over any text a document may show: names and notes from the database in any
// script, with marks, controls, lone surrogates and endless words. The first byte chooses the
// font (size, bold, italic) and whether the rest is UTF-8 or UTF-16 (any unit); the text is drawn
// on one page in a narrow control, a wrapped one and a right-aligned one at the paper's edge, and
// the file must come out whole.

#include "FuzzCheck.h"
#include "printing/ReportFace.h"
#include "printing/ReportPdf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <cstdint>

using namespace despachos;

namespace {

void startApplication() {
    static int argc = 1;
    static char name[] = "PdfTextFuzz";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QGuiApplication application(argc, argv);
}

QString textOf(const std::uint8_t* data, std::size_t size, bool utf16) {
    if (!utf16)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    for (std::size_t at = 0; at + 1 < size; at += 2)
        text.append(QChar(char16_t(data[at] | (data[at + 1] << 8))));
    return text;
}

void addText(ReportDocument& document, int font, const QRect& rect, int alignment, quint16 flags,
             const QString& text) {
    ReportDrawItem item;
    item.kind = ReportDrawItem::Text;
    item.font = quint8(font);
    item.x = rect.x();
    item.y = rect.y();
    item.width = rect.width();
    item.height = rect.height();
    item.alignment = quint16(alignment);
    item.flags = flags;
    item.color = qRgb(0, 0, 0);
    document.setText(item, text);
    document.add(item);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 40000)
        return 0;
    startApplication();
    const std::uint8_t options = data[0];
    const QString text = textOf(data + 1, size - 1, options & 1);

    QFont font(ReportFace::family());
    font.setPixelSize(100 + (options >> 3) * 20); // 5 to 36 points
    font.setBold(options & 2);
    font.setItalic(options & 4);
    ReportDocument document;
    document.reset(QPageSize::Letter, QPageLayout::Portrait);
    document.beginPage();
    const int index = document.fontIndex(font);
    addText(document, index, {720, 720, 3000, 300}, Qt::AlignLeft, 0, text);
    addText(document, index, {720, 1440, 6000, 4000}, Qt::AlignHCenter, ReportDrawItem::WordWrap, text);
    addText(document, index, {9000, 6000, 3240, 300}, Qt::AlignRight, 0, text);
    document.setComplete(true);

    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QString error;
    fuzzRequire(ReportPdf::write(document, &file, QStringLiteral("Texto"), &error), "the file is written");
    const QByteArray& bytes = file.data();
    fuzzRequire(bytes.startsWith("%PDF-") && bytes.endsWith("%%EOF\n"), "the file is whole");
    return 0;
}
