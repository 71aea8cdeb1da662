#include "printing/FontSubset.h"

#include "printing/ReportFace.h"

#include <QFont>
#include <QPainterPath>
#include <QRawFont>
#include <cmath>
#include <gtest/gtest.h>

using namespace despachos;

namespace {

QRawFont rawFont(const QString& family, bool bold = false) {
    QFont font(family);
    font.setPixelSize(200);
    font.setBold(bold);
    // Unhinted: the subsets leave hinting out.
    font.setHintingPreference(QFont::PreferNoHinting);
    return QRawFont::fromFont(font);
}

quint32 glyphOf(const QRawFont& raw, const QString& character) {
    quint32 glyph = 0;
    int count = 1;
    raw.glyphIndexesForChars(character.constData(), int(character.size()), &glyph, &count);
    return glyph;
}

// Whether two outlines cover the same ground, give or take the half pixel the machine's hinting
// settings may move a point of the face Qt loaded (the subsetter may also drop a redundant point).
bool sameShape(const QPainterPath& a, const QPainterPath& b) {
    const QRectF box = a.boundingRect();
    const QRectF other = b.boundingRect();
    if (std::abs(box.left() - other.left()) > 0.6 || std::abs(box.right() - other.right()) > 0.6 ||
        std::abs(box.top() - other.top()) > 0.6 || std::abs(box.bottom() - other.bottom()) > 0.6)
        return false;
    int differing = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const QPointF point(box.left() + box.width() * (x + 0.5) / 40,
                                box.top() + box.height() * (y + 0.5) / 40);
            differing += a.contains(point) != b.contains(point) ? 1 : 0;
        }
    }
    return differing <= 16;
}

TEST(FontSubset, DescribesTheReportFace) {
    const QRawFont raw = rawFont(ReportFace::family());
    ASSERT_EQ(raw.familyName(), "Liberation Sans");
    const FontSubset font(raw);
    EXPECT_EQ(font.outlines(), FontSubset::Outlines::TrueType);
    EXPECT_TRUE(font.canEmbed());
    EXPECT_EQ(font.unitsPerEm(), 2048);
    EXPECT_GT(font.ascender(), 0);
    EXPECT_LT(font.descender(), 0);
    EXPECT_EQ(font.postScriptName(), "LiberationSans");
    EXPECT_EQ(FontSubset(rawFont(ReportFace::family(), true)).postScriptName(), "LiberationSans-Bold");
}

TEST(FontSubset, AFaceThatIsNotThereCannotBeEmbedded) {
    const FontSubset none{QRawFont()};
    EXPECT_FALSE(none.canEmbed());
    EXPECT_TRUE(none.subset({0, 1}).isEmpty());
}

// Each subset keeps the shapes and advances of its glyphs under their own numbers; composite
// glyphs (accented capitals built from their letter and accent) bring their parts along.
struct SubsetCase {
    const char* family;
    bool bold;
    const char* text;
    FontSubset::Outlines outlines;
};

class SubsetCases : public ::testing::TestWithParam<SubsetCase> {};

TEST_P(SubsetCases, TheSubsetDrawsEveryGlyphAsTheFaceDoes) {
    const SubsetCase c = GetParam();
    const QRawFont raw = rawFont(QString::fromUtf8(c.family), c.bold);
    if (raw.familyName() != QString::fromUtf8(c.family))
        GTEST_SKIP() << c.family << " is not on this machine: " << raw.familyName().toStdString();
    const FontSubset font(raw);
    if (font.outlines() != c.outlines)
        GTEST_SKIP() << c.family << " is on this machine with other outlines (a Type 1 file)";
    ASSERT_TRUE(font.canEmbed());
    const QString text = QString::fromUtf8(c.text);
    std::vector<quint32> glyphs{0};
    for (const QChar ch : text)
        glyphs.push_back(glyphOf(raw, QString(ch)));
    const QByteArray file = font.subset(glyphs);
    const QRawFont subset(file, raw.pixelSize(), QFont::PreferNoHinting);
    ASSERT_TRUE(subset.isValid());
    const FontSubset reread(subset);
    EXPECT_EQ(reread.outlines(), font.outlines());
    EXPECT_EQ(reread.unitsPerEm(), font.unitsPerEm());
    // Hinting goes whole: no instructions without the tables they use.
    for (const char* table : {"fpgm", "prep", "cvt "})
        EXPECT_TRUE(subset.fontTable(table).isEmpty()) << table;
    for (size_t i = 1; i < glyphs.size(); ++i) {
        SCOPED_TRACE(int(text.at(qsizetype(i) - 1).unicode()));
        EXPECT_TRUE(sameShape(subset.pathForGlyph(glyphs[i]), raw.pathForGlyph(glyphs[i])));
        QPointF expected;
        QPointF actual;
        raw.advancesForGlyphIndexes(&glyphs[i], &expected, 1, QRawFont::UseDesignMetrics);
        subset.advancesForGlyphIndexes(&glyphs[i], &actual, 1, QRawFont::UseDesignMetrics);
        EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    }
    // A glyph not asked for is empty, and the file is a fraction of the face.
    EXPECT_TRUE(subset.pathForGlyph(glyphOf(raw, "Z")).isEmpty());
    EXPECT_LT(file.size(),
              raw.fontTable(font.outlines() == FontSubset::Outlines::Cff ? "CFF " : "glyf").size() / 4);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, SubsetCases,
    ::testing::Values(SubsetCase{"Liberation Sans", false, "Ñandú ÁÉÍÓÚ O'Brien (#12) 1,234.50 €",
                                 FontSubset::Outlines::TrueType},
                      SubsetCase{"Liberation Sans", true, "ÑÑÑ Ωμέγα", FontSubset::Outlines::TrueType},
                      // CFF outlines, where the machine has the URW faces.
                      SubsetCase{"Nimbus Sans", false, "Ñandú O'Brien 1,234.50", FontSubset::Outlines::Cff}));

TEST(FontSubset, CompositeGlyphsBringTheirPartsAlong) {
    const QRawFont raw = rawFont(ReportFace::family());
    // Only the accented letters: their parts are not asked for, yet the shapes come out whole.
    const std::vector<quint32> glyphs{0, glyphOf(raw, "Ñ"), glyphOf(raw, "É")};
    const QRawFont subset(FontSubset(raw).subset(glyphs), raw.pixelSize(), QFont::PreferNoHinting);
    ASSERT_TRUE(subset.isValid());
    EXPECT_FALSE(subset.pathForGlyph(glyphOf(raw, "N")).isEmpty());
    EXPECT_TRUE(sameShape(subset.pathForGlyph(glyphs[1]), raw.pathForGlyph(glyphs[1])));
    EXPECT_TRUE(sameShape(subset.pathForGlyph(glyphs[2]), raw.pathForGlyph(glyphs[2])));
}

} // namespace
