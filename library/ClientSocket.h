// An event-driven, non-blocking TCP client socket over GIO.
//
// Every outcome arrives as a notification (connected, disconnected, readable, writable,
// error), and notifications are delivered only while the main context of the thread that
// opened the socket is dispatched: by the host's own event loop between calls, or by
// DispatchFor() inside a wait. Only DispatchFor() blocks, in the context's poll; no thread
// is created.
#ifndef KESTRINE_CLIENT_SOCKET_H
#define KESTRINE_CLIENT_SOCKET_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gio/gio.h>

namespace kestrine {

class ClientSocket {
public:
    ClientSocket();
    ~ClientSocket();
    ClientSocket(const ClientSocket &) = delete;
    ClientSocket &operator=(const ClientSocket &) = delete;

    // Target of the next Open(); changed only while the socket is not active.
    const std::string &Host() const { return host_; }
    uint32_t Port() const { return port_; }
    void SetHost(const std::string &host);
    void SetPort(uint32_t port);

    // True from the connected notification to the disconnected notification.
    bool Active() const { return connection_ != nullptr; }

    // Starts the name lookup and connect and returns at once. A connect still pending
    // is cancelled and replaced. The outcome arrives as the connected and writable
    // notifications, or as an error notification.
    void Open();
    // Closes an active connection; the disconnected notification is delivered before
    // this returns.
    void Close();

    // Hands the bytes to the connection. What the kernel does not take at once is held
    // and sent as the socket becomes writable; once all of it has gone, the writable
    // notification follows. False when there is no connection, when bytes of an earlier
    // send are still held (nothing more is taken until they have gone), or when the send
    // failed (the error is notified and the connection closed).
    bool SendBuf(const void *data, std::size_t count);
    // True while bytes of the latest send are held, not yet taken by the kernel.
    bool Sending() const { return !sendQueue_.empty(); }
    // Number of bytes that can be received without blocking.
    std::size_t ReceiveLength() const;
    // Receives up to count bytes; returns the number received, or -1 when the receive
    // failed (the error is notified and the connection closed).
    long ReceiveBuf(void *data, std::size_t count);
    // Receives and drops everything pending; returns the number of bytes dropped, or -1
    // as ReceiveBuf does.
    long DiscardPending();
    // False when there is no connection, or when the peer has ended it (end of stream) or
    // it failed (a reset): the connection is then closed, a failure notified first. Looks
    // without waiting; bytes still to be read count as open.
    bool StillOpen();

    // Blocks in the poll of the opening thread's main context for the given time,
    // dispatching events as they arrive. At most maxDispatches dispatches are made, so that
    // an always-ready source cannot spin the caller; once they are spent the rest of the
    // time is slept and one last dispatch ends it.
    void DispatchFor(std::chrono::milliseconds period, int maxDispatches);

    std::function<void()> OnConnect;
    std::function<void()> OnDisconnect;
    std::function<void()> OnRead;
    std::function<void()> OnWrite;
    // The handler may set the code to 0 to mark the error handled.
    std::function<void(int &errorCode)> OnError;

private:
    static void ConnectFinished(GObject *source, GAsyncResult *result, void *self);
    static gboolean ReadableCallback(GSocket *socket, GIOCondition condition, void *self);
    static gboolean WritableCallback(GSocket *socket, GIOCondition condition, void *self);
    static gboolean DeferredErrorCallback(void *self);

    GMainContext *Context();
    void Established(GSocketConnection *connection);
    void WatchWritable();
    void StopWatchingWritable();
    long SendNow(const uint8_t *data, std::size_t count);
    bool FlushQueue();
    void ReportError(int code);
    void ReportError(const GError *error);
    void Readable();
    // Looks at the connection without taking anything: 1 when bytes wait, 0 when it
    // stands with nothing to read, -1 when it ended or failed and has been closed.
    int Peek();
    GSocket *Socket() const;

    std::string host_;
    uint32_t port_ = 0;
    GMainContext *context_ = nullptr;
    GSocketClient *client_ = nullptr;
    GCancellable *pendingConnect_ = nullptr;
    GSocketConnection *connection_ = nullptr;
    GSource *readSource_ = nullptr;
    GSource *writeSource_ = nullptr;
    GSource *deferredError_ = nullptr;
    int deferredErrorCode_ = 0;
    std::vector<uint8_t> sendQueue_;
};

} // namespace kestrine

#endif
