/*
 * Checks the value helpers and the key rules through tables of cases. Each case pairs an input
 * with its expected result, and SCOPED_TRACE labels any failure with that case.
 */
#include "core/Routines.h"

#include "core/KeyRules.h"

#include <gtest/gtest.h>

using namespace despachos;

// Null input and text that does not start with a number both give 0. Blanks of any kind except a
// carriage return are skipped, even inside the number, so " \t-\n3 .\t5" reads as -3.5. &H and &O
// read hexadecimal and octal, and D works like E as an exponent. An exponent too large to hold
// also gives 0.
TEST(ToNumber, ReadsTheLeadingNumber) {
    const struct {
        const char* name;
        QVariant value;
        double expected;
    } cases[] = {
        {"NULL", QVariant(), 0},
        {"typed NULL", QVariant(QMetaType(QMetaType::QString)), 0},
        {"empty text", QVariant(""), 0},
        {"thousands commas", QVariant("1,250.50"), 1250.5},
        {"million", QVariant("1,000,000"), 1e6},
        {"number then words", QVariant("12 cajas"), 12},
        {"blank inside", QVariant("1 000"), 1000},
        {"blanks of every kind", QVariant(" \t-\n3 .\t5"), -3.5},
        {"carriage return ends the number", QVariant("1\r2"), 1},
        {"no number", QVariant("abc"), 0},
        {"currency sign first", QVariant("$5"), 0},
        {"hexadecimal", QVariant("&HFF"), 255},
        {"hexadecimal lower case", QVariant("&hff"), 255},
        {"octal", QVariant("&O17"), 15},
        {"ampersand alone", QVariant("&H"), 0},
        {"exponent E", QVariant("1E3"), 1000},
        {"exponent D", QVariant("2.5d-1"), 0.25},
        {"exponent without digits", QVariant("1E+"), 1},
        {"plus sign", QVariant("+7"), 7},
        {"minus sign", QVariant("-12.5"), -12.5},
        {"point first", QVariant(".5"), 0.5},
        {"trailing point", QVariant("5."), 5},
        {"second point ends it", QVariant("1.2.3"), 1.2},
        {"sign alone", QVariant("-"), 0},
        {"too large", QVariant("1E999"), 0},
        {"integer", QVariant(42), 42},
        {"double", QVariant(3.25), 3.25},
        {"long integer", QVariant(qlonglong(9876543210)), 9876543210.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ToNumber(c.value), c.expected);
    }
}

// Only a null value is replaced, whether it is untyped or typed. Empty text and numbers are kept
// as they are.
TEST(NullTo, ReplacesOnlyNull) {
    EXPECT_EQ(NullTo(QVariant(), "x"), QVariant("x"));
    EXPECT_EQ(NullTo(QVariant(QMetaType(QMetaType::Int)), 0), QVariant(0));
    EXPECT_EQ(NullTo(QVariant(""), "x"), QVariant(""));
    EXPECT_EQ(NullTo(QVariant(5), "x"), QVariant(5));
}

// The value is trimmed and then padded with blanks up to the width. For example, "  AB  " becomes
// "AB" and then "AB   " with "D". Only an upper-case "D" pads on the right; any other side pads on
// the left. Longer text is never cut, and a zero or negative width returns the trimmed text.
TEST(PadText, PadsTheTrimmedText) {
    const struct {
        QVariant value;
        int width;
        const char* side;
        const char* expected;
    } cases[] = {
        {"  AB  ", 5, "D", "AB   "},
        {"AB", 5, "I", "   AB"},
        {"AB", 5, "d", "   AB"}, // only "D" aligns left
        {"AB", 5, "", "   AB"},
        {"ABCDEFG", 5, "D", "ABCDEFG"},
        {"  ABCDEFG ", 5, "I", "ABCDEFG"},
        {"ABCDE", 5, "D", "ABCDE"},
        {QVariant(), 3, "D", "   "},
        {12, 4, "I", "  12"},
        {"AB", 0, "D", "AB"},
        {"AB", -3, "I", "AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(PadText(c.value, c.width, c.side), c.expected);
    }
}

// The list is split at commas and the item must equal one piece exactly, blanks and case included.
// An empty list holds one empty piece, so it contains "". "01,02" holds no empty piece, so it does
// not.
TEST(ListContains, ComparesWholeItems) {
    const struct {
        const char* list;
        const char* item;
        bool expected;
    } cases[] = {
        {"01,02,10", "1", false}, {"01,02,10", "10", true},
        {"01,02,10", "01", true}, {"", "", true},
        {"", "1", false},         {"01,02", "", false},
        {"01,,02", "", true},     {"01, 02", "02", false},
        {"01, 02", " 02", true},  {"01,02", "01,02", false},
        {"DM1", "dm1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.item);
        EXPECT_EQ(ListContains(c.list, c.item), c.expected);
    }
}

// The two functions change the case of ASCII letters and of ñ/Ñ. É and é come back as typed in
// both directions.
TEST(KeyRules, UpperAndLowerCase) {
    const struct {
        char16_t typed;
        char16_t upper;
        char16_t lower;
    } cases[] = {
        {u'a', u'A', u'a'},
        {u'Z', u'Z', u'z'},
        {u'\u00F1', u'\u00D1', u'\u00F1'},
        {u'\u00D1', u'\u00D1', u'\u00F1'},
        {u'\u00E9', u'\u00E9', u'\u00E9'},
        {u'\u00C9', u'\u00C9', u'\u00C9'},
        {u'1', u'1', u'1'},
        {u'-', u'-', u'-'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.typed));
        EXPECT_EQ(UpperCaseKey(QChar(c.typed)), QChar(c.upper));
        EXPECT_EQ(LowerCaseKey(QChar(c.typed)), QChar(c.lower));
    }
}

// DigitsKey accepts digits, the point, Backspace, Enter and Escape, and refuses signs, commas,
// letters and blanks. SinglePointKey refuses only a point typed into text that already holds one.
TEST(KeyRules, DigitsAndSinglePoint) {
    for (char16_t key : {u'0', u'5', u'9', u'.', keys::Backspace, keys::Enter, keys::Escape})
        EXPECT_TRUE(DigitsKey(QChar(key))) << int(key);
    for (char16_t key : {u'-', u'+', u',', u'a', u' ', u'e'})
        EXPECT_FALSE(DigitsKey(QChar(key))) << int(key);

    EXPECT_FALSE(SinglePointKey("12.5", QChar(u'.')));
    EXPECT_TRUE(SinglePointKey("125", QChar(u'.')));
    EXPECT_TRUE(SinglePointKey("12.5", QChar(u'3')));
    EXPECT_TRUE(SinglePointKey("", QChar(u'.')));
}
