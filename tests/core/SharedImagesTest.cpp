/*
 * Checks a list of pictures reached either by a position counted from 1 or by a key, where a key
 * lookup ignores case. It covers the 26 built-in pictures, adding at the next position, at a taken
 * one or further out, and reset bringing the built-ins back. SetUp resets the fixture's list
 * before each test, so every case starts from the 26 built-ins.
 */
#include "core/SharedImageList.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace despachos;

namespace {

class SharedImages : public ::testing::Test {
protected:
    void SetUp() override { list.reset(); }
    SharedImageList list;
};

TEST_F(SharedImages, BuiltInPicturesFillPositions1To26) {
    ASSERT_EQ(list.count(), 26);
    QSet<QString> keys;
    for (int position = 1; position <= list.count(); ++position) {
        const QImage image = list.image(position);
        EXPECT_FALSE(image.isNull()) << position;
        EXPECT_EQ(image.size(), QSize(SharedImageList::Size, SharedImageList::Size));
        // Keys are upper-cased before they are counted, so two built-ins whose keys differ only in
        // case would count once and fail the check for 26.
        keys.insert(list.key(position).toUpper());
        EXPECT_EQ(list.position(list.key(position)), position);
    }
    EXPECT_EQ(keys.size(), 26);
    // The lower-case key logo must resolve to the CompanyLogo position.
    EXPECT_EQ(list.position(QStringLiteral("logo")), int(SharedImageList::CompanyLogo));
    // Position 0 and one past the last both give a null image, as does a key that no picture has.
    EXPECT_TRUE(list.image(0).isNull());
    EXPECT_TRUE(list.image(27).isNull());
    EXPECT_TRUE(list.image(QStringLiteral("OX")).isNull());
}

TEST_F(SharedImages, AddingAtTheNextPositionAppends) {
    QImage logo(10, 5, QImage::Format_ARGB32);
    logo.fill(Qt::green);
    // 27 is the count plus one, so the picture is appended; it comes back equal at its own 10 by 5
    // size, not the built-ins' square Size.
    ASSERT_TRUE(list.add(27, QStringLiteral("OX"), logo));
    EXPECT_EQ(list.count(), 27);
    EXPECT_EQ(list.image(27), logo);
    EXPECT_EQ(list.image(QStringLiteral("ox")), logo);
    EXPECT_EQ(list.position(QStringLiteral("OX")), 27);
}

TEST_F(SharedImages, AddingAtATakenPositionReplacesAndTheKeyMoves) {
    QImage first(4, 4, QImage::Format_ARGB32);
    first.fill(Qt::red);
    QImage second(4, 4, QImage::Format_ARGB32);
    second.fill(Qt::blue);
    list.add(27, QStringLiteral("OX"), first);
    list.add(27, QStringLiteral("OX"), second);
    EXPECT_EQ(list.count(), 27);
    EXPECT_EQ(list.image(QStringLiteral("OX")), second);
    // A key names one picture only.
    list.add(5, QStringLiteral("OX"), first);
    EXPECT_EQ(list.position(QStringLiteral("OX")), 5);
    EXPECT_EQ(list.key(27), QString());
    EXPECT_EQ(list.image(27), second);
}

TEST_F(SharedImages, PositionsFurtherOutAreReachedThroughEmptyEntries) {
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::black);
    // From 26 entries, adding at 30 fills 27 to 29 with entries whose image is null, so the count
    // becomes 30.
    EXPECT_TRUE(list.add(30, QStringLiteral("X"), image));
    EXPECT_EQ(list.count(), 30);
    EXPECT_TRUE(list.image(28).isNull());
    EXPECT_EQ(list.image(30), image);
    // Positions below 1 are refused.
    EXPECT_FALSE(list.add(0, QStringLiteral("Y"), image));
    EXPECT_FALSE(list.add(-1, QStringLiteral("Y"), image));
    // reset drops the added entries and their keys; a key no entry has gives position 0.
    list.reset();
    EXPECT_EQ(list.count(), 26);
    EXPECT_EQ(list.position(QStringLiteral("X")), 0);
}

TEST_F(SharedImages, ABuiltInPictureReplacedComesBackWithTheReset) {
    const QImage printer = list.image(SharedImageList::Printer);
    QImage other(4, 4, QImage::Format_ARGB32);
    other.fill(Qt::red);
    list.add(SharedImageList::Printer, QStringLiteral("PRINTER"), other);
    EXPECT_EQ(list.image(SharedImageList::Printer), other);
    list.reset();
    EXPECT_EQ(list.image(QStringLiteral("printer")), printer);
    // Drawn once for every list of the process, not once per list.
    EXPECT_EQ(SharedImageList().image(SharedImageList::Printer).cacheKey(), printer.cacheKey());
    EXPECT_NE(printer, list.image(SharedImageList::Document));
}

} // namespace
