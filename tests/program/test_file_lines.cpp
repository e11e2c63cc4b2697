/*
 * Tests TStringList's file loading and saving, and split_text_lines. The tests cover how line ends
 * split lines, that a load replaces the list and keeps 8-bit bytes unchanged, that a save writes
 * CR LF after every line, and how saves behave when they fail, when the name is a FIFO, and when
 * the name goes through symbolic links. Each test works on a path named after itself in the
 * application folder. TearDown removes that path with remove_all, so a leftover file or folder
 * does not reach the next test. While a FileSizeLimit object lives, writes beyond its byte count
 * fail; the tests scope it with braces or std::optional.
 */
#include "file_size_limit.h"
#include "toolkit/StringList.h"

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileLinesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name makes the path unique among tests, and the path lies next to the test
        // executable.
        path_ = QCoreApplication::applicationDirPath().toStdString() + "/file_lines_" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    }
    // remove_all also removes a folder and everything in it; the links test relies on this.
    void TearDown() override { std::filesystem::remove_all(path_); }

    // Binary mode writes the line ends exactly as given, with no translation.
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
    // CR LF, then LF, then CR make three empty lines, and the final CR LF ends " x " without
    // adding an empty line after it.
    write_raw("\r\n\n\r x \r\n");
    TStringList lines;
    lines.LoadFromFile(path_);
    // CR LF is one end; LF CR is two.
    EXPECT_EQ(lines.Lines(), (Lines{"", "", "", " x "}));
    // An empty file gives no lines at all.
    write_raw("");
    lines.LoadFromFile(path_);
    EXPECT_EQ(lines.Count(), 0);
}

TEST_F(FileLinesTest, LoadingReplacesTheWholeListAndKeepsEightBitBytes)
{
    write_raw("'\xE9'\r\n\x01\tend");
    TStringList lines;
    // The old entry must be gone after the load, not kept before the loaded lines.
    lines.Add("old");
    lines.LoadFromFile(path_);
    EXPECT_EQ(lines.Lines(), (Lines{"'\xE9'", "\x01\tend"}));
}

TEST_F(FileLinesTest, SavingWritesCrLfAfterEveryLineAndReplacesTheFile)
{
    // The old content is longer than the new, so any leftover bytes from it would show in the raw
    // read.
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
    // The missing folder makes both the load and the save fail. The error text holds the path and
    // the system's reason.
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
        // 100 bytes is less than the 4096-byte line plus CR LF, so the write fails partway.
        const FileSizeLimit limit(100);
        EXPECT_THROW(lines.SaveToFile(path_), std::runtime_error);
    }
    EXPECT_EQ(read_raw(), "old\r\n");
}

// A save never puts a file in the place of a FIFO (or a device, which root could replace).
TEST_F(FileLinesTest, SaveRefusesANameThatIsNoRegularFile)
{
    // A FIFO at the path must make the save throw, and the path must still be a FIFO afterwards.
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    TStringList lines;
    lines.Add("x");
    EXPECT_THROW(lines.SaveToFile(path_), std::runtime_error);
    struct stat status {};
    EXPECT_TRUE(stat(path_.c_str(), &status) == 0 && S_ISFIFO(status.st_mode));
}

// A save through links writes the file at the end of the chain, existing or not, and
// keeps the links; a replaced file keeps its mode and, where root saves, its owner; the
// longest name saves; a save that fails leaves the old file whole. Either way the
// folder holds nothing else afterwards.
TEST_F(FileLinesTest, SaveWritesTheEndOfItsLinksAndNothingElse)
{
    enum Before { none, file, fifo };
    const std::string longest(255, 'x');
    const struct {
        const char *kind;
        // Entries come in pairs: the link's path, then what it holds. A leading '/' means the
        // target is folder plus the rest of the entry; otherwise the target is stored exactly as
        // written. For example, "sub/hop" holding "end" resolves to sub/end.
        Lines links;            // pairs of a link and what it holds, a leading '/' in the folder
        std::string saved, end; // the name saved to, the file at the end of its links
        Before before;          // a file holds "old", mode 0640, owned by 4321:4321
        bool limited;           // writes fail beyond 4 bytes
        const char *reason;     // of a save that fails
        Lines names;
    } rows[] = {
        {"dangling", {"name", "/end"}, "name", "end", none, false, nullptr, {"end", "name"}},
        {"relative", {"name", "sub/hop", "sub/hop", "end"}, "name", "sub/end", none, false, nullptr,
         {"name", "sub", "sub/end", "sub/hop"}},
        {"to_a_file", {"name", "/end"}, "name", "end", file, false, nullptr, {"end", "name"}},
        {"other_owner", {}, "name", "name", file, false, nullptr, {"name"}},
        {"longest", {}, longest, longest, none, false, nullptr, {longest}},
        {"loop", {"name", "name"}, "name", "", none, false, "Too many levels of symbolic links", {"name"}},
        {"fifo", {}, "name", "name", fifo, false, "Not a regular file", {"name"}},
        {"too_large", {}, "name", "name", file, true, "File too large", {"name"}}};
    TStringList lines;
    lines.Add("saved");
    char temporary[] = "/tmp/file_save_XXXXXX";
    ASSERT_NE(mkdtemp(temporary), nullptr);
    // The row folders are created inside the temporary folder. TearDown's remove_all then deletes
    // all of them.
    path_ = temporary; // goes with all it holds when the test ends
    for (const auto &r : rows) {
        SCOPED_TRACE(r.kind);
        const std::string folder = path_ + '/' + r.kind + '/', end = folder + r.end;
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const auto held = [&](size_t i) { return r.links[i][0] == '/' ? folder + r.links[i].substr(1) : r.links[i]; };
        for (size_t i = 0; i < r.links.size(); i += 2) {
            // Links inside "sub" need that folder to exist before they can be created.
            std::filesystem::create_directories(std::filesystem::path(folder + r.links[i]).parent_path());
            ASSERT_EQ(symlink(held(i + 1).c_str(), (folder + r.links[i]).c_str()), 0);
        }
        if (r.before == file) {
            std::ofstream(end, std::ios::binary) << "old";
            ASSERT_EQ(chmod(end.c_str(), 0640), 0);
            // The chown is tried only when running as root; otherwise the short circuit skips it
            // and the owner is not checked.
            ASSERT_TRUE(geteuid() != 0 || chown(end.c_str(), 4321, 4321) == 0);
        }
        ASSERT_TRUE(r.before != fifo || mkfifo(end.c_str(), 0600) == 0);
        std::string error;
        try {
            // The limit lives only within the try block, so it is released before the catch block
            // and the checks run.
            std::optional<FileSizeLimit> limit;
            if (r.limited)
                limit.emplace(4);
            lines.SaveToFile(folder + r.saved);
        } catch (const std::runtime_error &e) {
            error = e.what();
        }
        EXPECT_TRUE(r.reason ? error.find(r.reason) != std::string::npos : error.empty()) << error;
        // Content is checked only where a regular file exists. A success must leave "saved" plus
        // CR LF; a failure on an existing file must leave "old".
        if (!r.reason || r.before == file) {
            std::ifstream in(end, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text, r.reason ? "old" : lines[0] + "\r\n");
        }
        struct stat status {};
        if (r.before == file) {
            EXPECT_EQ(stat(end.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0640u);
            EXPECT_TRUE(geteuid() != 0 || (status.st_uid == 4321 && status.st_gid == 4321));
        }
        // With an error_code, read_symlink on a path that is not a link returns an empty path, so
        // the comparison fails instead of throwing.
        std::error_code not_a_link;
        for (size_t i = 0; i < r.links.size(); i += 2)
            EXPECT_EQ(std::filesystem::read_symlink(folder + r.links[i], not_a_link).string(), held(i + 1));
        Lines names;
        // The sorted list of relative names must equal r.names exactly, so any extra file left by
        // the save fails the row.
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
            names.push_back(entry.path().string().substr(folder.size()));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, r.names);
    }
}

TEST(SplitTextLines, SplitsInMemory)
{
    // A trailing line end adds no empty last line, and a lone CR gives one empty line.
    EXPECT_EQ(split_text_lines("a\r\n\r\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(split_text_lines("a\n"), Lines{"a"});
    EXPECT_EQ(split_text_lines("\r"), Lines{""});
}

} // namespace
