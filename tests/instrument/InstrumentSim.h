// A simulated instrument on 127.0.0.1 for the library's tests and for trying the
// program without hardware.
//
// It listens on a port of the caller's choice (0 picks a free one, port() tells which)
// and serves any number of connections from its own thread with plain POSIX sockets
// (poll with short time-outs). It never touches a GLib main context, so the library
// under test can dispatch the test thread's context freely.
//
// On each connection it splits the byte stream into frames:
//   register write: 0xF5 0 0 addr-hi addr-lo 0 0 N-hi N-lo, then N data bytes; no answer
//   register read:  0xF6 0 0 addr-hi addr-lo 0 0 N-hi N-lo; answered by 0xF7 and N bytes
// A byte that cannot begin a frame is counted as junk and skipped. Every frame is kept,
// in order, for the tests to inspect. What the registers do is InstrumentModel's part.
//
// Faults can be scripted: replies short, long, with a wrong marker, late, missing, in
// pieces or followed by a close; bytes sent unasked (on accept or at any moment); a peer
// that stops reading; the connection closed after a given frame (orderly or by reset);
// connections refused; and, through the model, busy answers and result status words. All
// accessors are thread-safe.
#ifndef KESTRINE_TESTS_INSTRUMENT_SIM_H
#define KESTRINE_TESTS_INSTRUMENT_SIM_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "InstrumentModel.h"

namespace sim {

struct Frame {
  std::size_t connection = 0;  // 1 for the first accepted connection, then 2, ...
  std::vector<uint8_t> bytes;  // the whole frame, header included
};

enum class ReplyKind {
  Normal,       // 0xF7 and the N bytes
  Short,        // one byte fewer than expected
  Long,         // extraBytes more than expected
  WrongMarker,  // the right length, but marker instead of 0xF7
  Split,        // the right reply in two pieces: splitBytes, then the rest splitDelayMs later
  None,         // no answer at all
  Close,        // close the connection instead of answering
  Segments,     // the right reply one byte per send, segmentGapMs apart
  ThenClose,    // the right reply, then at once the connection closed (by reset with reset)
};

struct ReplyScript {
  ReplyKind kind = ReplyKind::Normal;
  int delayMs = 0;           // the answer leaves this long after the request arrived
  std::size_t extraBytes = 1;
  uint8_t marker = 0xF8;
  std::size_t splitBytes = 1;
  int splitDelayMs = 300;
  int segmentGapMs = 0;
  bool reset = false;
};

class InstrumentSim {
 public:
  // Binds 127.0.0.1:port and starts serving; throws std::runtime_error when it cannot.
  explicit InstrumentSim(uint16_t port = 0);
  ~InstrumentSim();
  InstrumentSim(const InstrumentSim &) = delete;
  InstrumentSim &operator=(const InstrumentSim &) = delete;

  uint16_t port() const { return port_; }
  // Ends the serving thread and closes every socket. Idempotent.
  void stop();

  // ---- Connection faults ----
  // false: the listening socket is closed, so connection attempts are refused; true:
  // listens on the same port again.
  void setListening(bool on);
  // Closes every open connection; with reset the peer sees a reset instead of an end.
  void dropConnections(bool reset = false);
  // The count-th frame from now is taken in (a write is applied) but left unanswered,
  // and its connection is closed.
  void closeAfterFrames(std::size_t count, bool reset = false);

  // ---- Reply faults ----
  // Scripts for the next register reads, one each, in order; reads beyond them are
  // answered normally after the default delay.
  void scriptReply(const ReplyScript &script);
  void setDefaultReplyDelay(int ms);

  // ---- Bytes nobody asked for ----
  // Sent on every connection as soon as it is accepted; empty sends nothing.
  void setGreeting(const std::vector<uint8_t> &bytes);
  // Sent now on every open connection, ahead of any answer still due there.
  void sendUnasked(const std::vector<uint8_t> &bytes);
  // false: connections are no longer read (frames stay in the sockets, the peer's sends
  // back up); true: reading goes on.
  void setReading(bool on);

  // ---- Mailbox scripting (see InstrumentModel) ----
  void setBusyAnswers(unsigned count);
  void setAlwaysBusy(bool on);
  void queueResultStatus(uint32_t statusWord);

  // ---- Inspection ----
  std::vector<Frame> frames() const;
  std::size_t frameCount() const;
  std::vector<uint8_t> receivedBytes() const;  // every byte received, all connections, in order
  std::size_t junkBytes() const;
  void clearFrames();
  std::size_t connectionsAccepted() const;
  std::size_t openConnections() const;
  std::vector<Transaction> transactions() const;
  bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const;
  bool waitForConnections(std::size_t accepted, std::chrono::milliseconds timeout) const;
  bool waitForOpenConnections(std::size_t open, std::chrono::milliseconds timeout) const;

  // ---- Registers and stores, without wire side effects ----
  std::vector<uint8_t> registers(uint16_t address, std::size_t n) const;
  void setRegisters(uint16_t address, const std::vector<uint8_t> &bytes);
  uint16_t reg16(uint16_t address) const;
  void setReg16(uint16_t address, uint16_t value);
  std::vector<uint8_t> edid(uint32_t address, std::size_t n) const;
  void setEdid(uint32_t address, const std::vector<uint8_t> &bytes);
  std::vector<uint8_t> dpcd(uint32_t address, std::size_t n) const;
  void setDpcd(uint32_t address, const std::vector<uint8_t> &bytes);

 private:
  using Clock = std::chrono::steady_clock;
  struct Outgoing {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
    bool closeAfter = false;
    bool resetAfter = false;
  };
  struct Connection {
    int fd = -1;
    std::size_t id = 0;
    std::vector<uint8_t> pending;  // bytes not yet forming a whole frame
    std::deque<Outgoing> outgoing;
    bool closing = false;
    bool reset = false;
  };

  void openListener();
  void closeListener();
  void serve();
  void acceptOne();
  void receiveFrom(Connection &c);
  void parseFrames(Connection &c);
  void handleFrame(Connection &c, std::vector<uint8_t> frame);
  void queueReply(Connection &c, std::vector<uint8_t> bytes, int delayMs, bool closeAfter, bool resetAfter = false);
  void flushDue(Connection &c, Clock::time_point now);
  void closeConnection(Connection &c);
  uint64_t nowUs() const;
  void wake() const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  InstrumentModel model_;
  uint16_t port_ = 0;
  int listenFd_ = -1;
  bool listenWanted_ = false;
  int wakeFd_ = -1;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::size_t accepted_ = 0;
  std::vector<Frame> frames_;
  std::vector<uint8_t> received_;
  std::size_t junk_ = 0;
  std::deque<ReplyScript> replyScripts_;
  int defaultDelayMs_ = 0;
  std::vector<uint8_t> greeting_;
  bool reading_ = true;
  std::size_t closeCountdown_ = 0;
  bool closeWithReset_ = false;
  bool dropRequested_ = false;
  bool dropWithReset_ = false;
  const Clock::time_point started_ = Clock::now();
  std::thread thread_;
};

}  // namespace sim

#endif
