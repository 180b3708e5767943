#include "common/TextConversion.h"

#include <gtest/gtest.h>

namespace zep {
namespace {
namespace ZEP_UNITY_ID {

TEST(TextConversionTest, WideAndUtf8RoundTrip) {
    const std::u16string wide = u"ZEP 콘솔 \U0001F600";
    EXPECT_EQ(ToUtf8(wide), "ZEP 콘솔 \U0001F600");
    EXPECT_EQ(FromUtf8(ToUtf8(wide)), wide);
}

TEST(TextConversionTest, BrokenInputBecomesReplacementCharacters) {
    EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800') + u"a"), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(FromUtf8("a\xC0\xAF"), u"a\uFFFD\uFFFD"); // overlong "/"
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));            // a surrogate
}

TEST(TextConversionTest, FromAnsiTakesUtf8AsItIs) {
    EXPECT_EQ(FromAnsi("ZEP-\xEA\xB0\x95\xEC\x9D\x98\xEC\x8B\xA4"), u"ZEP-강의실");
}

TEST(TextConversionTest, FromAnsiReadsKoreanNamesWrittenInCodePage949) {
    // "강의실" (lecture room) in CP949, as a console set up from Korean Windows holds it.
    EXPECT_EQ(FromAnsi("\xB0\xAD\xC0\xC7\xBD\xC7"), u"강의실");
    EXPECT_EQ(FromAnsi("A\xFF"), u"A\uFFFD");
}

} // namespace ZEP_UNITY_ID
} // namespace
} // namespace zep
