#include "printing/ReportPdf.h"

#include "printing/ReportRenderer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace despachos {
namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A page with what the documents draw: texts in every alignment, wrapped, on several lines,
// wider than their control, bold and large, coloured, over a shaded band; rules, a frame, a
// picture and a translucent fill.
class PageBuilder {
public:
    PageBuilder() {
        m_document.reset(QPageSize::Letter, QPageLayout::Portrait);
        m_document.beginPage();
    }

    PageBuilder& text(const QRect& rect, int alignment, const QString& text, int pixelSize = 180,
                      bool bold = false, quint16 flags = 0, QRgb color = qRgb(0, 0, 0)) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        ReportDrawItem item = placed(ReportDrawItem::Text, rect);
        item.font = quint8(m_document.fontIndex(font));
        item.alignment = quint16(alignment);
        item.flags = flags;
        item.color = color;
        m_document.setText(item, text);
        m_document.add(item);
        return *this;
    }

    PageBuilder& shape(ReportDrawItem::Kind kind, const QRect& rect, QRgb color, int penWidth = 15) {
        ReportDrawItem item = placed(kind, rect);
        item.color = color;
        item.data = quint32(penWidth);
        m_document.add(item);
        return *this;
    }

    PageBuilder& picture(const QRect& rect, const QImage& image) {
        ReportDrawItem item = placed(ReportDrawItem::Picture, rect);
        item.data = quint32(m_document.imageIndex(image));
        m_document.add(item);
        return *this;
    }

    PageBuilder& nextPage() {
        m_document.beginPage();
        return *this;
    }

    ReportDocument& document() {
        m_document.setComplete(true);
        return m_document;
    }

private:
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
    return page.document();
}

struct Word {
    QString text;
    QRectF box;
};

// Words with their boxes in points, as pdftotext places them.
QList<Word> words(const QString& path) {
    const QString html = run("pdftotext", {"-bbox", path, "-"});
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
    run("pdftoppm", {"-r", "100", "-gray", "-png", path, prefix});
    return QImage(prefix + "-1.png").convertToFormat(QImage::Format_Grayscale8);
}

class ReportPdfFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ReportDocument& document = everyKindOfItem(page);
        ASSERT_TRUE(ReportPdf::canWrite(document));
        ours = dir.filePath("propio.pdf");
        painted = dir.filePath("pintado.pdf");
        QString error;
        QFile oursFile(ours);
        ASSERT_TRUE(oursFile.open(QIODevice::WriteOnly));
        ASSERT_TRUE(ReportPdf::write(document, &oursFile, "Prueba de PDF", &error)) << error.toStdString();
        oursFile.close();
        QFile paintedFile(painted);
        ASSERT_TRUE(paintedFile.open(QIODevice::WriteOnly));
        ASSERT_TRUE(ReportRenderer::paintPdf(document, &paintedFile, "Prueba de PDF", &error));
    }

    QTemporaryDir dir;
    PageBuilder page;
    QString ours;
    QString painted;
};

TEST_F(ReportPdfFiles, EveryWordStandsWhereQtPaintsIt) {
    const QList<Word> expected = words(painted);
    const QList<Word> actual = words(ours);
    ASSERT_GT(expected.size(), 40);
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text.toStdString());
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_NEAR(actual[i].box.left(), expected[i].box.left(), 0.3);
        EXPECT_NEAR(actual[i].box.right(), expected[i].box.right(), 0.3);
        EXPECT_NEAR(actual[i].box.top(), expected[i].box.top(), 0.3);
        EXPECT_NEAR(actual[i].box.bottom(), expected[i].box.bottom(), 0.3);
    }
}

TEST_F(ReportPdfFiles, ThePageLooksAsQtPaintsIt) {
    // Clipped texts, rules, frame, fills, the translucent one and the picture: rendered side by
    // side, hardly a pixel differs (edges of the scaled picture may round differently).
    const QImage expected = rendered(painted, dir.filePath("pintado"));
    const QImage actual = rendered(ours, dir.filePath("propio"));
    ASSERT_FALSE(expected.isNull());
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
    const QString info = run("pdfinfo", {ours});
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Prueba de PDF"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Despachos")));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2")));
    EXPECT_TRUE(info.contains("612 x 792 pts"));
    // Both faces embedded as subsets, with their map back to the characters.
    const QStringList fonts = run("pdffonts", {ours}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(fonts.size(), 2);
    for (const QString& font : fonts) {
        SCOPED_TRACE(font.toStdString());
        EXPECT_TRUE(font.contains(
            QRegularExpression("^[A-Z]{6}\\+\\S+\\s+CID TrueType\\s+Identity-H\\s+yes yes yes")));
    }
    EXPECT_LT(QFile(ours).size(), QFile(painted).size());
}

TEST(ReportPdf, EveryCharacterReadsBackAsItWas) {
    const QStringList texts = {"O'Brien (Ñandú) \\ 100% ) ( \\\\", "Año 2026 — €1,234.50 «ü» ±", "Tab\there",
                               "Cara 😀 fuera del tipo 𝄞", "a\u00A0b"};
    PageBuilder page;
    int y = 720;
    for (const QString& text : texts) {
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
    const QStringList lines = run("pdftotext", {"-raw", path, "-"}).split('\n');
    for (const QString& text : texts) {
        QString expected = text;
        expected.replace('\t', ' ').replace(QChar(0xA0), ' ');
        EXPECT_TRUE(lines.contains(expected) || lines.contains(text)) << text.toStdString() << "\n"
                                                                      << lines.join('\n').toStdString();
    }
}

TEST(ReportPdf, TwoHundredDifferentCharactersReadBack) {
    // Enough characters for glyph numbers whose bytes are a string's delimiters or line ends.
    QString printable;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        printable.append(QChar(c));
    for (char16_t c = 0xA1; c <= 0xFF; ++c)
        printable.append(QChar(c));
    PageBuilder page;
    QStringList texts;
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
    const QStringList lines = run("pdftotext", {"-raw", path, "-"}).split('\n');
    for (const QString& text : texts)
        EXPECT_TRUE(lines.contains(text)) << text.toStdString() << "\n" << lines.join('\n').toStdString();
}

TEST(ReportPdf, AStyleTheFamilyLacksIsLeftToQt) {
    // Whether the machine has an oblique face for the family decides which writer takes it; the
    // text reads back either way.
    QFont italic(QStringLiteral("Arial"));
    italic.setPixelSize(180);
    italic.setItalic(true);
    const bool hasItalicFace = QRawFont::fromFont(italic).style() != QFont::StyleNormal;
    PageBuilder page;
    page.text({720, 720, 6000, 240}, Qt::AlignLeft, "Texto normal");
    ReportDrawItem item = page.document().items(0)[0];
    item.font = quint8(page.document().fontIndex(italic));
    item.y = 1200;
    page.document().setText(item, QStringLiteral("Texto inclinado"));
    page.document().add(item);
    EXPECT_EQ(ReportPdf::canWrite(page.document()), hasItalicFace);

    QTemporaryDir dir;
    const QString path = dir.filePath("inclinado.pdf");
    QString error;
    ASSERT_TRUE(ReportRenderer::savePdf(page.document(), path, QString(), &error)) << error.toStdString();
    const QString text = run("pdftotext", {"-raw", path, "-"});
    EXPECT_TRUE(text.contains("Texto normal")) << text.toStdString();
    EXPECT_TRUE(text.contains("Texto inclinado")) << text.toStdString();
}

// Refuses every byte after the first `limit`.
class ShortDevice : public QIODevice {
public:
    explicit ShortDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }

protected:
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
    for (const qint64 limit : {qint64(0), qint64(100), qint64(5000)}) {
        SCOPED_TRACE(limit);
        ShortDevice device(limit);
        QString error;
        EXPECT_FALSE(ReportPdf::write(document, &device, "x", &error));
        EXPECT_EQ(error, "No se pudo escribir el archivo PDF.");
    }
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QString error;
    EXPECT_FALSE(ReportPdf::write(document, &readOnly, "x", &error));
}

TEST(ReportPdf, ADocumentWithoutPagesIsOneBlankPage) {
    ReportDocument document;
    document.setComplete(true);
    QTemporaryDir dir;
    const QString path = dir.filePath("vacio.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(ReportPdf::write(document, &file, "vacío", nullptr));
    file.close();
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+vacío")));
}

TEST(ReportPdf, AVeryLongTextIsCutAtItsControl) {
    PageBuilder page;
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
    EXPECT_TRUE(inkIn(QRect(60, 50, 190, 20)));
    EXPECT_FALSE(inkIn(QRect(262, 40, 500, 200)));
    EXPECT_FALSE(inkIn(QRect(40, 226, 700, 100))); // 3200 twips = 222 px
}

} // namespace
} // namespace despachos
