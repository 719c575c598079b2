// The Colours dialog's own texts: the interior colour as the dialog shows
// and reads it.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/ColoursDlg.h"

namespace {

// Up to six hex digits are read, in either case, with or without 0x and with blanks around them;
// 1000000 is one above the largest colour, ffffff.
TEST(ColoursDlgTest, InteriorColourTexts)
{
    const struct {
        const char* text;
        bool bRead;
        int colour;
    } cases[] = {
        {"0x0000ff", true, 0xFF},   {"ff", true, 0xFF},          {" 0XABCDEF ", true, 0xABCDEF},
        {"0", true, 0},             {"ffffff", true, 0xFFFFFF},  {"1000000", false, 0},
        {"0x", false, 0},           {"", false, 0},              {"-1", false, 0},
        {"12 34", false, 0},        {"0xfg", false, 0},          {"+ff", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No colour is -7, so finding it unchanged shows that a failed read leaves the output
        // alone.
        int colour = -7;
        EXPECT_EQ(ReadInteriorText(c.text, &colour), c.bRead);
        EXPECT_EQ(colour, c.bRead ? c.colour : -7);
    }
    // What the dialog writes, it must read back as the same colour.
    for (const int colour : {0, 0xFF, 0x3366FF, 0xFFFFFF}) {
        int back = -1;
        ASSERT_TRUE(ReadInteriorText(FormatInteriorText(colour), &back));
        EXPECT_EQ(back, colour);
    }
    EXPECT_EQ(FormatInteriorText(0x3366FF), "0x3366ff");
}

} // namespace
