#include "StatusTexts.h"

#include "Displayport_api_1.h"

#include <cstdio>

namespace {

struct NamedCode {
    uint32_t code;
    const char *name;
};

// Codes named exactly; a code of family 0x8 or 0x1 with any other detail has no name
// (driver codes with several bits set are not spelled out bit by bit).
constexpr NamedCode named_codes[] = {
    {QOR_SUCCESS, "QOR_SUCCESS"},
    {QOR_CONNECT_ERROR, "QOR_CONNECT_ERROR"},
    {QOR_BAD_XFER_SIZE, "QOR_BAD_XFER_SIZE"},
    {QOR_BAD_PARAMETER, "QOR_BAD_PARAMETER"},
    {QOR_UNIMPLEMENTED, "QOR_UNIMPLEMENTED"},
    {0x10000001u, "ZQ_UNKNOWN_ERROR"},
    {0x10000002u, "ZQ_DATA_ALIGNMENT_ERROR"},
    {0x10000004u, "ZQ_RANGE_ERROR"},
    {0x10000008u, "ZQ_FAN_FAILURE"},
    {0x10000080u, "ZQ_IRP_CONTEXT_DATA_ALLOC_ERROR"},
    {0x10000100u, "ZQ_UNSUPPORTED_OPERATION"},
    {0x10000200u, "ZQ_ILLOGICAL_OPERATION"},
    {0x10000400u, "ZQ_MULTIPLE_SLOT_ERROR"},
    {0x10000800u, "ZQ_MDL_OR_SYS_BUFFER_ERROR"},
    {0x10001000u, "ZQ_BAD_IRP_ERROR"},
    {0x10004000u, "ZQ_THERMAL_OVERLOAD"},
    {0x10008000u, "ZQ_ACCESS_DENIED"},
    {0x10010000u, "ZQ_PRIMARY_BUS_ERROR"},
    {0x10020000u, "ZQ_SECONDARY_BUS_ERROR"},
    {0x10040000u, "ZQ_UNALIGNED_BUFFER_START_ADDR"},
};

// The instrument driver's I/O errors share one name whatever their detail bits.
constexpr uint32_t family_mask = 0xF0000000u;
constexpr uint32_t ioctl_error_family = QOR_IOCTLERROR;

struct ResultPhrase {
    uint32_t mask;
    const char *phrase;
};

// In the order of precedence: when several error bits are set, the first row wins.
// Busy (bit 30) and ack (bit 23) carry no phrase.
constexpr ResultPhrase result_phrases[] = {
    {QOR_RESULT_AUX_TIMEOUT, "aux channel timed out"},
    {QOR_RESULT_COMMAND_IGNORED, "command ignored"},
    {QOR_RESULT_ABORT_RECEIVED, "abort received"},
    {QOR_RESULT_ABORT_COMPLETED, "abort completed"},
    {QOR_RESULT_AUX_DEFER, "aux channel defer"},
    {QOR_RESULT_AUX_NACK, "aux channel nack"},
    {QOR_RESULT_I2C_DEFER, "I2C defer"},
    {QOR_RESULT_I2C_NACK, "I2C nack"},
};

// The bits that fail a results word whatever else it holds; a defer only asks for the
// request again.
constexpr uint32_t failure_bits = QOR_RESULT_AUX_TIMEOUT | QOR_RESULT_COMMAND_IGNORED | QOR_RESULT_ABORT_RECEIVED |
                                  QOR_RESULT_ABORT_COMPLETED | QOR_RESULT_AUX_NACK | QOR_RESULT_I2C_NACK;

// Phrase of the first row whose bit is set in bits, or nullptr.
const char *first_phrase(uint32_t bits)
{
    for (const ResultPhrase &row : result_phrases) {
        if (bits & row.mask)
            return row.phrase;
    }
    return nullptr;
}

} // namespace

std::string library_status_name(uint32_t code)
{
    if ((code & family_mask) == ioctl_error_family)
        return "QOR_IOCTLERROR";
    for (const NamedCode &entry : named_codes) {
        if (entry.code == code)
            return entry.name;
    }
    return {};
}

std::string unknown_error_text(uint32_t code)
{
    char text[32];
    std::snprintf(text, sizeof text, "unknown error 0x%08X", static_cast<unsigned>(code));
    return text;
}

std::string library_status_label_text(uint32_t code)
{
    const std::string name = library_status_name(code);
    return name.empty() ? unknown_error_text(code) : "status = " + name;
}

std::string library_status_bare_text(uint32_t code)
{
    const std::string name = library_status_name(code);
    return name.empty() ? unknown_error_text(code) : name;
}

const char *results_status_phrase(uint32_t word)
{
    return word & QOR_RESULT_SUCCESSFUL ? nullptr : first_phrase(word);
}

std::string results_failure_cause(uint32_t word)
{
    const char *phrase = first_phrase(word & failure_bits);
    if (!phrase)
        phrase = first_phrase(word);
    return phrase ? phrase : "unknown hardware error";
}
