/*
 * Tests ReportPdf::write, the report's own PDF writer, against Qt's PDF engine and the
 * command-line tools pdftotext, pdftoppm, pdfinfo, pdffonts and qpdf, which are run through
 * hostToolOutput. PageBuilder assembles a ReportDocument item by item. everyKindOfItem fills two
 * pages with texts, shapes and pictures. The ReportPdfFiles fixture writes that document twice,
 * once with ReportPdf and once with paintedByQt, so its tests can compare word boxes, grey
 * renderings and file metadata. The standalone tests build smaller pages to check characters read
 * back, faces that cannot be embedded or that lack characters, refusing devices, empty documents
 * and text clipped at a control's edges.
 */
#include "printing/ReportPdf.h"

#include "HostTool.h"
#include "printing/ReportFace.h"
#include "printing/ReportRenderer.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace despachos {
namespace {

using test::hostToolOutput;

// A page with what the documents draw: texts in every alignment, wrapped, on several lines,
// wider than their control, bold and large, coloured, over a shaded band; rules, a frame, a
// picture and a translucent fill.
class PageBuilder {
public:
    // Letter portrait is the default paper. The first page is begun here, so items added through
    // text, shape and picture land on a page without the caller starting one.
    PageBuilder() {
        m_document.reset(QPageSize::Letter, QPageLayout::Portrait);
        m_document.beginPage();
    }

    // The chosen paper lets a test place a control whose right edge is the paper's edge, as the
    // landscape Letter test does.
    PageBuilder(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation) {
        m_document.reset(paper, orientation);
        m_document.beginPage();
    }

    // Coordinates are twips, 1440 to the inch, as the writer's resolution in paintedByQt and the
    // pixel arithmetic in the tests show. The default 180-pixel size is therefore an eighth of an
    // inch. The font is stored through the document's font table, and the item keeps only the
    // index. The text goes to the document through setText, not into an item field. Returns the
    // builder so that calls chain.
    PageBuilder& text(const QRect& rect, int alignment, const QString& text, int pixelSize = 180,
                      bool bold = false, quint16 flags = 0, QRgb color = qRgb(0, 0, 0),
                      const QString& family = ReportFace::family()) {
        QFont font(family);
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        // placed sets kind and geometry only; the fields set below fill in the rest.
        ReportDrawItem item = placed(ReportDrawItem::Text, rect);
        item.font = quint8(m_document.fontIndex(font));
        item.alignment = quint16(alignment);
        item.flags = flags;
        item.color = color;
        m_document.setText(item, text);
        m_document.add(item);
        return *this;
    }

    // Adds a rule, frame or fill. The pen width travels in the item's data field; the fills in
    // everyKindOfItem leave it at the default 15.
    PageBuilder& shape(ReportDrawItem::Kind kind, const QRect& rect, QRgb color, int penWidth = 15) {
        ReportDrawItem item = placed(kind, rect);
        item.color = color;
        item.data = quint32(penWidth);
        m_document.add(item);
        return *this;
    }

    // As with a shape's pen width, data holds the index the document's image table gives back, not
    // the image.
    PageBuilder& picture(const QRect& rect, const QImage& image) {
        ReportDrawItem item = placed(ReportDrawItem::Picture, rect);
        item.data = quint32(m_document.imageIndex(image));
        m_document.add(item);
        return *this;
    }

    // Items added after this call belong to the new page.
    PageBuilder& nextPage() {
        m_document.beginPage();
        return *this;
    }

    // Marks the document complete each time it is handed out, so every test that writes through
    // the builder gives the writer a finished document.
    ReportDocument& document() {
        m_document.setComplete(true);
        return m_document;
    }

private:
    // Every field except kind and the four geometry values stays at ReportDrawItem's defaults.
    static ReportDrawItem placed(ReportDrawItem::Kind kind, const QRect& rect) {
        ReportDrawItem item;
        item.kind = kind;
        item.x = rect.x();
        item.y = rect.y();
        item.width = rect.width();
        item.height = rect.height();
        return item;
    }

    ReportDocument m_document;
};

// A 60 by 40 opaque gradient: red rises with x from 0 to 236 (59 × 4), green rises with y from 0
// to 234 (39 × 6), and blue steps from 200 to 40 at column 30. A picture drawn flipped or
// misplaced would then differ from Qt's.
QImage picture() {
    QImage image(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 6, x < 30 ? 200 : 40));
    }
    return image;
}

// A mark with a transparent background and a half-transparent band, as a logo may be drawn.
QImage translucentPicture() {
    // Points with (x−20)² + (y−20)² < 300 lie within about 17.3 pixels of (20,20) and are opaque
    // blue. Rows 31 to 39 outside that circle are red at alpha 128. Everything else is fully
    // transparent, so the grey fill drawn under the picture must show through.
    QImage image(40, 40, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = (x - 20) * (x - 20) + (y - 20) * (y - 20) < 300;
            image.setPixel(x, y,
                           inside   ? qRgba(0, 90, 160, 255)
                           : y > 30 ? qRgba(200, 0, 0, 128)
                                    : qRgba(0, 0, 0, 0));
        }
    }
    return image;
}

// Page one holds, among others: a text full of characters special in PDF strings; right-aligned,
// centred bold and bottom-aligned texts; a wrapped paragraph; a text with a newline; two texts
// wider than their 1500-twip controls, one aligned left and one right; a text taller than its
// 120-twip control; green text over a grey band; a horizontal rule (height 0); a frame; both
// pictures; a half-transparent fill; a fully transparent fill; and an empty text. Page two has one
// bold line.
ReportDocument& everyKindOfItem(PageBuilder& page) {
    const int left = Qt::AlignLeft | Qt::AlignTop;
    page.text({720, 720, 6000, 240}, left, "Cliente: O'Brien (Ñandú) \\ 100% <#1> [a] {b}")
        .text({720, 1000, 3000, 240}, Qt::AlignRight | Qt::AlignVCenter, "1,234,567.89")
        .text({720, 1300, 7000, 400}, Qt::AlignHCenter | Qt::AlignVCenter, "DESPACHOS DE PRODUCTOS", 280,
              true)
        .text({720, 1800, 3000, 500}, Qt::AlignLeft | Qt::AlignBottom, "AVATAR WAVE Tokyo VALLEY")
        .text({720, 2400, 2500, 1000}, left,
              "ENTREGAR EN BODEGA TRASERA, LLAMAR AL ENCARGADO ANTES DE LLEGAR; NO RECIBEN DESPUES DE "
              "LAS CINCO",
              180, false, ReportDrawItem::WordWrap)
        .text({4000, 2400, 3000, 600}, left, "Primera línea\nSegunda línea")
        .text({720, 3500, 1500, 240}, left, "ESTE TEXTO ES MUCHO MAS ANCHO QUE SU CONTROL")
        .text({4000, 3500, 1500, 240}, Qt::AlignRight | Qt::AlignTop, "NUMERO 1234567890 DEMASIADO LARGO")
        .text({720, 3800, 3000, 120}, left, "TEXTO MAS ALTO QUE SU CONTROL")
        .shape(ReportDrawItem::Fill, {720, 4100, 7000, 260}, qRgb(0xE0, 0xE0, 0xE0))
        .text({720, 4100, 7000, 240}, left, "sobre la banda gris", 180, false, 0, qRgb(0, 128, 0))
        .shape(ReportDrawItem::Line, {720, 4500, 7000, 0}, qRgb(0, 0, 0), 15)
        .shape(ReportDrawItem::Line, {720, 4600, 3000, 600}, qRgb(200, 0, 0), 30)
        .shape(ReportDrawItem::Frame, {4000, 4700, 3000, 800}, qRgb(0, 0, 200), 20)
        .picture({720, 5600, 1440, 1440}, picture())
        .shape(ReportDrawItem::Fill, {5000, 5600, 1440, 1440}, qRgb(0xE0, 0xE0, 0xE0))
        .picture({5000, 5600, 1440, 1440}, translucentPicture())
        .shape(ReportDrawItem::Fill, {2500, 5600, 2000, 400}, qRgba(255, 0, 0, 128))
        .shape(ReportDrawItem::Fill, {2500, 6200, 2000, 400}, qRgba(0, 0, 255, 0))
        .text({2500, 6800, 3000, 240}, Qt::AlignLeft, "")
        .nextPage()
        .text({720, 720, 6000, 240}, left, "Segunda página", 200, true);
    // The reference points into the builder, so the builder must outlive it; the fixture keeps its
    // PageBuilder as a member for this.
    return page.document();
}

// The same pages painted through Qt's own PDF engine, as the preview and the printer paint them.
bool paintedByQt(const ReportDocument& document, QIODevice* device, const QString& title) {
    // A resolution of 1440 makes one device unit one twip, so the document's coordinates reach the
    // painter unscaled. The page layout is taken from the document, so both files share the paper.
    QPdfWriter writer(device);
    writer.setResolution(1440);
    writer.setPageLayout(ReportRenderer::pageLayout(document));
    writer.setTitle(title);
    QPainter painter;
    // When the painter cannot begin on the writer, nothing is painted and the caller gets false.
    if (!painter.begin(&writer))
        return false;
    ReportRenderer::paintPages(painter, writer, document, 0, document.pageCount() - 1, 1);
    // Ending the painter finishes the PDF, so its result is the result of the whole write.
    return painter.end();
}

// Returns an empty string on success. Otherwise it returns the open failure with the path, the
// writer's own error, or "failed" when the writer reports none. Callers assert isEmpty and print
// the message.
QString written(const ReportDocument& document, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot open ") + path;
    QString error;
    if (!ReportPdf::write(document, &file, QStringLiteral("Prueba"), &error))
        return error.isEmpty() ? QStringLiteral("failed") : error;
    return QString();
}

struct Word {
    QString text;
    QRectF box;
};

// Words with their boxes in points, as pdftotext places them.
QList<Word> words(const QString& path) {
    // With -bbox, pdftotext writes an HTML page with one element per word carrying its box in
    // points, y measured from the top. "-" sends that page to standard output. The pattern takes
    // the four coordinates and the text, in the order pdftotext emits the words.
    const QString html = hostToolOutput("pdftotext", {"-bbox", path, "-"});
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<Word> result;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        result.append(
            {match.captured(5), QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                                       QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()))});
    }
    return result;
}

QImage rendered(const QString& path, const QString& prefix) {
    // Renders at 100 dpi, so one pixel is 14.4 twips. Only the first page is read, which pdftoppm
    // saves under the prefix with "-1.png". Conversion to Grayscale8 gives one byte per pixel, so
    // scan lines can be compared directly.
    hostToolOutput("pdftoppm", {"-r", "100", "-gray", "-png", path, prefix});
    return QImage(prefix + "-1.png").convertToFormat(QImage::Format_Grayscale8);
}

class ReportPdfFiles : public ::testing::Test {
protected:
    // Both files are written from the same document and with the same title for each test. A
    // failed ASSERT here ends the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ReportDocument& document = everyKindOfItem(page);
        ours = dir.filePath("propio.pdf");
        painted = dir.filePath("pintado.pdf");
        QString error;
        QFile oursFile(ours);
        ASSERT_TRUE(oursFile.open(QIODevice::WriteOnly));
        ASSERT_TRUE(ReportPdf::write(document, &oursFile, "Prueba de PDF", &error)) << error.toStdString();
        // Closing flushes the file before the tests hand its path to the outside tools;
        // paintedFile is closed when it goes out of scope at the end of SetUp.
        oursFile.close();
        QFile paintedFile(painted);
        ASSERT_TRUE(paintedFile.open(QIODevice::WriteOnly));
        ASSERT_TRUE(paintedByQt(document, &paintedFile, "Prueba de PDF"));
    }

    QTemporaryDir dir;
    // Holds the document that everyKindOfItem returned by reference.
    PageBuilder page;
    QString ours;
    QString painted;
};

// Walks Qt's words in order while `at` moves through ours. A word matched whole has both its edges
// compared. A word kept only by its start (cut on the right) has just its left edge compared, and
// one kept only by its end (right-aligned, cut on the left) has just its right edge compared. Tops
// and bottoms must always agree within 0.3 pt. A word of Qt's with no counterpart must be in
// cutAway and leaves `at` where it is.
TEST_F(ReportPdfFiles, EveryWordStandsWhereQtPaintsIt) {
    // Qt's file keeps the text cut away at a control's edge; ours leaves out the words wholly
    // outside and keeps the visible part of a word the edge cuts (its start, or its end where
    // the text is aligned right).
    const QStringList cutAway = {"MAS", "ANCHO", "QUE", "SU", "CONTROL", "NUMERO", "1234567890"};
    const QList<Word> expected = words(painted);
    const QList<Word> actual = words(ours);
    // More than 40 words shows the page was actually read before anything is compared.
    ASSERT_GT(expected.size(), 40);
    qsizetype at = 0;
    for (const Word& word : expected) {
        SCOPED_TRACE(word.text.toStdString());
        const bool whole = at < actual.size() && actual[at].text == word.text;
        const bool start = at < actual.size() && !whole && word.text.startsWith(actual[at].text);
        const bool end = at < actual.size() && !whole && word.text.endsWith(actual[at].text);
        if (!whole && !start && !end) {
            EXPECT_TRUE(cutAway.contains(word.text));
            continue;
        }
        if (!end) {
            EXPECT_NEAR(actual[at].box.left(), word.box.left(), 0.3);
        }
        if (!start) {
            EXPECT_NEAR(actual[at].box.right(), word.box.right(), 0.3);
        }
        EXPECT_NEAR(actual[at].box.top(), word.box.top(), 0.3);
        EXPECT_NEAR(actual[at].box.bottom(), word.box.bottom(), 0.3);
        ++at;
    }
    // Every word in our file must have been matched in order; an extra word would leave `at` short
    // of the end.
    EXPECT_EQ(at, actual.size());
    EXPECT_GT(at, 40);
}

// A pixel counts as differing when its grey levels differ by more than 80 of 255. Letter at 100
// dpi is 850 × 1100 = 935,000 pixels, of which fewer than 60 may differ.
TEST_F(ReportPdfFiles, ThePageLooksAsQtPaintsIt) {
    // Clipped texts, rules, frame, fills, the translucent one and the picture: rendered side by
    // side, hardly a pixel differs (edges of the scaled picture may round differently).
    const QImage expected = rendered(painted, dir.filePath("pintado"));
    const QImage actual = rendered(ours, dir.filePath("propio"));
    ASSERT_FALSE(expected.isNull());
    // Both files take their page layout from the same document, so the renderings must have the
    // same size.
    ASSERT_EQ(actual.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        const uchar* a = actual.constScanLine(y);
        const uchar* e = expected.constScanLine(y);
        for (int x = 0; x < expected.width(); ++x)
            differing += std::abs(int(a[x]) - int(e[x])) > 80 ? 1 : 0;
    }
    EXPECT_LT(differing, 60) << "of " << expected.width() * expected.height();
}

TEST_F(ReportPdfFiles, TheFileDescribesItselfAndIsSmaller) {
    // The title is the one given to write. The creator is the writer's own name. Pages: 2 reflects
    // the page added by nextPage, and 612 x 792 pts is Letter at 72 points per inch.
    const QString info = hostToolOutput("pdfinfo", {ours});
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Prueba de PDF"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Despachos")));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2")));
    EXPECT_TRUE(info.contains("612 x 792 pts"));
    // The report face, regular and bold, embedded as subsets with their map back to the characters.
    const QStringList fonts = hostToolOutput("pdffonts", {ours}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(fonts.size(), 2);
    for (const QString& font : fonts) {
        SCOPED_TRACE(font.toStdString());
        EXPECT_TRUE(font.contains(QRegularExpression(
            "^[A-Z]{6}\\+LiberationSans(-Bold)?\\s+CID TrueType\\s+Identity-H\\s+yes yes yes")));
    }
    // Our file must be smaller than the one Qt's engine writes for the same pages.
    EXPECT_LT(QFile(ours).size(), QFile(painted).size());
}

TEST(ReportPdf, EveryCharacterReadsBackAsItWas) {
    // The texts cover PDF string delimiters and backslashes, typographic punctuation and the euro
    // sign, a tab, characters beyond the first Unicode plane, and a no-break space.
    const QStringList texts = {"O'Brien (Ñandú) \\ 100% ) ( \\\\", "Año 2026 — €1,234.50 «ü» ±", "Tab\there",
                               "Cara 😀 fuera del tipo 𝄞", "a\u00A0b"};
    PageBuilder page;
    int y = 720;
    for (const QString& text : texts) {
        // Lines are 400 twips apart, so pdftotext -raw gives each text a line of its own.
        page.text({720, y, 9000, 240}, Qt::AlignLeft, text);
        y += 400;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("caracteres.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QString error;
    ASSERT_TRUE(ReportPdf::write(page.document(), &file, QString(), &error));
    file.close();
    const QStringList lines = hostToolOutput("pdftotext", {"-raw", path, "-"}).split('\n');
    for (const QString& text : texts) {
        QString expected = text;
        // pdftotext may give the tab and the no-break space either as written or as plain spaces,
        // so both readings are accepted.
        expected.replace('\t', ' ').replace(QChar(0xA0), ' ');
        EXPECT_TRUE(lines.contains(expected) || lines.contains(text)) << text.toStdString() << "\n"
                                                                      << lines.join('\n').toStdString();
    }
}

TEST(ReportPdf, TwoHundredDifferentCharactersReadBack) {
    // Enough characters for glyph numbers whose bytes are a string's delimiters or line ends.
    QString printable;
    // Takes the 94 visible ASCII characters (0x21 to 0x7E) and the 95 Latin-1 ones from 0xA1 to
    // 0xFF: 189 in all.
    for (char16_t c = 0x21; c < 0x7F; ++c)
        printable.append(QChar(c));
    for (char16_t c = 0xA1; c <= 0xFF; ++c)
        printable.append(QChar(c));
    PageBuilder page;
    QStringList texts;
    // Chunks of 40 give five lines of 40, 40, 40, 40 and 29 characters, placed at y = 720 + at ×
    // 10, that is 720, 1120, 1520, 1920 and 2320 twips, 400 apart.
    for (qsizetype at = 0; at < printable.size(); at += 40) {
        texts.append(printable.mid(at, 40));
        page.text({720, 720 + int(at) * 10, 10000, 240}, Qt::AlignLeft, texts.back());
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("todos.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(ReportPdf::write(page.document(), &file, QString(), nullptr));
    file.close();
    const QStringList lines = hostToolOutput("pdftotext", {"-raw", path, "-"}).split('\n');
    for (QString text : texts) {
        // A soft hyphen inside a line is not drawn, so it is not part of the text either.
        text.remove(QChar(0xAD));
        EXPECT_TRUE(lines.contains(text)) << text.toStdString() << "\n" << lines.join('\n').toStdString();
    }
}

// The report face under another family name, with a licence that forbids embedding it.
QString registerUnembeddableFace() {
    // When the bundled face is missing, the empty result makes the test's ASSERT fail.
    QFile file(ReportFace::folder() + QStringLiteral("LiberationSans-Regular.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray data = file.readAll();
    // Reads a big-endian 16-bit value, as TrueType stores its numbers.
    const auto u16 = [&](qsizetype at) { return (quint8(data[at]) << 8) | quint8(data[at + 1]); };
    // The table count sits at offset 4 of the font file. Table records start at offset 12, 16
    // bytes each: tag, checksum, offset and length. The OS/2 table's offset is therefore the
    // 32-bit value at record + 8, assembled from two 16-bit reads.
    for (int table = 0; table < u16(4); ++table) {
        const qsizetype record = 12 + qsizetype(table) * 16;
        if (data.mid(record, 4) == "OS/2") {
            const qsizetype os2 = (qsizetype(u16(record + 8)) << 16) | u16(record + 10);
            // Bytes 8 and 9 of the OS/2 table hold the embedding permissions (fsType).
            data[os2 + 8] = 0;
            data[os2 + 9] = 2; // restricted licence
        }
    }
    // The family is renamed in names stored as single bytes and, below, in names stored as
    // big-endian UTF-16, which the lambda builds by putting a zero byte before each ASCII
    // character. The new name has the same length, so every table offset and length stays valid.
    data.replace(QByteArray("Liberation Sans"), QByteArray("Liberation Xans"));
    const auto utf16 = [](const char* text) {
        QByteArray wide;
        for (const char* c = text; *c; ++c)
            wide.append('\0').append(*c);
        return wide;
    };
    data.replace(utf16("Liberation Sans"), utf16("Liberation Xans"));
    // On failure the id is -1 and the family list is empty. Requiring the renamed family makes
    // sure it is the altered face that was registered.
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.contains(QStringLiteral("Liberation Xans")) ? families.first() : QString();
}

// Filled by keepMessage only while it is installed as Qt's message handler.
QStringList logged;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    logged.append(message);
}

TEST(ReportPdf, AFaceThatCannotBeEmbeddedIsDrawnAsShapesAndLogged) {
    // The first text uses the report face, which embeds normally; the second draws 360-pixel Ws in
    // the face that forbids embedding.
    const QString family = registerUnembeddableFace();
    ASSERT_FALSE(family.isEmpty());
    PageBuilder page;
    page.text({720, 720, 6000, 240}, Qt::AlignLeft, "Texto incrustado")
        .text({720, 1200, 6000, 400}, Qt::AlignLeft, "WWWWWWWW", 360, false, 0, qRgb(0, 0, 0), family);
    QTemporaryDir dir;
    const QString path = dir.filePath("figuras.pdf");
    logged.clear();
    // The previous handler is restored right after the write, before any ASSERT can end the test
    // with this one still installed.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    const QString error = written(page.document(), path);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Exactly one message: the face is reported once, naming the family and saying it cannot be
    // embedded.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("Liberation Xans")) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains("no se puede incrustar")) << logged[0].toStdString();
    const QString fonts = hostToolOutput("pdffonts", {path});
    EXPECT_FALSE(fonts.contains("Xans")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    EXPECT_EQ(hostToolOutput("qpdf", {"--check", path}).contains("No syntax or stream encoding errors"),
              true);
    // The shapes are there: the band of Ws is inked.
    const QImage image = rendered(path, dir.filePath("figuras"));
    ASSERT_FALSE(image.isNull());
    int ink = 0;
    // The W line starts at 1200 twips, that is 83 px, and runs 400 twips (28 px) down, from x = 50
    // px. More than 500 dark pixels in that band shows the glyphs were drawn as shapes.
    for (int y = 85; y < 110; ++y) {
        for (int x = 50; x < 300; ++x)
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(ink, 500);
}

// Refuses every byte after the first `limit`.
class ShortDevice : public QIODevice {
public:
    // Opens itself write-only so that write() passes data through. The limit counts every byte
    // across all writes. A write that would cross it is refused whole, even when part of it would
    // fit.
    explicit ShortDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }

protected:
    // The device is write-only, so reading always fails.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        if (m_written + size > m_limit)
            return -1;
        m_written += size;
        return size;
    }

private:
    qint64 m_limit;
    qint64 m_written = 0;
};

TEST(ReportPdf, ADeviceThatRefusesTheBytesIsAFailure) {
    PageBuilder page;
    ReportDocument& document = everyKindOfItem(page);
    // Limits 0, 100 and 5000 refuse the first byte, a write early in the file and a write further
    // into it. Each must fail with the same message.
    for (const qint64 limit : {qint64(0), qint64(100), qint64(5000)}) {
        SCOPED_TRACE(limit);
        ShortDevice device(limit);
        QString error;
        EXPECT_FALSE(ReportPdf::write(document, &device, "x", &error));
        EXPECT_EQ(error, "No se pudo escribir el archivo PDF.");
    }
    // A buffer opened only for reading refuses every write, so the writer must fail there too.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QString error;
    EXPECT_FALSE(ReportPdf::write(document, &readOnly, "x", &error));
}

TEST(ReportPdf, ADocumentWithoutPagesIsOneBlankPage) {
    // Built without PageBuilder, so no page is ever begun. The writer must still produce one blank
    // page and keep the accented title.
    ReportDocument document;
    document.setComplete(true);
    QTemporaryDir dir;
    const QString path = dir.filePath("vacio.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(ReportPdf::write(document, &file, "vacío", nullptr));
    file.close();
    const QString info = hostToolOutput("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+vacío")));
}

TEST(ReportPdf, AVeryLongTextIsCutAtItsControl) {
    PageBuilder page;
    // 17 characters × 2000 = 34,000 characters, placed once on one line and once wrapped in a box
    // 2000 twips tall.
    const QString longText = QString("NOMBRE MUY LARGO ").repeated(2000);
    page.text({720, 720, 3000, 240}, Qt::AlignLeft, longText)
        .text({720, 1200, 3000, 2000}, Qt::AlignLeft, longText, 180, false, ReportDrawItem::WordWrap);
    QTemporaryDir dir;
    const QString path = dir.filePath("largo.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(ReportPdf::write(page.document(), &file, QString(), nullptr));
    file.close();
    const QImage image = rendered(path, dir.filePath("largo"));
    ASSERT_FALSE(image.isNull());
    // Nothing right of the controls (3720 twips = 258 px at 100 dpi) nor below the wrapped one.
    auto inkIn = [&](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
            }
        }
        return false;
    };
    // The first control's top is 720 twips = 50 px, so this band must hold the start of the long
    // line.
    EXPECT_TRUE(inkIn(QRect(60, 50, 190, 20)));
    EXPECT_FALSE(inkIn(QRect(262, 40, 500, 200)));
    // 1200 + 2000 = 3200 twips is 222 px at 100 dpi, the wrapped box's bottom.
    EXPECT_FALSE(inkIn(QRect(40, 226, 700, 100))); // 3200 twips = 222 px
}

// Whether the machine has a face that draws the characters, besides the report face.
bool machineDraws(const QString& text) {
    // The layout uses Qt's font fallback, so each run may come from a different face. Glyph 0 is a
    // face's missing-character shape, so a 0 in any run means no face on the machine draws that
    // character.
    QFont font(ReportFace::family());
    font.setPixelSize(180);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                return false;
        }
    }
    return true;
}

TEST(ReportPdf, CharactersTheReportFaceLacksAreDrawnByTheFallbackFace) {
    // Checks that the Greek line reads back and that exactly one regular LiberationSans subset is
    // embedded; the pattern's \s after the name excludes the bold face. The Chinese checks that
    // follow run only when some face on the machine draws those characters.
    const QString greek = QStringLiteral("Cliente Ωμέγα");
    const QString chinese = QStringLiteral("Sucursal 東京");
    const bool hasChinese = machineDraws(chinese);
    PageBuilder page;
    page.text({720, 720, 6000, 240}, Qt::AlignLeft, greek)
        .text({720, 1200, 6000, 240}, Qt::AlignLeft, chinese)
        .text({720, 1700, 6000, 300}, Qt::AlignLeft, chinese, 220, true);
    QTemporaryDir dir;
    const QString path = dir.filePath("otros.pdf");
    const QString error = written(page.document(), path);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(hostToolOutput("qpdf", {"--check", path}).contains("No syntax or stream encoding errors"));
    const QStringList lines = hostToolOutput("pdftotext", {"-raw", path, "-"}).split('\n');
    EXPECT_TRUE(lines.contains(greek)) << lines.join('\n').toStdString();
    const QStringList fonts = hostToolOutput("pdffonts", {path}).split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_TRUE(fonts.filter(QRegularExpression("^[A-Z]{6}\\+LiberationSans\\s.* yes yes yes")).size() == 1)
        << fonts.join('\n').toStdString();
    if (!hasChinese)
        GTEST_SKIP() << "no face on this machine draws Chinese characters";
    // Both Chinese texts, regular and bold, must read back whole.
    EXPECT_EQ(lines.count(chinese), 2) << lines.join('\n').toStdString();
    // The fallback face is embedded beside the report face, in each style it was drawn in.
    const QStringList others =
        fonts.filter(QRegularExpression("^[A-Z]{6}\\+(?!LiberationSans)\\S+\\s.* yes yes yes"));
    EXPECT_EQ(others.size(), 1) << fonts.join('\n').toStdString();
    const QImage image = rendered(path, dir.filePath("otros"));
    ASSERT_FALSE(image.isNull());
    int ink = 0;
    // The Chinese line starts at 1200 twips = 83 px, and columns 105 to 149 lie after "Sucursal "
    // at 100 dpi.
    for (int y = 83; y < 100; ++y) {
        for (int x = 105; x < 150; ++x) // the two characters after "Sucursal "
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(ink, 30);
}

TEST(ReportPdf, CharactersNoFaceHasReadBackEachAsItWas) {
    // Drawn with the missing-character shape, each keeps a code of its own in the text map.
    const QString missing = QStringLiteral("Clave \U0001D11E\U0001D122 fin");
    if (machineDraws(missing))
        GTEST_SKIP() << "a face on this machine draws the musical symbols";
    PageBuilder page;
    page.text({720, 720, 6000, 240}, Qt::AlignLeft, missing);
    QTemporaryDir dir;
    const QString path = dir.filePath("faltan.pdf");
    const QString error = written(page.document(), path);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(hostToolOutput("qpdf", {"--check", path}).contains("No syntax or stream encoding errors"));
    const QStringList lines = hostToolOutput("pdftotext", {"-raw", path, "-"}).split('\n');
    EXPECT_TRUE(lines.contains(missing)) << lines.join('\n').toStdString();
}

TEST(ReportPdf, TextCutAtTheControlDoesNotRunPastThePage) {
    // An unbroken name of a hundred characters in a control that ends at the paper's edge.
    PageBuilder page(QPageSize::Letter, QPageLayout::Landscape);
    const QString name = QString(QStringLiteral("RECEPTOR")).repeated(13).left(100);
    page.text({11000, 720, 4840, 240}, Qt::AlignLeft, name)
        .text({720, 1200, 4000, 240}, Qt::AlignRight, name)
        .text({720, 1700, 4000, 700}, Qt::AlignLeft, QStringLiteral("PALABRA ").repeated(60), 180, false,
              ReportDrawItem::WordWrap);
    QTemporaryDir dir;
    const QString path = dir.filePath("cortado.pdf");
    const QString error = written(page.document(), path);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QList<Word> found = words(path);
    // The count is one cut word per name, plus four words on each of the three lines that fit.
    ASSERT_EQ(found.size(), 2 + 3 * 4) << "two cut names and the three lines of four words that fit";
    for (const Word& word : found) {
        SCOPED_TRACE(word.text.toStdString());
        EXPECT_LE(word.box.right(), 792.0);
        EXPECT_GE(word.box.left(), 0.0);
    }
    // The first name starts at its control and is cut within the page.
    EXPECT_NEAR(found[0].box.left(), 550, 0.5);
    EXPECT_TRUE(name.startsWith(found[0].text));
    EXPECT_GT(found[0].text.size(), 20);
    // The right-aligned one keeps its end, cut at the control's left edge.
    EXPECT_TRUE(name.endsWith(found[1].text));
    // Ten points of slack for a glyph that starts left of the control and is only partly shown.
    EXPECT_GE(found[1].box.left(), 36.0 - 10); // the first glyph may stand partly outside
    EXPECT_LE(found[1].box.right(), 236.0 + 0.5);
    // The wrapped lines are whole inside the control (85 to 120 pt): the one its bottom would
    // cut is left out with those below it.
    for (const Word& word : found.mid(2)) {
        EXPECT_GE(word.box.top(), 85.0);
        EXPECT_LE(word.box.bottom(), 120.0);
    }
}

// Sixteen words wrap four to a line in a 4000-twip box that holds three and a half lines, so
// pdftotext must find three lines holding PALABRA.
TEST(ReportPdf, AWrappedBoxShowsTheLinesItHoldsWholeOnPaperAndInItsText) {
    // Four lines of words in a box that holds three and a half: three are drawn and read back.
    PageBuilder page;
    const QString words = QStringLiteral("PALABRA ").repeated(16).trimmed();
    page.text({720, 720, 4000, 700}, Qt::AlignLeft, words, 180, false, ReportDrawItem::WordWrap);
    QTemporaryDir dir;
    const QString path = dir.filePath("lineas.pdf");
    const QString error = written(page.document(), path);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QStringList lines =
        hostToolOutput("pdftotext", {"-raw", path, "-"}).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.filter("PALABRA").size(), 3) << lines.join('\n').toStdString();
    // No ink on the box's bottom edge (720 + 700 twips = 98.6 px at 100 dpi) nor below it.
    const QImage image = rendered(path, dir.filePath("lineas"));
    ASSERT_FALSE(image.isNull());
    // From row 97, just above the box's bottom at 98.6 px, down to row 129, every pixel must be
    // light.
    for (int y = 97; y < 130; ++y) {
        for (int x = 40; x < 340; ++x)
            ASSERT_GE(qGray(image.pixel(x, y)), 128) << x << "," << y;
    }
}

// Columns of ink in a band of rows, as runs of neighbouring columns: one run for each glyph that
// stands apart from the next.
int inkRuns(const QImage& image, int left, int right, int top, int bottom) {
    // A column is inked when any pixel in rows top to bottom − 1 is darker than 128. A run starts
    // at each inked column that follows an uninked one, or at the first column. For example,
    // columns inked as 0110011 give two runs.
    int runs = 0;
    bool inRun = false;
    for (int x = left; x < right; ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 128;
        runs += ink && !inRun ? 1 : 0;
        inRun = ink;
    }
    return runs;
}

TEST(ReportPdf, CharactersNoFaceHasAreDrawnAsTheMissingCharacterBoxOnPaperAndOnScreen) {
    const QString text = QStringLiteral("A東京B");
    PageBuilder page;
    // At 600 twips per pixel size the glyphs are about 42 px tall at 100 dpi, starting at 1440
    // twips = 100 px from the left and the top.
    page.text({1440, 1440, 6000, 700}, Qt::AlignLeft, text, 600);
    QTemporaryDir dir;
    const QString path = dir.filePath("cajas.pdf");
    const QString error = written(page.document(), path);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(hostToolOutput("qpdf", {"--check", path}).contains("No syntax or stream encoding errors"));
    // Each character reads back as it was, drawn by a face or not.
    const QStringList lines = hostToolOutput("pdftotext", {"-raw", path, "-"}).split('\n');
    EXPECT_TRUE(lines.contains(text)) << lines.join('\n').toStdString();
    if (machineDraws(text))
        GTEST_SKIP() << "a face on this machine draws the Chinese characters";
    // Between the A and the B (100 px from the left at 100 dpi), the report face's box twice.
    const QImage paper = rendered(path, dir.filePath("cajas"));
    ASSERT_FALSE(paper.isNull());
    // Rows 100 to 149 from column 95 must show four runs.
    EXPECT_EQ(inkRuns(paper, 95, 500, 100, 150), 4) << "A, two boxes, B";
    // The preview paints the same.
    QImage screen(paper.size(), QImage::Format_Grayscale8);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    // Scaling by 100/1440 maps twips to 100-dpi pixels, so the screen image lines up with the
    // pdftoppm rendering.
    painter.scale(100.0 / 1440, 100.0 / 1440);
    ReportRenderer::paintPage(painter, page.document(), 0);
    painter.end();
    EXPECT_EQ(inkRuns(screen, 95, 500, 100, 150), 4) << "A, two boxes, B";
}

TEST(ReportPdf, CharactersOfBothPlanesWithAndWithoutAFaceEachKeepTheirCode) {
    // A character a face draws outside the first plane beside characters that may have none.
    const QStringList texts = {QStringLiteral("東京 😀"), QStringLiteral("😀 東京 𝄞 京東"),
                               QStringLiteral("Cliente 東京 😀 S.A.")};
    PageBuilder page;
    int y = 720;
    for (const QString& text : texts) {
        page.text({720, y, 9000, 300}, Qt::AlignLeft, text);
        y += 400;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("planos.pdf");
    const QString error = written(page.document(), path);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QStringList lines = hostToolOutput("pdftotext", {"-raw", path, "-"}).split('\n');
    for (const QString& text : texts)
        EXPECT_TRUE(lines.contains(text)) << text.toStdString() << "\n" << lines.join('\n').toStdString();
}

} // namespace
} // namespace despachos
