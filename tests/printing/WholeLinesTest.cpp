#include "printing/WholeLines.h"

#include "printing/ReportFace.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <gtest/gtest.h>

namespace despachos {
namespace {

QFont noteFont() {
    QFont font(ReportFace::family());
    font.setPixelSize(180); // 9 points in twips
    return font;
}

// The lines `text` makes at `width`, as the renderers break them: each line's text and width.
struct Line {
    QString text;
    double width;
};

std::vector<Line> linesOf(const QFont& font, int width, const QString& text) {
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<Line> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.push_back({laidOut.mid(line.textStart(), line.textLength()), line.naturalTextWidth()});
    }
    layout.endLayout();
    return lines;
}

struct CutCase {
    const char* name;
    QString text;
    int width;
    int lines; // the box's height in lines of the font
    int shownLines;
};

class WholeLinesCut : public ::testing::TestWithParam<CutCase> {};

// A text longer than its box: the lines that fit, the last ending in "…" within the width, the
// start of the text before it; laid out again it comes back as it is.
TEST_P(WholeLinesCut, TheLastLineShownEndsInAnEllipsis) {
    const CutCase c = GetParam();
    const QFont font = noteFont();
    const QFontMetricsF metrics(font);
    const int height = int(c.lines * (metrics.ascent() + metrics.descent() + metrics.leading())) + 1;
    const QString shown = WholeLines(font, c.width, height, c.text);
    ASSERT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
    const QString start = shown.chopped(1);
    EXPECT_TRUE(c.text.startsWith(start)) << shown.toStdString();
    EXPECT_FALSE(start.isEmpty() || start.back().isSpace()) << shown.toStdString();
    const std::vector<Line> lines = linesOf(font, c.width, shown);
    ASSERT_EQ(int(lines.size()), c.shownLines) << shown.toStdString();
    EXPECT_LE(lines.back().width, c.width);
    EXPECT_EQ(WholeLines(font, c.width, height, shown), shown);
}

const QString Words =
    QStringLiteral("ENTREGAR EN LA BODEGA TRASERA, LLAMAR AL ENCARGADO ANTES DE LLEGAR; ").repeated(8);

INSTANTIATE_TEST_SUITE_P(
    Texts, WholeLinesCut,
    ::testing::Values(
        CutCase{"Words", Words, 9800, 3, 3},
        // Each line full to its end: the ellipsis takes the place of its last word.
        CutCase{"FullLines", QStringLiteral("MMMM ").repeated(200), 4000, 2, 2},
        CutCase{"LineEnds", QStringLiteral("PRIMERA LINEA\nSEGUNDA LINEA\nTERCERA\nCUARTA"), 9800, 2, 2},
        // A word too wide for any line goes with the lines below the box.
        CutCase{"ThenALongWord", QStringLiteral("CORTA ") + QStringLiteral("W").repeated(400), 3000, 1, 1},
        CutCase{"LowerThanALine", Words, 9800, 0, 1}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return std::string(param.param.name); });

// A last line that is one word filling the width: its last letters give way to the ellipsis.
TEST(WholeLines, LettersOfAWordFillingTheLineGiveWayToTheEllipsis) {
    const QFont font = noteFont();
    const QFontMetricsF metrics(font);
    const int width = 3000;
    QString word = QStringLiteral("W");
    while (metrics.horizontalAdvance(word + u'W') <= width)
        word += u'W';
    const QString shown = WholeLines(font, width, int(metrics.height()), word + QStringLiteral(" Y MAS"));
    ASSERT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
    EXPECT_LT(shown.size(), word.size() + 1);
    EXPECT_TRUE(word.startsWith(shown.chopped(1)));
    const std::vector<Line> lines = linesOf(font, width, shown);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(lines.back().width, width);
}

TEST(WholeLines, ATextThatFitsIsGivenBackAsItIs) {
    const QFont font = noteFont();
    const QString text = QStringLiteral("SALIR ANTES DE LAS 7:00\nLLAMAR AL LLEGAR");
    EXPECT_EQ(WholeLines(font, 9800, 720, text), text);
    EXPECT_EQ(WholeLines(font, 9800, 720, QString()), QString());
}

} // namespace
} // namespace despachos
