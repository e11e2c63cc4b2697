#include "file_size_limit.h"
#include "toolkit/StringList.h"

#include <QCoreApplication>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

class FileLinesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        path_ = QCoreApplication::applicationDirPath().toStdString() + "/file_lines_" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    }
    void TearDown() override { std::remove(path_.c_str()); }

    void write_raw(const std::string &bytes)
    {
        std::ofstream out(path_, std::ios::binary);
        out << bytes;
    }
    std::string read_raw()
    {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string path_;
};

using Lines = std::vector<std::string>;

TEST_F(FileLinesTest, EveryLineEndEndsALine)
{
    write_raw("crlf\r\nlf\ncr\rlast");
    TStringList lines;
    lines.LoadFromFile(path_);
    EXPECT_EQ(lines.Lines(), (Lines{"crlf", "lf", "cr", "last"}));
}

TEST_F(FileLinesTest, EmptyLinesAndLineEndsInARow)
{
    write_raw("\r\n\n\r x \r\n");
    TStringList lines;
    lines.LoadFromFile(path_);
    // CR LF is one end; LF CR is two.
    EXPECT_EQ(lines.Lines(), (Lines{"", "", "", " x "}));
    write_raw("");
    lines.LoadFromFile(path_);
    EXPECT_EQ(lines.Count(), 0);
}

TEST_F(FileLinesTest, LoadingReplacesTheWholeListAndKeepsEightBitBytes)
{
    write_raw("'\xE9'\r\n\x01\tend");
    TStringList lines;
    lines.Add("old");
    lines.LoadFromFile(path_);
    EXPECT_EQ(lines.Lines(), (Lines{"'\xE9'", "\x01\tend"}));
}

TEST_F(FileLinesTest, SavingWritesCrLfAfterEveryLineAndReplacesTheFile)
{
    write_raw("a much longer old content that must disappear");
    TStringList lines;
    lines.Add("[DisplayPort EDID Data File]");
    lines.Add("");
    lines.Add("0x\xFF");
    lines.SaveToFile(path_);
    EXPECT_EQ(read_raw(), "[DisplayPort EDID Data File]\r\n\r\n0x\xFF\r\n");
    TStringList again;
    again.LoadFromFile(path_);
    EXPECT_EQ(again.Lines(), lines.Lines());
}

TEST_F(FileLinesTest, FileThatCannotBeOpenedNamesTheFileAndLeavesTheList)
{
    TStringList lines;
    lines.Add("kept");
    const std::string missing = path_ + ".missing/none.dpe";
    try {
        lines.LoadFromFile(missing);
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(missing), std::string::npos) << message;
        EXPECT_NE(message.find("No such file"), std::string::npos) << message;
    }
    EXPECT_EQ(lines.Lines(), Lines{"kept"});
    EXPECT_THROW(lines.SaveToFile(missing), std::runtime_error);
}

TEST_F(FileLinesTest, FailedSaveKeepsTheOldFileWhole)
{
    write_raw("old\r\n");
    TStringList lines;
    lines.Add(std::string(4096, 'x'));
    {
        const FileSizeLimit limit(100);
        EXPECT_THROW(lines.SaveToFile(path_), std::runtime_error);
    }
    EXPECT_EQ(read_raw(), "old\r\n");
}

// A save never puts a file in the place of a FIFO (or a device, which root could replace).
TEST_F(FileLinesTest, SaveRefusesANameThatIsNoRegularFile)
{
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    TStringList lines;
    lines.Add("x");
    EXPECT_THROW(lines.SaveToFile(path_), std::runtime_error);
    struct stat status {};
    EXPECT_TRUE(stat(path_.c_str(), &status) == 0 && S_ISFIFO(status.st_mode));
}

TEST(SplitTextLines, SplitsInMemory)
{
    EXPECT_EQ(split_text_lines("a\r\n\r\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(split_text_lines("a\n"), Lines{"a"});
    EXPECT_EQ(split_text_lines("\r"), Lines{""});
}

} // namespace
