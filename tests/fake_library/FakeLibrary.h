#pragma once
// A scripted stand-in for the instrument link library in the program's tests. Every
// operation the program calls is recorded with its arguments; its status and out-values
// come from a per-operation queue of scripted replies, or from the operation's default
// reply when the queue is empty. reset() forgets calls, queues and defaults.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fake_library {

struct Call {
    std::string name;
    std::vector<uint64_t> args;  // the integer arguments, in order
    std::vector<uint8_t> data;   // bytes passed in (writes)
    std::string text;            // SetDeviceIP's address
};

struct Reply {
    uint32_t status = 0;
    // Out-value of qor_get_mode, qor_get_state, qor_get_hotplug, qor_get_dppwr.
    uint32_t value = 0;
    // Bytes of qor_version_read (8), qor_results_read (16), qor_control_read (length).
    std::vector<uint8_t> bytes;
    // Out-values of qor_results_read.
    uint32_t sequence = 0;
    uint32_t result_status = 0x80000000u;
    uint64_t start_timestamp = 0;
    uint64_t end_timestamp = 0;
    uint32_t length = 0;
    // Runs inside the call, before it returns, e.g. to dispatch events as the real
    // library does while it waits.
    std::function<void()> during;
};

void reset();
// Queues reply for the next call of operation (e.g. "qor_get_mode").
void script(const std::string &operation, const Reply &reply);
// Reply for operation once its queue is empty.
void set_default(const std::string &operation, const Reply &reply);

const std::vector<Call> &calls();
// Calls of one operation, in order.
std::vector<Call> calls_of(const std::string &operation);
int count_of(const std::string &operation);

} // namespace fake_library
