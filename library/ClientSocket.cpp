#include "ClientSocket.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

namespace kestrine {

namespace {

// The error notification carries an errno value, whatever layer reported the fault.
int ErrorCodeOf(const GError *error)
{
    if (error == nullptr)
        return EIO;
    if (error->domain == G_RESOLVER_ERROR)
        return EHOSTUNREACH;
    if (error->domain != G_IO_ERROR)
        return EIO;
    switch (error->code) {
    case G_IO_ERROR_CONNECTION_REFUSED: return ECONNREFUSED;
    case G_IO_ERROR_HOST_UNREACHABLE: return EHOSTUNREACH;
    case G_IO_ERROR_NETWORK_UNREACHABLE: return ENETUNREACH;
    case G_IO_ERROR_TIMED_OUT: return ETIMEDOUT;
    case G_IO_ERROR_BROKEN_PIPE: return EPIPE;
    case G_IO_ERROR_NOT_CONNECTED: return ENOTCONN;
    case G_IO_ERROR_INVALID_ARGUMENT: return EINVAL;
    case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
    case G_IO_ERROR_ADDRESS_IN_USE: return EADDRINUSE;
    default: return EIO;
    }
}

void DestroySource(GSource *&source)
{
    if (source == nullptr)
        return;
    g_source_destroy(source);
    g_source_unref(source);
    source = nullptr;
}

constexpr uint32_t HighestTcpPort = 65535;

// A source with nothing but a ready time: dispatching it only disarms it.
gboolean DisarmAlarm(GSource *source, GSourceFunc, gpointer)
{
    g_source_set_ready_time(source, -1);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs AlarmFuncs = {nullptr, nullptr, DisarmAlarm, nullptr, nullptr, nullptr};

} // namespace

ClientSocket::ClientSocket() = default;

ClientSocket::~ClientSocket()
{
    // The owner is going away: no notification may reach it any more.
    OnConnect = nullptr;
    OnDisconnect = nullptr;
    OnRead = nullptr;
    OnWrite = nullptr;
    OnError = nullptr;
    Close();
    if (pendingConnect_ != nullptr) {
        g_cancellable_cancel(pendingConnect_);
        g_object_unref(pendingConnect_);
    }
    DestroySource(deferredError_);
    if (client_ != nullptr)
        g_object_unref(client_);
    if (context_ != nullptr)
        g_main_context_unref(context_);
}

void ClientSocket::SetHost(const std::string &host)
{
    if (!Active())
        host_ = host;
}

void ClientSocket::SetPort(uint32_t port)
{
    if (!Active())
        port_ = port;
}

GMainContext *ClientSocket::Context()
{
    if (context_ == nullptr)
        context_ = g_main_context_ref_thread_default();
    return context_;
}

GSocket *ClientSocket::Socket() const
{
    return g_socket_connection_get_socket(connection_);
}

void ClientSocket::Open()
{
    // A new open replaces an attempt that is still under way.
    if (pendingConnect_ != nullptr) {
        g_cancellable_cancel(pendingConnect_);
        g_object_unref(pendingConnect_);
        pendingConnect_ = nullptr;
    }
    DestroySource(deferredError_);

    // Notifications belong to the thread that opens the socket.
    if (context_ != nullptr)
        g_main_context_unref(context_);
    context_ = g_main_context_ref_thread_default();

    if (port_ > HighestTcpPort) {
        // Not a TCP port: fail the way a connect fails, through a notification.
        deferredErrorCode_ = EINVAL;
        deferredError_ = g_idle_source_new();
        g_source_set_callback(deferredError_, DeferredErrorCallback, this, nullptr);
        g_source_attach(deferredError_, context_);
        return;
    }

    if (client_ == nullptr) {
        client_ = g_socket_client_new();
        // The instrument sits on the local network; never route it through a proxy.
        g_socket_client_set_enable_proxy(client_, FALSE);
    }
    GSocketConnectable *address = g_network_address_new(host_.c_str(), static_cast<guint16>(port_));
    pendingConnect_ = g_cancellable_new();
    // The completion is dispatched on the thread-default context of this thread,
    // the same context that context_ now holds.
    g_socket_client_connect_async(client_, address, pendingConnect_, ConnectFinished, this);
    g_object_unref(address);
}

void ClientSocket::ConnectFinished(GObject *source, GAsyncResult *result, void *self)
{
    GError *error = nullptr;
    GSocketConnection *connection = g_socket_client_connect_finish(G_SOCKET_CLIENT(source), result, &error);
    if (error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        // A replaced attempt: its socket may already be gone, so it is not touched.
        g_error_free(error);
        return;
    }
    auto *socket = static_cast<ClientSocket *>(self);
    g_clear_object(&socket->pendingConnect_);
    if (connection == nullptr) {
        // A failed connect leaves the socket closed; the next open tries again.
        socket->ReportError(error);
        g_error_free(error);
        return;
    }
    socket->Established(connection);
}

void ClientSocket::Established(GSocketConnection *connection)
{
    connection_ = connection;
    GSocket *socket = Socket();
    g_socket_set_blocking(socket, FALSE);

    readSource_ = g_socket_create_source(socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr);
    g_source_set_callback(readSource_, G_SOURCE_FUNC(ReadableCallback), this, nullptr);
    g_source_attach(readSource_, context_);

    if (OnConnect)
        OnConnect();
    // Writable is reported once the connection stands, as a separate notification.
    if (Active())
        WatchWritable();
}

void ClientSocket::WatchWritable()
{
    if (writeSource_ != nullptr)
        return;
    writeSource_ = g_socket_create_source(Socket(), G_IO_OUT, nullptr);
    g_source_set_callback(writeSource_, G_SOURCE_FUNC(WritableCallback), this, nullptr);
    g_source_attach(writeSource_, context_);
}

void ClientSocket::StopWatchingWritable()
{
    // The writable watch exists only while it is wanted: a connected socket is almost
    // always writable, so a standing watch would fire without pause.
    DestroySource(writeSource_);
}

gboolean ClientSocket::WritableCallback(GSocket *, GIOCondition, void *self)
{
    auto *socket = static_cast<ClientSocket *>(self);
    if (!socket->FlushQueue())
        return G_SOURCE_REMOVE;
    if (!socket->sendQueue_.empty())
        return G_SOURCE_CONTINUE;
    socket->StopWatchingWritable();
    if (socket->OnWrite)
        socket->OnWrite();
    return G_SOURCE_REMOVE;
}

gboolean ClientSocket::ReadableCallback(GSocket *, GIOCondition, void *self)
{
    static_cast<ClientSocket *>(self)->Readable();
    return G_SOURCE_CONTINUE;
}

gboolean ClientSocket::DeferredErrorCallback(void *self)
{
    auto *socket = static_cast<ClientSocket *>(self);
    g_source_unref(socket->deferredError_);
    socket->deferredError_ = nullptr;
    socket->ReportError(socket->deferredErrorCode_);
    return G_SOURCE_REMOVE;
}

void ClientSocket::Readable()
{
    // Readable with nothing to read: the peer ended the connection or it failed, and Peek
    // closes it.
    if ((ReceiveLength() > 0 || Peek() > 0) && OnRead)
        OnRead();
}

int ClientSocket::Peek()
{
    char probe;
    ssize_t peeked = recv(g_socket_get_fd(Socket()), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked > 0)
        return 1;
    if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    if (peeked < 0)
        ReportError(errno);
    Close();
    return -1;
}

bool ClientSocket::StillOpen()
{
    return Active() && Peek() >= 0;
}

void ClientSocket::Close()
{
    if (!Active())
        return;
    StopWatchingWritable();
    DestroySource(readSource_);
    g_io_stream_close(G_IO_STREAM(connection_), nullptr, nullptr);
    g_clear_object(&connection_);
    sendQueue_.clear();
    if (OnDisconnect)
        OnDisconnect();
}

// Sends as much as the kernel takes now; returns the number of bytes taken, or -1 when
// the send failed (the error is notified and the connection closed).
long ClientSocket::SendNow(const uint8_t *data, std::size_t count)
{
    std::size_t taken = 0;
    while (taken < count) {
        GError *error = nullptr;
        gssize sent = g_socket_send(Socket(), reinterpret_cast<const gchar *>(data + taken), count - taken, nullptr,
                                    &error);
        if (sent < 0) {
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
                g_error_free(error);
                break;
            }
            ReportError(error);
            g_error_free(error);
            Close();
            return -1;
        }
        taken += static_cast<std::size_t>(sent);
    }
    return static_cast<long>(taken);
}

bool ClientSocket::FlushQueue()
{
    long taken = SendNow(sendQueue_.data(), sendQueue_.size());
    if (taken < 0)
        return false;
    sendQueue_.erase(sendQueue_.begin(), sendQueue_.begin() + taken);
    return true;
}

bool ClientSocket::SendBuf(const void *data, std::size_t count)
{
    // Never more than one send's bytes are held: a peer that stops reading cannot make
    // the process's memory grow.
    if (!Active() || Sending())
        return false;
    const auto *bytes = static_cast<const uint8_t *>(data);
    long taken = SendNow(bytes, count);
    if (taken < 0)
        return false;
    if (static_cast<std::size_t>(taken) < count) {
        sendQueue_.assign(bytes + taken, bytes + count);
        WatchWritable();
    }
    return true;
}

std::size_t ClientSocket::ReceiveLength() const
{
    if (!Active())
        return 0;
    gssize available = g_socket_get_available_bytes(Socket());
    return available > 0 ? static_cast<std::size_t>(available) : 0;
}

long ClientSocket::ReceiveBuf(void *data, std::size_t count)
{
    if (!Active())
        return -1;
    if (count == 0)
        return 0;
    GError *error = nullptr;
    gssize received = g_socket_receive(Socket(), static_cast<gchar *>(data), count, nullptr, &error);
    if (received >= 0)
        return received;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
        g_error_free(error);
        return 0;
    }
    ReportError(error);
    g_error_free(error);
    Close();
    return -1;
}

long ClientSocket::DiscardPending()
{
    long dropped = 0;
    char scrap[512];
    // Bounded: a peer that keeps sending leaves the rest for the next notification.
    constexpr int MaxRounds = 64;
    std::size_t pending = ReceiveLength();
    for (int round = 0; round < MaxRounds && pending > 0; ++round, pending = ReceiveLength()) {
        long received = ReceiveBuf(scrap, std::min(pending, sizeof scrap));
        if (received < 0)
            return -1;
        if (received == 0)
            break;
        dropped += received;
    }
    return dropped;
}

void ClientSocket::ReportError(int code)
{
    int errorCode = code;
    if (OnError)
        OnError(errorCode);
    // A code left non-zero would be raised by a platform socket; this library has no
    // caller to raise it to, so the outcome is the same either way.
}

void ClientSocket::ReportError(const GError *error)
{
    ReportError(ErrorCodeOf(error));
}

void ClientSocket::DispatchFor(std::chrono::milliseconds period, int maxDispatches)
{
    GMainContext *context = Context();
    const gint64 end = g_get_monotonic_time() + std::chrono::duration_cast<std::chrono::microseconds>(period).count();
    // Wakes the poll at the end of the period when nothing else arrives before.
    GSource *alarm = g_source_new(&AlarmFuncs, sizeof(GSource));
    g_source_set_ready_time(alarm, end);
    g_source_attach(alarm, context);
    for (int dispatched = 0; g_get_monotonic_time() < end; ++dispatched) {
        if (dispatched >= maxDispatches - 1) {
            // Something is always ready: rest until the end, then take one last look, so
            // that what arrived meanwhile is still handled within the period.
            g_usleep(static_cast<gulong>(std::max<gint64>(end - g_get_monotonic_time(), 0)));
            g_main_context_iteration(context, FALSE);
            break;
        }
        g_main_context_iteration(context, TRUE);
    }
    g_source_destroy(alarm);
    g_source_unref(alarm);
}

} // namespace kestrine
