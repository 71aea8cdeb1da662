#include "printing/TrueTypeFont.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace despachos;

namespace {

QRawFont rawFont(bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(200);
    font.setBold(bold);
    return QRawFont::fromFont(font);
}

quint32 glyphOf(const QRawFont& raw, const QString& character) {
    quint32 glyph = 0;
    int count = 1;
    raw.glyphIndexesForChars(character.constData(), int(character.size()), &glyph, &count);
    return glyph;
}

// An outline as its points in order, for comparing the same shape in two files.
QList<QPointF> points(const QPainterPath& path) {
    QList<QPointF> result;
    for (int i = 0; i < path.elementCount(); ++i)
        result.append(QPointF(path.elementAt(i).x, path.elementAt(i).y));
    return result;
}

TEST(TrueTypeFont, ReadsTheFaceTheReportsUse) {
    const QRawFont raw = rawFont();
    ASSERT_TRUE(raw.isValid());
    const TrueTypeFont font(raw);
    ASSERT_TRUE(font.isValid());
    EXPECT_GT(font.glyphCount(), 100);
    EXPECT_GE(font.unitsPerEm(), 1000);
    EXPECT_GT(font.ascender(), 0);
    EXPECT_LT(font.descender(), 0);
    EXPECT_FALSE(font.postScriptName().contains(' '));
    EXPECT_FALSE(font.postScriptName().isEmpty());
    // The advance Qt gives at a pixel size of one em is the design advance.
    QRawFont em = raw;
    em.setPixelSize(font.unitsPerEm());
    const quint32 glyph = glyphOf(raw, "W");
    QPointF advance;
    em.advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::UseDesignMetrics);
    EXPECT_NEAR(advance.x(), font.advance(glyph), 0.5);
}

TEST(TrueTypeFont, AFaceWithoutOutlinesIsNotValid) {
    EXPECT_FALSE(TrueTypeFont(QRawFont()).isValid());
    EXPECT_EQ(TrueTypeFont().advance(1), 0);
    EXPECT_TRUE(TrueTypeFont().subset({0, 1}).isEmpty());
}

// Each subset keeps the shapes and advances of its glyphs under their new numbers; composite
// glyphs (accented capitals are built from their letter and accent) bring their parts along.
class SubsetCases : public ::testing::TestWithParam<const char*> {};

TEST_P(SubsetCases, TheSubsetDrawsEveryGlyphAsTheFaceDoes) {
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        const QRawFont raw = rawFont(bold);
        const TrueTypeFont font(raw);
        ASSERT_TRUE(font.isValid());
        const QString text = QString::fromUtf8(GetParam());
        std::vector<quint16> glyphs{0};
        for (const QChar ch : text)
            glyphs.push_back(quint16(glyphOf(raw, QString(ch))));

        const QByteArray file = font.subset(glyphs);
        const QRawFont subset = QRawFont(file, raw.pixelSize());
        ASSERT_TRUE(subset.isValid());
        const TrueTypeFont reread(subset);
        ASSERT_TRUE(reread.isValid());
        EXPECT_GE(reread.glyphCount(), int(glyphs.size()));
        EXPECT_EQ(reread.unitsPerEm(), font.unitsPerEm());
        for (size_t i = 1; i < glyphs.size(); ++i) {
            SCOPED_TRACE(int(text.at(qsizetype(i) - 1).unicode()));
            EXPECT_EQ(reread.advance(quint32(i)), font.advance(glyphs[i]));
            EXPECT_EQ(points(subset.pathForGlyph(quint32(i))), points(raw.pathForGlyph(glyphs[i])));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SubsetCases,
                         ::testing::Values("A", "Ñandú", "ÁÉÍÓÚáéíóú", "O'Brien (#12) 1,234.50 €",
                                           "ÑÑÑ repeated glyphs"));

TEST(TrueTypeFont, CompositeGlyphsBringTheirPartsAlong) {
    const QRawFont raw = rawFont();
    const TrueTypeFont font(raw);
    // Only the accented letters: their parts are not asked for, yet the shapes come out whole.
    const std::vector<quint16> glyphs{0, quint16(glyphOf(raw, "Ñ")), quint16(glyphOf(raw, "É"))};
    const QRawFont subset = QRawFont(font.subset(glyphs), raw.pixelSize());
    ASSERT_TRUE(subset.isValid());
    EXPECT_GT(TrueTypeFont(subset).glyphCount(), 3);
    EXPECT_EQ(points(subset.pathForGlyph(1)), points(raw.pathForGlyph(glyphs[1])));
    EXPECT_EQ(points(subset.pathForGlyph(2)), points(raw.pathForGlyph(glyphs[2])));
}

// The kerning of a pair as Qt's text shaping applies it: the second glyph's position less the
// first one's advance, laid out at one em per pixel without hinting (so in font units).
double shapedKerning(const QString& pair, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    const int unitsPerEm = TrueTypeFont(QRawFont::fromFont(font)).unitsPerEm();
    font.setPixelSize(unitsPerEm);
    QTextLayout layout(pair, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 2)
        return 0;
    const QGlyphRun& run = runs[0];
    QPointF advance;
    const quint32 first = run.glyphIndexes()[0];
    run.rawFont().advancesForGlyphIndexes(&first, &advance, 1, QRawFont::UseDesignMetrics);
    return run.positions()[1].x() - run.positions()[0].x() - advance.x();
}

class KerningCases : public ::testing::TestWithParam<const char*> {};

TEST_P(KerningCases, PairsCloseUpAsTextShapingDoes) {
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        const QString pair = QString::fromUtf8(GetParam());
        const QRawFont raw = rawFont(bold);
        const TrueTypeFont font(raw);
        EXPECT_NEAR(font.kerning(glyphOf(raw, pair.left(1)), glyphOf(raw, pair.mid(1))),
                    shapedKerning(pair, bold), 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, KerningCases,
                         ::testing::Values("AV", "To", "Ty", "LT", "P.", "Yo", "WA", "r,", "Fa", "AC", "ab",
                                           "11"));

TEST(TrueTypeFont, KerningComesFromTheFace) {
    const QRawFont raw = rawFont();
    const TrueTypeFont font(raw);
    const quint32 a = glyphOf(raw, "A");
    const quint32 v = glyphOf(raw, "V");
    // "AV" closes up in every face with a kerning table; a glyph beside a blank does not.
    EXPECT_LT(font.kerning(a, v), 0);
    EXPECT_EQ(font.kerning(a, glyphOf(raw, " ")), 0);
}

} // namespace
