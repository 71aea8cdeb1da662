// Texts a database may hold that no declared face draws (scripts without a face, marks without a
// letter, halves of surrogate pairs, controls, an endless word): printed through the PDF writer
// and through the preview's own paths, none stops or breaks a document. A character no face draws
// is the report face's missing-character box on paper and keeps its code in the text.

#include "HostTool.h"
#include "ReportSample.h"
#include "printing/ReportFace.h"
#include "printing/ReportPdf.h"
#include "printing/ReportRenderer.h"
#include "widgets/ReportPreview.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace despachos {
namespace {

using test::hostToolOutput;

// The lines of a file's text, composed (a letter and its mark as one character where Unicode has
// one): a text taken from a PDF may come either way.
QStringList textLines(const QString& path) {
    return hostToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")})
        .normalized(QString::NormalizationForm_C)
        .split('\n');
}

struct Uncovered {
    const char* what;
    QString text;     // as the database holds it
    QString readBack; // as the text of the file gives it back
};

QString withLoneSurrogate() {
    QString text = QStringLiteral("Sur ");
    text.append(QChar(0xD800));
    text.append(QStringLiteral(" fin"));
    return text;
}

// Scripts without a face among the declared ones (Liberation, DejaVu), some beside Latin text.
const std::vector<Uncovered>& uncovered() {
    static const std::vector<Uncovered> cases = {
        {"devanagari alone", QStringLiteral("न"), QStringLiteral("न")},
        {"devanagari beside latin", QStringLiteral("TIENDA न"), QStringLiteral("TIENDA न")},
        {"devanagari words", QStringLiteral("नमस्ते दुनिया कि"), QStringLiteral("नमस्ते दुनिया कि")},
        {"bengali", QStringLiteral("বাংলা 12"), QStringLiteral("বাংলা 12")},
        {"tamil", QStringLiteral("தமிழ்"), QStringLiteral("தமிழ்")},
        {"gujarati", QStringLiteral("ગુજરાતી"), QStringLiteral("ગુજરાતી")},
        {"khmer", QStringLiteral("ខ្មែរ"), QStringLiteral("ខ្មែរ")},
        {"sinhala", QStringLiteral("සිංහල"), QStringLiteral("සිංහල")},
        {"ethiopic", QStringLiteral("አማርኛ"), QStringLiteral("አማርኛ")},
        {"marks on letters", QStringLiteral("Jose\u0301 n\u0303 o\u0323\u0302"),
         QStringLiteral("Jose\u0301 n\u0303 o\u0323\u0302")},
        // Qt's layout gives a mark on nothing no glyph: it is neither on the screen nor on paper.
        {"a mark on nothing", QStringLiteral("\u0301Marca"), QStringLiteral("Marca")},
        {"a lone surrogate", withLoneSurrogate(), QString()},
        {"the replacement character", QStringLiteral("Dato \uFFFD roto"), QStringLiteral("Dato \uFFFD roto")},
        {"controls", QStringLiteral("Nota\u0001con\u0007controles\u001F\u007Ffin"),
         QStringLiteral("Nota\u0001con\u0007controles\u001F\u007Ffin")},
    };
    return cases;
}

// One text in a row of its own, wide enough for it, and after them an endless word in a control
// and in a wrapped one.
ReportDocument uncoveredPage(const QString& word) {
    ReportDocument document;
    document.reset(QPageSize::Letter, QPageLayout::Portrait);
    document.beginPage();
    QFont font(ReportFace::family());
    font.setPixelSize(200);
    const int index = document.fontIndex(font);
    const auto add = [&](const QRect& rect, quint16 flags, const QString& text) {
        ReportDrawItem item;
        item.font = quint8(index);
        item.x = rect.x();
        item.y = rect.y();
        item.width = rect.width();
        item.height = rect.height();
        item.flags = flags;
        item.color = qRgb(0, 0, 0);
        document.setText(item, text);
        document.add(item);
    };
    int y = 720;
    for (const Uncovered& text : uncovered()) {
        add({720, y, 10000, 300}, 0, text.text);
        y += 400;
    }
    add({720, y, 10000, 300}, 0, word);
    add({720, y + 400, 10000, 3000}, ReportDrawItem::WordWrap, word);
    document.setComplete(true);
    return document;
}

QString endlessWord() {
    return QStringLiteral("न").repeated(5000) + QStringLiteral("X").repeated(5000);
}

// Writes the document with the PDF writer: empty, or why it could not.
QString writtenPdf(const ReportDocument& document, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QString error;
    if (!ReportPdf::write(document, &file, QStringLiteral("Sin tipo"), &error))
        return error.isEmpty() ? QStringLiteral("failed") : error;
    return QString();
}

// A sound file whose every face is embedded with its map back to the text: no glyph is left to
// Qt's stand-in.
void expectSoundWithEmbeddedFaces(const QString& path) {
    EXPECT_TRUE(hostToolOutput("qpdf", {"--check", path}).contains("No syntax or stream encoding errors"));
    const QStringList fonts = hostToolOutput("pdffonts", {path}).split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(fonts.isEmpty());
    for (const QString& font : fonts)
        EXPECT_TRUE(font.contains(QRegularExpression("\\s+yes yes yes\\s+"))) << font.toStdString();
}

TEST(UncoveredText, ThePdfWriterDrawsBoxesThatReadBackAsTheCharacters) {
    const QString word = endlessWord();
    ASSERT_EQ(word.size(), 10000);
    const ReportDocument document = uncoveredPage(word);
    QTemporaryDir dir;
    const QString path = dir.filePath("sin-tipo.pdf");
    const QString error = writtenPdf(document, path);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    expectSoundWithEmbeddedFaces(path);

    const QStringList lines = textLines(path);
    for (const Uncovered& text : uncovered()) {
        SCOPED_TRACE(text.what);
        // The text the document holds (a lone surrogate is stored as it can be).
        const QString expected =
            (text.readBack.isEmpty() ? document.texts(0)[&text - uncovered().data()] : text.readBack)
                .normalized(QString::NormalizationForm_C);
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n"
                                              << lines.join('\n').toStdString();
    }
    // The endless word is cut at its control's edge; what shows reads back as its start.
    const QStringList starts = lines.filter(QRegularExpression("^नन"));
    ASSERT_EQ(starts.size(), 2) << lines.join('\n').toStdString();
    for (const QString& start : starts) {
        EXPECT_TRUE(word.startsWith(start)) << start.toStdString();
        EXPECT_GT(start.size(), 20);
    }
}

// Columns of ink in a band of rows, as runs of neighbouring columns: the first and last column
// of each.
std::vector<std::pair<int, int>> inkRuns(const QImage& image, int left, int right, int top, int bottom) {
    std::vector<std::pair<int, int>> runs;
    bool inRun = false;
    for (int x = left; x < right; ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink && !inRun)
            runs.emplace_back(x, x);
        if (ink)
            runs.back().second = x;
        inRun = ink;
    }
    return runs;
}

TEST(UncoveredText, ACharacterNoFaceDrawsIsTheReportFacesBoxOnPaperAsOnScreen) {
    ReportDocument document;
    document.reset(QPageSize::Letter, QPageLayout::Portrait);
    document.beginPage();
    QFont font(ReportFace::family());
    font.setPixelSize(600);
    ReportDrawItem item;
    item.font = quint8(document.fontIndex(font));
    item.x = 1440;
    item.y = 1440;
    item.width = 6000;
    item.height = 700;
    item.color = qRgb(0, 0, 0);
    document.setText(item, QStringLiteral("AनB"));
    document.add(item);
    document.setComplete(true);
    QTemporaryDir dir;
    const QString path = dir.filePath("caja.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(ReportPdf::write(document, &file, QString(), nullptr));
    file.close();
    EXPECT_TRUE(textLines(path).contains(QStringLiteral("AनB")));
    hostToolOutput("pdftoppm", {"-r", "100", "-gray", "-png", path, dir.filePath("caja")});
    const QImage paper = QImage(dir.filePath("caja-1.png")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(paper.isNull());
    // Right of the A (100 px from the left at 100 dpi): a box, then the B.
    const auto onPaper = inkRuns(paper, 95, 500, 100, 150);
    ASSERT_EQ(onPaper.size(), 3u) << "A, a box, B";
    // The box takes the em of Qt's stand-in box on the screen: the B stands where it stands
    // there, and both boxes are inked where the paper's is.
    QImage screen(paper.size(), QImage::Format_Grayscale8);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    painter.scale(100.0 / 1440, 100.0 / 1440);
    ReportRenderer::paintPage(painter, document, 0);
    painter.end();
    const auto onScreen = inkRuns(screen, 95, 500, 100, 150);
    ASSERT_FALSE(onScreen.empty());
    EXPECT_NEAR(onScreen.back().second, onPaper.back().second, 2) << "the B ends alike";
    const int middle = (onPaper[1].first + onPaper[1].second) / 2;
    bool inked = false;
    for (int y = 90; y < 150 && !inked; ++y)
        inked = qGray(screen.pixel(middle, y)) < 128;
    EXPECT_TRUE(inked);
}

// The sample layout's preview of a list whose names are the texts and the endless word, run to
// its end.
class UncoveredPreview : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<test::SampleReport>();
        report = owned.get();
        QList<QVariantList> rows;
        for (const Uncovered& text : uncovered())
            rows.append({QStringLiteral("A"), text.text, 1.0});
        rows.append({QStringLiteral("B"), endlessWord(), 2.0});
        report->setRows(test::sampleColumns(), rows);
        preview = std::make_unique<ReportPreview>(std::move(owned));
        preview->show();
        ASSERT_TRUE(preview->start());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->isRunning(); }, 60000));
        ASSERT_TRUE(report->isComplete());
    }

    test::SampleReport* report = nullptr;
    std::unique_ptr<ReportPreview> preview;
    QTemporaryDir dir;
};

TEST_F(UncoveredPreview, GuardarPdfKeepsEveryName) {
    const QString saved = dir.filePath("guardado.pdf");
    QString error;
    ASSERT_TRUE(preview->savePdfTo(saved, &error)) << error.toStdString();
    expectSoundWithEmbeddedFaces(saved);
    const QStringList lines = textLines(saved);
    for (const Uncovered& text : uncovered()) {
        SCOPED_TRACE(text.what);
        if (text.readBack.isEmpty())
            continue;
        // The name, then its amount.
        const QString expected =
            text.readBack.normalized(QString::NormalizationForm_C) + QStringLiteral(" 1.00");
        EXPECT_TRUE(lines.contains(expected)) << lines.join('\n').toStdString();
    }
}

TEST_F(UncoveredPreview, ImprimirPrintsEveryPage) {
    // On a printer that writes a file: Qt's own engine draws the pages, boxes included, with the
    // text it can name.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath("impreso.pdf");
    printer.setOutputFileName(printed);
    QString error;
    ASSERT_TRUE(preview->printTo(printer, &error)) << error.toStdString();
    EXPECT_TRUE(hostToolOutput("qpdf", {"--check", printed}).contains("No syntax or stream encoding errors"));
    const QString text = hostToolOutput("pdftotext", {printed, "-"});
    for (const char* covered : {"REPORTE DE PRUEBA", "TIENDA", "Marca", "Dato", "roto", "PAGINA:"})
        EXPECT_TRUE(text.contains(QLatin1String(covered))) << covered << "\n" << text.toStdString();
    EXPECT_EQ(
        report->document().pageCount(),
        hostToolOutput("pdfinfo", {printed}).section("Pages:", 1).section('\n', 0, 0).trimmed().toInt());
}

} // namespace
} // namespace despachos
