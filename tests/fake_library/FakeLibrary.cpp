/*
 * Records each call the program makes into the instrument library's C entry points and answers it
 * from per-operation replies that a test sets up beforehand. The three file-level containers are
 * the only state: every entry point appends to the call log, and the reply is taken from the
 * operation's queue or its default. `call` records first, then takes the reply and runs its
 * `during` hook before returning, so the hook already sees this call in the log. Out-pointers are
 * written only when the reply's status equals `QOR_SUCCESS`. Tests call `reset` between cases so
 * that logs, queues and defaults do not carry over.
 */
#include "FakeLibrary.h"

#include "Displayport_api_1.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

namespace fake_library {
namespace {

// Every call in order, including `SetDeviceIP`, which appends here directly instead of going
// through `call`.
std::vector<Call> recorded;
// FIFO per operation name; each call consumes at most one entry.
std::map<std::string, std::deque<Reply>> queues;
// Not consumed: the same default answers every call made once the queue is empty.
std::map<std::string, Reply> defaults;

// Looks at the queue front first, then the default; with neither it returns a default-constructed
// `Reply`, whose fields are the header's initializers.
Reply next_reply(const std::string &operation)
{
    auto queue = queues.find(operation);
    if (queue != queues.end() && !queue->second.empty()) {
        Reply reply = queue->second.front();
        queue->second.pop_front();
        return reply;
    }
    auto fallback = defaults.find(operation);
    return fallback != defaults.end() ? fallback->second : Reply{};
}

// Records the call, then takes and runs its reply.
Reply call(const char *operation, std::vector<uint64_t> args, const uint8_t *data = nullptr, size_t count = 0)
{
    // Data and text start empty; data is filled only for operations that pass bytes.
    Call entry{operation, std::move(args), {}, {}};
    if (data)
        entry.data.assign(data, data + count);
    recorded.push_back(std::move(entry));
    // Taking the reply after recording means a `during` hook that calls the library again logs its
    // calls after this one and consumes the next queued replies for those operations.
    Reply reply = next_reply(operation);
    if (reply.during)
        reply.during();
    return reply;
}

// Zeroes all `count` bytes, then copies at most `count`: three reply bytes into an 8-byte version
// leave bytes 3..7 at 0, and twenty reply bytes into 16 copy only the first 16.
void copy_bytes(const Reply &reply, uint8_t *dest, size_t count)
{
    std::memset(dest, 0, count);
    // An empty vector's data() may be null, which memcpy must not see even for 0 bytes.
    if (!reply.bytes.empty())
        std::memcpy(dest, reply.bytes.data(), std::min(count, reply.bytes.size()));
}

// On a non-success status `*value` is left as the caller set it.
uint32_t read_value(const char *operation, uint32_t *value)
{
    const Reply reply = call(operation, {});
    if (reply.status == QOR_SUCCESS)
        *value = reply.value;
    return reply.status;
}

} // namespace

// Clears all three containers; a reply scripted but never consumed would otherwise answer a call
// in the next test.
void reset()
{
    recorded.clear();
    queues.clear();
    defaults.clear();
}

// Several replies scripted for one operation are given out in the order they were queued.
void script(const std::string &operation, const Reply &reply)
{
    queues[operation].push_back(reply);
}

// Replaces any earlier default for the operation.
void set_default(const std::string &operation, const Reply &reply)
{
    defaults[operation] = reply;
}

// The reference stays valid but keeps growing with later calls and is emptied by `reset`.
const std::vector<Call> &calls()
{
    return recorded;
}

// Returns copies, so later calls do not change the result.
std::vector<Call> calls_of(const std::string &operation)
{
    std::vector<Call> found;
    for (const Call &entry : recorded)
        if (entry.name == operation)
            found.push_back(entry);
    return found;
}

int count_of(const std::string &operation)
{
    return static_cast<int>(calls_of(operation).size());
}

} // namespace fake_library

using fake_library::call;
using fake_library::Reply;

extern "C" {

void SetDeviceIP(const char *ip)
{
    // Bypasses `call`: no reply is taken and no `during` hook runs; a null `ip` is logged as empty
    // text.
    fake_library::recorded.push_back({"SetDeviceIP", {}, {}, ip ? ip : ""});
}

void SetDevicePort(uint32_t port)
{
    call("SetDevicePort", {port});
}

void SetDebug(uint32_t flags)
{
    call("SetDebug", {flags});
}

uint32_t qor_version_read(uint8_t *version)
{
    const Reply reply = call("qor_version_read", {});
    if (reply.status == QOR_SUCCESS)
        fake_library::copy_bytes(reply, version, 8);
    return reply.status;
}

uint32_t qor_set_mode(uint32_t mode)
{
    return call("qor_set_mode", {mode}).status;
}

uint32_t qor_get_mode(uint32_t *mode)
{
    return fake_library::read_value("qor_get_mode", mode);
}

uint32_t qor_set_state(uint32_t state)
{
    return call("qor_set_state", {state}).status;
}

uint32_t qor_get_state(uint32_t *state)
{
    return fake_library::read_value("qor_get_state", state);
}

uint32_t qor_get_hotplug(uint32_t *hotplug)
{
    return fake_library::read_value("qor_get_hotplug", hotplug);
}

uint32_t qor_plug_in(void)
{
    return call("qor_plug_in", {}).status;
}

uint32_t qor_plug_out(void)
{
    return call("qor_plug_out", {}).status;
}

uint32_t qor_interrupt_request(uint32_t width)
{
    return call("qor_interrupt_request", {width}).status;
}

uint32_t qor_get_dppwr(uint32_t *dppwr)
{
    return fake_library::read_value("qor_get_dppwr", dppwr);
}

uint32_t qor_enable_dppwr(void)
{
    return call("qor_enable_dppwr", {}).status;
}

uint32_t qor_disable_dppwr(void)
{
    return call("qor_disable_dppwr", {}).status;
}

uint32_t qor_edid_write(uint32_t address, uint32_t length, const uint8_t *data)
{
    // At most 16 data bytes are logged; length 20 logs 16 bytes while args still hold 20, and null
    // data logs none.
    return call("qor_edid_write", {address, length}, data, data ? std::min<uint32_t>(length, 16) : 0).status;
}

uint32_t qor_edid_read(uint32_t address, uint32_t length)
{
    return call("qor_edid_read", {address, length}).status;
}

uint32_t qor_dpcd_write(uint32_t address, uint32_t length, const uint8_t *data)
{
    // Same 16-byte cap as the EDID write.
    return call("qor_dpcd_write", {address, length}, data, data ? std::min<uint32_t>(length, 16) : 0).status;
}

uint32_t qor_dpcd_read(uint32_t address, uint32_t length)
{
    return call("qor_dpcd_read", {address, length}).status;
}

uint32_t qor_results_read(uint32_t *sequence, uint32_t *status, uint64_t *start_timestamp, uint64_t *end_timestamp,
                          uint32_t *length, uint8_t *data)
{
    const Reply reply = call("qor_results_read", {});
    // On failure none of the six out-pointers is written.
    if (reply.status != QOR_SUCCESS)
        return reply.status;
    *sequence = reply.sequence;
    *status = reply.result_status;
    *start_timestamp = reply.start_timestamp;
    *end_timestamp = reply.end_timestamp;
    *length = reply.length;
    // Always fills 16 bytes, whatever `reply.length` says.
    fake_library::copy_bytes(reply, data, 16);
    return QOR_SUCCESS;
}

uint32_t qor_control_write(uint32_t address, uint32_t length, const uint8_t *data)
{
    // Control writes log up to 256 data bytes.
    return call("qor_control_write", {address, length}, data, data ? std::min<uint32_t>(length, 256) : 0).status;
}

uint32_t qor_control_read(uint32_t address, uint32_t length, uint8_t *data)
{
    const Reply reply = call("qor_control_read", {address, length});
    // Copies `min(length, 256)` bytes, zero-padded past the reply's bytes.
    if (reply.status == QOR_SUCCESS)
        fake_library::copy_bytes(reply, data, std::min<uint32_t>(length, 256));
    return reply.status;
}

} // extern "C"
