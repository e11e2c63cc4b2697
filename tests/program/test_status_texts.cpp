/*
 * Checks, through parameterized GoogleTest suites, the functions that turn numeric status codes
 * into display text. Library status codes become names or an "unknown error 0x…" fallback,
 * results-status words become phrases, and the last-error value is written into the status_text
 * global. Each case table pairs an input with the text expected, and PrintTo overloads make
 * failing cases readable in hex. Suites that touch the Hardware globals reset them in both SetUp
 * and TearDown through one shared helper, so the order in which suites run does not matter. One
 * suite also checks that the main form's labels agree with the status text for failed words.
 */
#include "Displayport_api_1.h"
#include "Dpcd.h"
#include "Hardware.h"
#include "StatusTexts.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

// A library status code paired with the name expected for it, used only for codes that have a
// name.
struct NamedCodeCase {
    uint32_t code;
    const char *name;
};

// Prints a case as its hex code and name, so a failing instantiation is identified by its code
// rather than by its raw bytes.
void PrintTo(const NamedCodeCase &c, std::ostream *os)
{
    *os << std::hex << "0x" << c.code << " " << c.name;
}

class NamedLibraryStatus : public testing::TestWithParam<NamedCodeCase> {};

// A named code yields the same name from all three text functions, and only the label text adds
// the "status = " prefix.
TEST_P(NamedLibraryStatus, ShowsNameWithAndWithoutLabelPrefix)
{
    const NamedCodeCase &c = GetParam();
    EXPECT_EQ(library_status_name(c.code), c.name);
    EXPECT_EQ(library_status_label_text(c.code), std::string("status = ") + c.name);
    EXPECT_EQ(library_status_bare_text(c.code), c.name);
}

// The cases cover the success code, the named 0x8 values, codes from the lowest to the highest of
// the 0x2 family, and each single detail bit of the 0x1 family that has a name.
INSTANTIATE_TEST_SUITE_P(
    StatusTexts, NamedLibraryStatus,
    testing::Values(NamedCodeCase{0x00000000u, "QOR_SUCCESS"}, NamedCodeCase{0x80000001u, "QOR_CONNECT_ERROR"},
                    NamedCodeCase{0x80000002u, "QOR_BAD_XFER_SIZE"}, NamedCodeCase{0x80000003u, "QOR_BAD_PARAMETER"},
                    NamedCodeCase{0x8FFFFFFFu, "QOR_UNIMPLEMENTED"},
                    // The whole 0x2 family shares one name.
                    NamedCodeCase{0x20000000u, "QOR_IOCTLERROR"}, NamedCodeCase{0x2000ABCDu, "QOR_IOCTLERROR"},
                    NamedCodeCase{0x2FFFFFFFu, "QOR_IOCTLERROR"},
                    // Driver codes, one detail bit each.
                    NamedCodeCase{0x10000001u, "ZQ_UNKNOWN_ERROR"},
                    NamedCodeCase{0x10000002u, "ZQ_DATA_ALIGNMENT_ERROR"},
                    NamedCodeCase{0x10000004u, "ZQ_RANGE_ERROR"}, NamedCodeCase{0x10000008u, "ZQ_FAN_FAILURE"},
                    NamedCodeCase{0x10000080u, "ZQ_IRP_CONTEXT_DATA_ALLOC_ERROR"},
                    NamedCodeCase{0x10000100u, "ZQ_UNSUPPORTED_OPERATION"},
                    NamedCodeCase{0x10000200u, "ZQ_ILLOGICAL_OPERATION"},
                    NamedCodeCase{0x10000400u, "ZQ_MULTIPLE_SLOT_ERROR"},
                    NamedCodeCase{0x10000800u, "ZQ_MDL_OR_SYS_BUFFER_ERROR"},
                    NamedCodeCase{0x10001000u, "ZQ_BAD_IRP_ERROR"},
                    NamedCodeCase{0x10004000u, "ZQ_THERMAL_OVERLOAD"},
                    NamedCodeCase{0x10008000u, "ZQ_ACCESS_DENIED"},
                    NamedCodeCase{0x10010000u, "ZQ_PRIMARY_BUS_ERROR"},
                    NamedCodeCase{0x10020000u, "ZQ_SECONDARY_BUS_ERROR"},
                    NamedCodeCase{0x10040000u, "ZQ_UNALIGNED_BUFFER_START_ADDR"}));

// A code without a name, with the full text both text functions are expected to give.
struct UnknownCodeCase {
    uint32_t code;
    const char *text;
};

// Prints only the expected text, which already contains the code in hex.
void PrintTo(const UnknownCodeCase &c, std::ostream *os)
{
    *os << c.text;
}

class UnnamedLibraryStatus : public testing::TestWithParam<UnknownCodeCase> {};

// For an unnamed code the name is empty and the label text drops the "status = " prefix. Label and
// bare text are therefore the same "unknown error 0x…" string, with eight upper-case hex digits.
TEST_P(UnnamedLibraryStatus, ShowsTheCodeWithoutLabelPrefix)
{
    const UnknownCodeCase &c = GetParam();
    EXPECT_EQ(library_status_name(c.code), "");
    EXPECT_EQ(library_status_label_text(c.code), c.text);
    EXPECT_EQ(library_status_bare_text(c.code), c.text);
}

// Several cases sit right beside named codes, such as 0x80000004 just past QOR_BAD_PARAMETER and
// 0x8FFFFFFE just below QOR_UNIMPLEMENTED. They show that only the exact values get a name.
INSTANTIATE_TEST_SUITE_P(
    StatusTexts, UnnamedLibraryStatus,
    testing::Values(UnknownCodeCase{0x80000004u, "unknown error 0x80000004"},
                    UnknownCodeCase{0x80000000u, "unknown error 0x80000000"},
                    UnknownCodeCase{0x8FFFFFFEu, "unknown error 0x8FFFFFFE"},
                    // Family 0x1: detail 0, two bits, and single bits without a name.
                    UnknownCodeCase{0x10000000u, "unknown error 0x10000000"},
                    UnknownCodeCase{0x10000003u, "unknown error 0x10000003"},
                    UnknownCodeCase{0x10000010u, "unknown error 0x10000010"},
                    UnknownCodeCase{0x10002000u, "unknown error 0x10002000"},
                    UnknownCodeCase{0x10080000u, "unknown error 0x10080000"},
                    // Small codes keep their leading zeros; other families in upper case.
                    UnknownCodeCase{0x00000005u, "unknown error 0x00000005"},
                    UnknownCodeCase{0x00000001u, "unknown error 0x00000001"},
                    UnknownCodeCase{0xC00000ABu, "unknown error 0xC00000AB"},
                    UnknownCodeCase{0x30000000u, "unknown error 0x30000000"},
                    UnknownCodeCase{0xFFFFFFFFu, "unknown error 0xFFFFFFFF"}));

// The phrase and the described text differ when a nack and a defer are set together, so each case
// carries both.
struct ResultsWordCase {
    uint32_t word;
    const char *phrase;           // nullptr: no phrase
    const char *described;        // status_text after describe_results_status
};

void PrintTo(const ResultsWordCase &c, std::ostream *os)
{
    *os << std::hex << "0x" << c.word;
}

// Worked example: 0x00090000 sets aux channel defer (0x00080000) and I2C nack (0x00010000). The
// phrase is "aux channel defer" because it comes first in order, while the described text is "I2C
// nack" because a nack outranks a defer. With 0x000A0000 both bits are defers, so "aux channel
// defer" wins both ways.
const ResultsWordCase results_word_cases[] = {
    // The successful bit decides before any error bit.
    {0x80000000u, nullptr, "Function Complete"},
    {0xA0000000u, nullptr, "Function Complete"},
    {0xFFFFFFFFu, nullptr, "Function Complete"},
    // Each error bit alone.
    {0x20000000u, "aux channel timed out", "aux channel timed out"},
    {0x10000000u, "command ignored", "command ignored"},
    {0x08000000u, "abort received", "abort received"},
    {0x04000000u, "abort completed", "abort completed"},
    {0x00080000u, "aux channel defer", "aux channel defer"},
    {0x00040000u, "aux channel nack", "aux channel nack"},
    {0x00020000u, "I2C defer", "I2C defer"},
    {0x00010000u, "I2C nack", "I2C nack"},
    // Several error bits: the first in the table's order wins, except that a failure is
    // named by a nack rather than a defer set beside it.
    {0x20010000u, "aux channel timed out", "aux channel timed out"},
    {0x0C000000u, "abort received", "abort received"},
    {0x00030000u, "I2C defer", "I2C nack"},
    {0x000C0000u, "aux channel defer", "aux channel nack"},
    {0x00090000u, "aux channel defer", "I2C nack"},
    {0x000A0000u, "aux channel defer", "aux channel defer"},
    {0x7FFFFFFFu, "aux channel timed out", "aux channel timed out"},
    // Busy and ack have no phrase and do not hide an error bit.
    {0x40080000u, "aux channel defer", "aux channel defer"},
    {0x40000000u, nullptr, "unknown hardware error"},
    {0x00800000u, nullptr, "unknown hardware error"},
    {0x0000FFFFu, nullptr, "unknown hardware error"},
    {0x00000000u, nullptr, "unknown hardware error"},
};

// The Hardware unit's globals are process-wide; each test starts from a known state
// and leaves nothing behind for other suites.
class HardwareGlobals {
protected:
    // The numeric globals are cleared and status_text gets a non-empty marker. A test that expects
    // some text then proves that the function under test wrote it, rather than finding it left
    // over.
    void reset_globals()
    {
        last_library_status = 0;
        last_error = 0;
        results_status = 0;
        status_text = "stale text";
    }
};

// Shares results_word_cases across three tests: the phrase function, describe_results_status, and
// the labels on the form.
class ResultsStatus : public testing::TestWithParam<ResultsWordCase>, protected HardwareGlobals {
protected:
    void SetUp() override { reset_globals(); }
    void TearDown() override { reset_globals(); }
};

// For a word with no error bit, including every successful word in the table,
// results_status_phrase is expected to return nullptr rather than an empty string.
TEST_P(ResultsStatus, PhraseOfFirstErrorBit)
{
    const ResultsWordCase &c = GetParam();
    const char *phrase = results_status_phrase(c.word);
    if (c.phrase == nullptr)
        EXPECT_EQ(phrase, nullptr) << phrase;
    else
        EXPECT_STREQ(phrase, c.phrase);
}

TEST_P(ResultsStatus, DescribeResultsStatus)
{
    const ResultsWordCase &c = GetParam();
    // describe_results_status takes no argument and reads the results_status global, so the word
    // is stored there before the call; its result is read back from status_text.
    results_status = c.word;
    describe_results_status();
    EXPECT_EQ(status_text, c.described);
}

// The labels of the Setup, EDID and DPCD pages and of the DPCD IO group name a failed
// word as the Hardware page's status text does, and leave a successful one alone.
TEST_P(ResultsStatus, LabelsNameAFailedWordAsTheStatusTextDoes)
{
    const ResultsWordCase &c = GetParam();
    TForm1 &form = main_form();
    // Both captions are preset to a marker, so the test can show that a successful word leaves
    // them untouched.
    form.StatusLabel2->SetCaption("before");
    form.DPCDStatusLabel2->SetCaption("before");
    // Example: 0xA0000000 has the successful bit, so both calls return true and the captions stay
    // "before". 0x00020000 does not, so both return false and both labels read "status = I2C
    // defer".
    const bool successful = c.word & QOR_RESULT_SUCCESSFUL;
    EXPECT_EQ(form.show_results_status(c.word), successful);
    EXPECT_EQ(show_results_status(c.word), successful);
    const std::string label = successful ? "before" : std::string("status = ") + c.described;
    EXPECT_EQ(form.StatusLabel2->Caption(), label);
    EXPECT_EQ(form.DPCDStatusLabel2->Caption(), label);
}

INSTANTIATE_TEST_SUITE_P(StatusTexts, ResultsStatus, testing::ValuesIn(results_word_cases));

// The last_error outcome, together with the library status and results word it may fall back on,
// and the text expected.
struct LastErrorCase {
    uint32_t last_error;
    uint32_t last_library_status;
    uint32_t results_status;
    const char *text;
};

void PrintTo(const LastErrorCase &c, std::ostream *os)
{
    *os << std::hex << "last_error 0x" << c.last_error << ", library 0x" << c.last_library_status << ", results 0x"
        << c.results_status;
}

class DescribeLastError : public testing::TestWithParam<LastErrorCase>, protected HardwareGlobals {
protected:
    void SetUp() override { reset_globals(); }
    void TearDown() override { reset_globals(); }
};

// describe_last_error reads all three globals, so each one is set from the case before the call.
TEST_P(DescribeLastError, TextOfTheLayerOutcome)
{
    const LastErrorCase &c = GetParam();
    last_error = c.last_error;
    last_library_status = c.last_library_status;
    results_status = c.results_status;
    describe_last_error();
    EXPECT_EQ(status_text, c.text);
}

// Example: last_error 0x80000000 with library status 0 falls back to the results word, so
// 0x00020000 gives "I2C defer". With library status 0x80000001 the results word is ignored and the
// text is "QOR_CONNECT_ERROR". last_error 0x80000001 gives "Unknown error", so the value is
// matched whole and not bit by bit.
INSTANTIATE_TEST_SUITE_P(
    StatusTexts, DescribeLastError,
    testing::Values(
        // The plain outcomes ignore the library status and the results word.
        LastErrorCase{0, 0x80000001u, 0x00020000u, "QOR_SUCCESS"}, LastErrorCase{1, 0, 0, "Invalid Address"},
        LastErrorCase{2, 0, 0, "Invalid Length"}, LastErrorCase{4, 0, 0x40000000u, "Read_Results() timeout"},
        LastErrorCase{8, 0, 0x80080000u, "Defer timeout"},
        // A failure names the library status when there is one, else the results word.
        LastErrorCase{0x80000000u, 0x80000001u, 0x00020000u, "QOR_CONNECT_ERROR"},
        LastErrorCase{0x80000000u, 0x80000004u, 0, "unknown error 0x80000004"},
        LastErrorCase{0x80000000u, 0x20000007u, 0, "QOR_IOCTLERROR"},
        LastErrorCase{0x80000000u, 0, 0x00020000u, "I2C defer"},
        LastErrorCase{0x80000000u, 0, 0x40000000u, "unknown hardware error"},
        LastErrorCase{0x80000000u, 0, 0x80000000u, "Function Complete"},
        // Anything else, including combinations of the known values.
        LastErrorCase{3, 0, 0, "Unknown error"}, LastErrorCase{16, 0, 0, "Unknown error"},
        LastErrorCase{0x80000001u, 0x80000001u, 0, "Unknown error"}, LastErrorCase{0xFFFFFFFFu, 0, 0, "Unknown error"}));

class DescribeLibraryStatus : public testing::Test, protected HardwareGlobals {
protected:
    void SetUp() override { reset_globals(); }
    void TearDown() override { reset_globals(); }
};

// For named and unnamed codes alike, describe_library_status writes the bare text without the
// "status = " prefix.
TEST_F(DescribeLibraryStatus, WritesTheBareNameOrTheCode)
{
    last_library_status = 0;
    describe_library_status();
    EXPECT_EQ(status_text, "QOR_SUCCESS");

    last_library_status = 0x8FFFFFFFu;
    describe_library_status();
    EXPECT_EQ(status_text, "QOR_UNIMPLEMENTED");

    last_library_status = 0x10000003u;
    describe_library_status();
    EXPECT_EQ(status_text, "unknown error 0x10000003");
}

} // namespace
