/*
 * Serves the instrument's register protocol over TCP on loopback from one background thread,
 * applying each frame to an `InstrumentModel`. `mutex_` guards all state, and `serve` holds it
 * except while it waits in `poll`. Test-thread methods set flags or queues under the lock and then
 * signal `wakeFd_` so the loop acts on them promptly. Incoming bytes are buffered per connection
 * and cut into frames, which `handleFrame` applies. Replies are queued with due times and sent by
 * `flushDue`, possibly reshaped by a scripted `ReplyScript`. Every change notifies `changed_`, so
 * the wait methods can block until frames or connections arrive.
 */
#include "InstrumentSim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sim {
namespace {

constexpr uint8_t kWriteMarker = 0xF5;
constexpr uint8_t kReadMarker = 0xF6;
constexpr uint8_t kReplyMarker = 0xF7;
// Frame header: marker, address in bytes 3-4, count in bytes 7-8; a write frame carries `count`
// data bytes after it, and a reply is the 0xF7 marker followed by `count` bytes.
constexpr std::size_t kHeaderBytes = 9;
// The serving thread looks at its stop flag and at late replies at least this often.
constexpr int kPollSliceMs = 10;

uint16_t field16(const std::vector<uint8_t> &frame, std::size_t at) {
  return static_cast<uint16_t>((frame[at] << 8) | frame[at + 1]);
}

}  // namespace

InstrumentSim::InstrumentSim(uint16_t port) : port_(port) {
  // The eventfd counter lets any thread interrupt `poll`; non-blocking so that `wake` never
  // blocks.
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
  // The destructor does not run when the constructor throws, so the eventfd is closed here.
  try {
    openListener();
  } catch (...) {
    ::close(wakeFd_);
    throw;
  }
  // Set so the first pass of `serve` keeps the listener instead of closing it.
  listenWanted_ = true;
  thread_ = std::thread([this] { serve(); });
}

InstrumentSim::~InstrumentSim() { stop(); }

void InstrumentSim::stop() {
  {
    std::lock_guard lock(mutex_);
    // A second `stop`, including the destructor's after an explicit call, returns here.
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  wake();
  // The join happens without the lock, which `serve` needs in order to see `stopping_` and exit.
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  for (auto &c : connections_) closeConnection(*c);
  connections_.clear();
  closeListener();
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
    wakeFd_ = -1;
  }
  // Wakes waiters such as `setListening`, whose predicate also checks `stopping_`.
  changed_.notify_all();
}

void InstrumentSim::openListener() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  const int one = 1;
  // Lets `setListening(true)` bind the same port again after the listener was closed.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port_);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
    const int err = errno;
    ::close(fd);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port_) + ": " + std::strerror(err));
  }
  // Port 0 asks the system for a free port; storing it makes later relistens use the same number.
  if (port_ == 0) {
    // Only the first bind picks the port; listening again reuses it.
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  listenFd_ = fd;
}

void InstrumentSim::closeListener() {
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    listenFd_ = -1;
  }
}

void InstrumentSim::wake() const {
  const uint64_t one = 1;
  if (wakeFd_ >= 0) {
    // Writes add to the counter, so several wakes are consumed by one read in `serve`.
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
  }
}

uint64_t InstrumentSim::nowUs() const {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_).count());
}

void InstrumentSim::serve() {
  std::unique_lock lock(mutex_);
  std::vector<pollfd> fds;
  while (!stopping_) {
    // Brings the listener in line with `listenWanted_`, which only this thread acts on.
    if (listenWanted_ != (listenFd_ >= 0)) {
      if (listenWanted_) {
        try {
          openListener();
        } catch (const std::exception &) {
          listenWanted_ = false;  // the port was taken meanwhile; setListening reports it
        }
      } else {
        closeListener();
      }
      changed_.notify_all();
    }
    if (dropRequested_) {
      for (auto &c : connections_) {
        c->reset = dropWithReset_;
        closeConnection(*c);
      }
      dropRequested_ = false;
    }
    // This is the only place entries leave `connections_`, and it runs before the poll set is
    // built, so indices match the fds.
    std::erase_if(connections_, [](const auto &c) { return c->fd < 0; });

    const auto now = Clock::now();
    int timeoutMs = kPollSliceMs;
    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    // A negative fd is ignored by `poll`, so the slot stays present even without a listener.
    fds.push_back({listenFd_, static_cast<short>(listenFd_ >= 0 ? POLLIN : 0), 0});
    for (auto &c : connections_) {
      // With reading off, no events are requested, but `poll` still reports `POLLHUP` and
      // `POLLERR`.
      fds.push_back({c->fd, static_cast<short>(reading_ ? POLLIN : 0), 0});
      if (!c->outgoing.empty()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(c->outgoing.front().due - now);
        // The timeout shrinks to the earliest due reply: a reply due in 3 ms gives 3, and an
        // overdue one gives 0.
        timeoutMs = std::clamp(static_cast<int>(wait.count()), 0, timeoutMs);
      }
    }
    lock.unlock();
    // Unlocked during the wait so test-thread calls can take the mutex.
    poll(fds.data(), fds.size(), timeoutMs);
    lock.lock();
    if (stopping_) break;
    if (fds[0].revents & POLLIN) {
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
    }
    if (listenFd_ >= 0 && fds[1].fd == listenFd_ && (fds[1].revents & POLLIN)) acceptOne();
    // Connections only change on this thread, so fds[2 + i] still belongs to connections_[i].
    for (std::size_t i = 0; i < connections_.size() && 2 + i < fds.size(); ++i) {
      Connection &c = *connections_[i];
      const short revents = fds[2 + i].revents;
      if (c.fd >= 0 && reading_ && (revents & (POLLIN | POLLHUP | POLLERR))) receiveFrom(c);
      // Not reading: a connection that failed or ended both ways is closed, not polled again.
      if (c.fd >= 0 && !reading_ && (revents & (POLLHUP | POLLERR))) closeConnection(c);
      // Runs every pass so delayed replies go out once they are due, even without input.
      if (c.fd >= 0) flushDue(c, Clock::now());
    }
  }
}

void InstrumentSim::acceptOne() {
  // `accept4` is called without `SOCK_NONBLOCK`: receives use `MSG_DONTWAIT`, and sends block
  // until each write completes.
  const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  // Replies are single small writes that must not wait for the peer's delayed ack.
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  auto c = std::make_unique<Connection>();
  c->fd = fd;
  // Ids start at 1 and count every accepted connection.
  c->id = ++accepted_;
  // The greeting goes out with no delay, before any frame is read.
  if (!greeting_.empty()) {
    queueReply(*c, greeting_, 0, false);
    flushDue(*c, Clock::now());
  }
  connections_.push_back(std::move(c));
  changed_.notify_all();
}

void InstrumentSim::receiveFrom(Connection &c) {
  uint8_t buffer[65536];
  const ssize_t n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  // Zero means the peer closed; the would-block and interrupt errors leave the connection open.
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    closeConnection(c);
    return;
  }
  if (n < 0) return;
  // `received_` keeps the raw bytes from all connections, including junk, while `pending` holds
  // only this connection's unparsed bytes.
  received_.insert(received_.end(), buffer, buffer + n);
  c.pending.insert(c.pending.end(), buffer, buffer + n);
  parseFrames(c);
  changed_.notify_all();
}

void InstrumentSim::parseFrames(Connection &c) {
  std::size_t at = 0;
  // Stops once a handled frame has closed the connection.
  while (c.fd >= 0 && at < c.pending.size()) {
    const uint8_t marker = c.pending[at];
    // Skips one byte at a time, so parsing resumes at the next marker.
    if (marker != kWriteMarker && marker != kReadMarker) {
      ++junk_;
      ++at;
      continue;
    }
    if (c.pending.size() - at < kHeaderBytes) break;
    std::size_t size = kHeaderBytes;
    // A write with count 4 is 13 bytes; a read frame is always 9.
    if (marker == kWriteMarker) size += (c.pending[at + 7] << 8) | c.pending[at + 8];
    if (c.pending.size() - at < size) break;
    std::vector<uint8_t> frame(c.pending.begin() + at, c.pending.begin() + at + size);
    at += size;
    handleFrame(c, std::move(frame));
  }
  // A partial frame stays for the next receive; `min` is needed because `closeConnection` empties
  // `pending`.
  c.pending.erase(c.pending.begin(), c.pending.begin() + std::min(at, c.pending.size()));
}

void InstrumentSim::handleFrame(Connection &c, std::vector<uint8_t> frame) {
  // Logged first, so frames that end in a close still appear.
  frames_.push_back({c.id, frame});
  const uint16_t address = field16(frame, 3);
  const uint16_t count = field16(frame, 7);
  // The countdown is shared by all connections: after `closeAfterFrames(3)` the third frame is
  // applied but gets no reply, and its connection closes.
  const bool closeNow = closeCountdown_ > 0 && --closeCountdown_ == 0;

  if (frame[0] == kWriteMarker) {
    model_.wireWrite(address, frame.data() + kHeaderBytes, count, nowUs());
  }
  if (closeNow) {
    c.reset = closeWithReset_;
    closeConnection(c);
    return;
  }
  if (frame[0] != kReadMarker) return;

  ReplyScript script;
  script.delayMs = defaultDelayMs_;
  // Scripts are consumed only by read frames, because write frames return above.
  if (!replyScripts_.empty()) {
    script = replyScripts_.front();
    replyScripts_.pop_front();
  }
  // The model read runs even for the None and Close kinds, so its side effects (timestamp, busy
  // countdown, pulse bits) still happen.
  const std::vector<uint8_t> data = model_.wireRead(address, count, nowUs());
  std::vector<uint8_t> reply;
  reply.reserve(data.size() + 1 + script.extraBytes);
  reply.push_back(script.kind == ReplyKind::WrongMarker ? script.marker : kReplyMarker);
  reply.insert(reply.end(), data.begin(), data.end());
  switch (script.kind) {
    case ReplyKind::Normal:
    case ReplyKind::WrongMarker:
      break;
    case ReplyKind::Split: {
      // The first `splitBytes` go out after the delay, and the rest after a further
      // `splitDelayMs`.
      const std::size_t first = std::min(script.splitBytes, reply.size());
      std::vector<uint8_t> rest(reply.begin() + static_cast<std::ptrdiff_t>(first), reply.end());
      reply.resize(first);
      queueReply(c, std::move(reply), script.delayMs, false);
      queueReply(c, std::move(rest), script.delayMs + script.splitDelayMs, false);
      flushDue(c, Clock::now());
      return;
    }
    case ReplyKind::Short:
      // Drops the last byte; for a count-0 read this removes the marker itself.
      reply.pop_back();
      break;
    case ReplyKind::Long:
      reply.insert(reply.end(), script.extraBytes, 0xEE);
      break;
    case ReplyKind::Segments:
      // Each byte gets its own due time: three bytes with delay 5 and gap 2 go out at 5, 7 and 9
      // ms.
      for (std::size_t i = 0; i < reply.size(); ++i) {
        queueReply(c, {reply[i]}, script.delayMs + static_cast<int>(i) * script.segmentGapMs, false);
      }
      flushDue(c, Clock::now());
      return;
    case ReplyKind::ThenClose:
      queueReply(c, std::move(reply), script.delayMs, true, script.reset);
      flushDue(c, Clock::now());
      return;
    case ReplyKind::None:
      return;
    case ReplyKind::Close:
      // Nothing is sent; the connection just closes once the delay has passed.
      reply.clear();
      break;
  }
  queueReply(c, std::move(reply), script.delayMs, script.kind == ReplyKind::Close);
  flushDue(c, Clock::now());
}

void InstrumentSim::queueReply(Connection &c, std::vector<uint8_t> bytes, int delayMs, bool closeAfter,
                               bool resetAfter) {
  auto due = Clock::now() + std::chrono::milliseconds(delayMs);
  // Answers leave in the order of their requests, as from a device that works one at a time.
  if (!c.outgoing.empty()) due = std::max(due, c.outgoing.back().due);
  c.outgoing.push_back({due, std::move(bytes), closeAfter, resetAfter});
}

void InstrumentSim::flushDue(Connection &c, Clock::time_point now) {
  while (c.fd >= 0 && !c.outgoing.empty() && c.outgoing.front().due <= now) {
    Outgoing out = std::move(c.outgoing.front());
    c.outgoing.pop_front();
    std::size_t sent = 0;
    while (sent < out.bytes.size()) {
      // `MSG_NOSIGNAL` turns a closed peer into an error return instead of `SIGPIPE`.
      const ssize_t n = send(c.fd, out.bytes.data() + sent, out.bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        closeConnection(c);
        return;
      }
      sent += static_cast<std::size_t>(n);
    }
    if (out.closeAfter) {
      c.reset = out.resetAfter;
      closeConnection(c);
    }
  }
}

void InstrumentSim::closeConnection(Connection &c) {
  if (c.fd < 0) return;
  if (c.reset) {
    // A zero linger time makes `close` send a reset instead of an orderly shutdown.
    const linger hard{1, 0};
    setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  ::close(c.fd);
  c.fd = -1;
  // Queued replies and unparsed bytes of the connection are discarded.
  c.outgoing.clear();
  c.pending.clear();
  changed_.notify_all();
}

// ---- Scripting ----

void InstrumentSim::setListening(bool on) {
  std::unique_lock lock(mutex_);
  listenWanted_ = on;
  wake();
  // Waits up to 5 s for `serve`; if the port was taken, `serve` clears `listenWanted_`, the state
  // never matches, and the call throws.
  changed_.wait_for(lock, std::chrono::seconds(5), [&] { return stopping_ || (listenFd_ >= 0) == on; });
  if ((listenFd_ >= 0) != on && !stopping_) throw std::runtime_error("cannot listen again on the same port");
}

void InstrumentSim::dropConnections(bool reset) {
  {
    std::lock_guard lock(mutex_);
    // Only a request: the serve thread closes the connections, so the call returns before they are
    // closed.
    dropRequested_ = true;
    dropWithReset_ = reset;
  }
  wake();
}

void InstrumentSim::closeAfterFrames(std::size_t count, bool reset) {
  std::lock_guard lock(mutex_);
  closeCountdown_ = count;
  closeWithReset_ = reset;
}

void InstrumentSim::scriptReply(const ReplyScript &script) {
  std::lock_guard lock(mutex_);
  replyScripts_.push_back(script);
}

void InstrumentSim::setDefaultReplyDelay(int ms) {
  std::lock_guard lock(mutex_);
  defaultDelayMs_ = ms;
}

void InstrumentSim::setGreeting(const std::vector<uint8_t> &bytes) {
  std::lock_guard lock(mutex_);
  greeting_ = bytes;
}

void InstrumentSim::sendUnasked(const std::vector<uint8_t> &bytes) {
  std::lock_guard lock(mutex_);
  for (auto &c : connections_) {
    if (c->fd < 0) continue;
    // Pushed to the front, ahead of any queued replies, so these bytes go out first.
    c->outgoing.push_front({Clock::now(), bytes});
    flushDue(*c, Clock::now());
  }
}

void InstrumentSim::setReading(bool on) {
  {
    std::lock_guard lock(mutex_);
    // While off, incoming bytes wait in the socket buffer until reading resumes.
    reading_ = on;
  }
  wake();
}

void InstrumentSim::setBusyAnswers(unsigned count) {
  std::lock_guard lock(mutex_);
  model_.setBusyAnswers(count);
}

void InstrumentSim::setAlwaysBusy(bool on) {
  std::lock_guard lock(mutex_);
  model_.setAlwaysBusy(on);
}

void InstrumentSim::queueResultStatus(uint32_t statusWord) {
  std::lock_guard lock(mutex_);
  model_.queueResultStatus(statusWord);
}

// ---- Inspection ----

std::vector<Frame> InstrumentSim::frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

std::size_t InstrumentSim::frameCount() const {
  std::lock_guard lock(mutex_);
  return frames_.size();
}

std::vector<uint8_t> InstrumentSim::receivedBytes() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::size_t InstrumentSim::junkBytes() const {
  std::lock_guard lock(mutex_);
  return junk_;
}

void InstrumentSim::clearFrames() {
  std::lock_guard lock(mutex_);
  // Received bytes and the junk count are cleared together with the frames.
  frames_.clear();
  received_.clear();
  junk_ = 0;
}

std::size_t InstrumentSim::connectionsAccepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

std::size_t InstrumentSim::openConnections() const {
  std::lock_guard lock(mutex_);
  // Counts open connections only; closed entries not yet erased are excluded.
  return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(),
                                                 [](const auto &c) { return c->fd >= 0; }));
}

std::vector<Transaction> InstrumentSim::transactions() const {
  std::lock_guard lock(mutex_);
  return model_.transactions();
}

bool InstrumentSim::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Returns false on timeout; `receiveFrom` notifies after each batch of frames.
  return changed_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

bool InstrumentSim::waitForConnections(std::size_t accepted, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return accepted_ >= accepted; });
}

bool InstrumentSim::waitForOpenConnections(std::size_t open, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Requires an exact count, so it can also wait for connections to drop.
  return changed_.wait_for(lock, timeout, [&] {
    return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(),
                                                  [](const auto &c) { return c->fd >= 0; })) == open;
  });
}

// ---- Registers and stores ----

std::vector<uint8_t> InstrumentSim::registers(uint16_t address, std::size_t n) const {
  std::lock_guard lock(mutex_);
  // Uses `peek`, so the timestamp is not refreshed and no busy answer is consumed.
  return model_.peek(address, n);
}

void InstrumentSim::setRegisters(uint16_t address, const std::vector<uint8_t> &bytes) {
  std::lock_guard lock(mutex_);
  model_.poke(address, bytes);
}

uint16_t InstrumentSim::reg16(uint16_t address) const {
  std::lock_guard lock(mutex_);
  return model_.reg16(address);
}

void InstrumentSim::setReg16(uint16_t address, uint16_t value) {
  std::lock_guard lock(mutex_);
  model_.setReg16(address, value);
}

std::vector<uint8_t> InstrumentSim::edid(uint32_t address, std::size_t n) const {
  std::lock_guard lock(mutex_);
  return model_.edid(address, n);
}

void InstrumentSim::setEdid(uint32_t address, const std::vector<uint8_t> &bytes) {
  std::lock_guard lock(mutex_);
  model_.setEdid(address, bytes);
}

std::vector<uint8_t> InstrumentSim::dpcd(uint32_t address, std::size_t n) const {
  std::lock_guard lock(mutex_);
  return model_.dpcd(address, n);
}

void InstrumentSim::setDpcd(uint32_t address, const std::vector<uint8_t> &bytes) {
  std::lock_guard lock(mutex_);
  model_.setDpcd(address, bytes);
}

}  // namespace sim
