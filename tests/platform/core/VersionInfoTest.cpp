/*
 * Checks ReadVersionInfo, which turns a dotted file version text into the version and build texts
 * shown to the user, against a table of cases. It also checks ProgramVersionInfo, which gives the
 * program's own values.
 */
#include "platform/core/VersionInfo.h"
#include "platform/core/Exception.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace {
struct VersionCase {
    const char *FileVersion;
    const char *Version;
    const char *Build;
};

// Lets gtest print a failing parameter readably instead of as raw bytes.
void PrintTo(const VersionCase &c, std::ostream *out)
{
    *out << c.FileVersion << " -> " << c.Version << " build " << c.Build;
}

class VersionTable : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTable, FormsTheShownTexts)
{
    const VersionCase &c = GetParam();
    const VersionInfo info = ReadVersionInfo(c.FileVersion, "(C) Maker");
    EXPECT_EQ(info.VersionText, c.Version);
    EXPECT_EQ(info.BuildText, c.Build);
    EXPECT_EQ(info.LegalCopyright, "(C) Maker");
}

// The third field plays no part here: 4.1.0.4100 and 4.1.2.4100 both give 2.1 build 4100. A single
// field gives an empty build text.
INSTANTIATE_TEST_SUITE_P(Versions, VersionTable,
                         ::testing::Values(VersionCase{"4.1.0.4100", "2.1", "4100"},
                                           VersionCase{"4.1.2.4100", "2.1", "4100"},
                                           VersionCase{"5.27.0.17", "3.2", "17"}, VersionCase{"2.0.0.1.5", "0.0", "15"},
                                           VersionCase{"4", "2", ""}),
                         [](const auto &info) { return CaseName(info.index, info.param.FileVersion); });

TEST(VersionInfo, TextNotStartingWithADigitIsAConversionError)
{
    for (const char *text : {"", "v4.1.0.1", ".1.0.1"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ReadVersionInfo(text, ""), Exception);
    }
}

TEST(VersionInfo, ProgramBlock)
{
    const VersionInfo info = ProgramVersionInfo();
    // These are the same texts as in the 4.1.0.4100 case in the table above.
    EXPECT_EQ(info.VersionText, "2.1");
    EXPECT_EQ(info.BuildText, "4100");
    EXPECT_FALSE(info.LegalCopyright.isEmpty());
}
}  // namespace
