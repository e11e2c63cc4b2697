// The EDID and DPCD pages' "Read from DP" and "Write to DP": the whole working buffer
// moved in 8-byte requests, each followed by result polling, stopping at the first
// failure. The four buttons run one transfer; what differs between them is data.
#include "Unit1.h"

#include "Displayport_api_1.h"
#include "Dpcd.h"
#include "Edid.h"
#include "InstrumentGuard.h"
#include "ResultsPoll.h"
#include "StatusTexts.h"
#include "UtilitiesLog.h"
#include "toolkit/Platform.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t chunk_size = 8;
constexpr uint32_t result_bytes = 16;
constexpr unsigned busy_pause_ms = 5;
constexpr int defer_allowance_at_start = 5;
constexpr uint32_t dpcd_page_size = 256;
constexpr uint32_t defer_bits = QOR_RESULT_AUX_DEFER | QOR_RESULT_I2C_DEFER;
constexpr uint32_t nack_bits = QOR_RESULT_AUX_NACK | QOR_RESULT_I2C_NACK;

using ReadRequest = uint32_t (*)(uint32_t address, uint32_t count);
using WriteRequest = uint32_t (*)(uint32_t address, uint32_t count, const uint8_t *data);

// What a variant moves and which way. Only the EDID read keeps the bytes of every
// answer and retries defers; only the DPCD read stores the bytes the answers report valid.
enum class TransferKind { edid_read, edid_write, dpcd_read, dpcd_write };

// One button's transfer. read_request is set for the reads, write_request for the writes.
struct TransferVariant {
    TransferKind kind;
    TLabel *TForm1::*page_label;
    const char *start_text;
    uint8_t *buffer;
    uint32_t size;
    ReadRequest read_request;
    WriteRequest write_request;
    // DPCD: the text before the byte count of the progress and nack texts; nullptr for
    // EDID.
    const char *verb;
    // The start of the failure, time-out, nack and defer log lines.
    const char *log_subject;
    const char *done_line;

    // EDID: the method flag goes into every address and a complete transfer ends with
    // the library status texts. DPCD: progress texts, and a nack stops the transfer.
    bool edid() const { return kind == TransferKind::edid_read || kind == TransferKind::edid_write; }
    bool reads() const { return kind == TransferKind::edid_read || kind == TransferKind::dpcd_read; }
};

const TransferVariant edid_read{.kind = TransferKind::edid_read,
                                .page_label = &TForm1::EDIDStatusLabel,
                                .start_text = "transferring . .",
                                .buffer = edid_buffer,
                                .size = edid_size,
                                .read_request = qor_edid_read,
                                .write_request = nullptr,
                                .verb = nullptr,
                                .log_subject = "Reading EDID from DisplayPort hardware",
                                .done_line = "Read EDID from DisplayPort hardware, ok\n"};

const TransferVariant edid_write{.kind = TransferKind::edid_write,
                                 .page_label = &TForm1::EDIDStatusLabel,
                                 .start_text = "transferring . .",
                                 .buffer = edid_buffer,
                                 .size = edid_size,
                                 .read_request = nullptr,
                                 .write_request = qor_edid_write,
                                 .verb = nullptr,
                                 .log_subject = "Writing EDID to DisplayPort hardware",
                                 .done_line = "Wrote EDID to DisplayPort hardware, ok\n"};

const TransferVariant dpcd_read{.kind = TransferKind::dpcd_read,
                                .page_label = &TForm1::DPCDStatusLabel,
                                .start_text = "reading . .",
                                .buffer = dpcd_buffer,
                                .size = dpcd_buffer_size,
                                .read_request = qor_dpcd_read,
                                .write_request = nullptr,
                                .verb = "reading . . ",
                                .log_subject = "Reading DPCD from DisplayPort hardware",
                                .done_line = "Read DPCD from DisplayPort hardware, ok\n"};

const TransferVariant dpcd_write{.kind = TransferKind::dpcd_write,
                                 .page_label = &TForm1::DPCDStatusLabel,
                                 .start_text = "writing . .",
                                 .buffer = dpcd_buffer,
                                 .size = dpcd_buffer_size,
                                 .read_request = nullptr,
                                 .write_request = qor_dpcd_write,
                                 .verb = "writing . . ",
                                 .log_subject = "Writing DPCD to DisplayPort hardware",
                                 .done_line = "Wrote DPCD to DisplayPort hardware, ok\n"};

// The answer that ended the polling of one request.
struct Answer {
    ResultsAnswer results;
    uint8_t data[result_bytes] = {};
    PollEnd end = PollEnd::complete;
};

class Transfer
{
public:
    Transfer(TForm1 &form, const TransferVariant &variant)
        : form_(form), v_(variant), label_(form.*variant.page_label)
    {
    }

    void run()
    {
        label_->SetCaption(v_.start_text);
        process_messages();
        const bool complete = move_chunks();
        if (complete && v_.edid()) {
            form_.show_library_status(QOR_SUCCESS);
            label_->SetCaption(form_.StatusLabel2->Caption());
        }
        // Also after a stop, so that the page shows the bytes that an EDID read left in
        // the buffer, the ones that saving or writing it would take.
        if (v_.kind == TransferKind::edid_read) {
            show_edid_grid();
            decode_edid_sections();
        }
        if (complete)
            log_printf("%s", v_.done_line);
    }

private:
    // The requests, one 8-byte chunk after the other; false when the transfer stopped.
    bool move_chunks()
    {
        // Taken once: a change of the choice during the transfer does not reach it.
        const uint32_t flag = v_.edid() ? form_.edid_method_flag() : 0;
        int defer_allowance = defer_allowance_at_start;
        uint32_t offset = 0;
        while (offset < v_.size) {
            const uint32_t address = offset | flag;
            const uint32_t code = v_.reads() ? v_.read_request(address, chunk_size)
                                             : v_.write_request(address, chunk_size, v_.buffer + offset);
            if (code != QOR_SUCCESS)
                return fail_with_library_status(code);
            const Answer answer = poll(offset);
            if (answer.end == PollEnd::library_failed)
                return fail_with_library_status(answer.results.code);
            if (answer.end == PollEnd::timed_out)
                return time_out();
            const uint32_t status = answer.results.status;
            if (!form_.show_results_status(status))
                return fail();
            if (v_.kind == TransferKind::edid_read && (status & defer_bits)) {
                if (--defer_allowance == 0)
                    return stop_deferred(status);
                log_printf("%s, deferred, retry\n", v_.log_subject);
                continue;
            }
            defer_allowance = defer_allowance_at_start;
            if (v_.kind == TransferKind::dpcd_read)
                store_dpcd_answer(offset, answer);
            if (!v_.edid() && (status & nack_bits))
                return stop_nacked(offset + answer.results.length);
            offset += chunk_size;
            if (!v_.edid()) {
                label_->SetCaption(v_.verb + std::to_string(offset) + (offset >= v_.size ? " bytes, done." : " bytes"));
                process_messages();
            }
        }
        return true;
    }

    // Reads the result until it is no longer busy: ten busy answers, each followed by its
    // pause, are a time-out. An EDID read keeps the data of every answer in its chunk.
    Answer poll(uint32_t offset)
    {
        Answer answer;
        answer.end = poll_results(answer.results, answer.data, max_results_reads, busy_pause_ms,
                                  [&](const ResultsAnswer &read) {
                                      if (read.code == QOR_SUCCESS && v_.kind == TransferKind::edid_read)
                                          std::memcpy(v_.buffer + offset, answer.data, chunk_size);
                                  });
        return answer;
    }

    // The bytes the instrument reports valid, at most its 16 and never past the buffer's
    // end; page 0 is shown again while the read is in it.
    void store_dpcd_answer(uint32_t offset, const Answer &answer)
    {
        const uint32_t count = std::min({answer.results.length, result_bytes, v_.size - offset});
        std::memcpy(v_.buffer + offset, answer.data, count);
        if (offset >= dpcd_page_size)
            return;
        form_.DPCDTrackBar->SetPosition(0);
        show_dpcd_page(0);
        process_messages();
    }

    bool fail_with_library_status(uint32_t code)
    {
        form_.show_library_status(code);
        return fail();
    }

    // The status routine has named the failure in StatusLabel2.
    bool fail()
    {
        label_->SetCaption(form_.StatusLabel2->Caption());
        log_printf("%s, failed, %s\n", v_.log_subject, label_->Caption().c_str());
        return false;
    }

    bool time_out()
    {
        form_.StatusLabel2->SetCaption("qor_results_read() timed out");
        label_->SetCaption("qor_results_read() timed out");
        log_printf("%s, timed out\n", v_.log_subject);
        return false;
    }

    // The answer succeeded but was deferred once too often: the labels name the defer
    // (aux before I2C) so that the page does not go on saying it is transferring.
    bool stop_deferred(uint32_t status)
    {
        const std::string text = std::string("status = ") + results_status_phrase(status & defer_bits);
        form_.StatusLabel2->SetCaption(text);
        label_->SetCaption(text);
        log_printf("%s, deferred, failed\n", v_.log_subject);
        return false;
    }

    // Nacks are no failure of the link: only the page label tells where the data ended.
    bool stop_nacked(uint32_t bytes)
    {
        label_->SetCaption(v_.verb + std::to_string(bytes) + " bytes, Nack returned, done.");
        log_printf("%s, Nack\n", v_.log_subject);
        return false;
    }

    TForm1 &form_;
    const TransferVariant &v_;
    TLabel *label_;
};

// Runs the transfer unless another instrument action holds the guard.
void start_transfer(TForm1 &form, const TransferVariant &variant)
{
    InstrumentActionGuard guard;
    if (guard.acquired())
        Transfer(form, variant).run();
}

} // namespace

void TForm1::EDIDUploadButtonClick(TObject *)
{
    start_transfer(*this, edid_read);
}

void TForm1::EDIDDownloadButtonClick(TObject *)
{
    start_transfer(*this, edid_write);
}

void TForm1::DPCDUploadButtonClick(TObject *)
{
    start_transfer(*this, dpcd_read);
}

void TForm1::DPCDDownloadButtonClick(TObject *)
{
    start_transfer(*this, dpcd_write);
}
