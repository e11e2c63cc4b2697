#include "Tcpclientunit.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Displayport_api_1_internal.h"

namespace {

// A wait tests its flag once per cycle and spends each cycle dispatching events as they
// arrive.
constexpr int WaitCycleMs = 100;
constexpr int WaitLimitMs = 4000;
constexpr int WaitCycles = WaitLimitMs / WaitCycleMs;
// An always-ready event source (a zero-interval timer of the host, say) must not keep
// a wait from coming back to its flag.
constexpr int MaxDispatchesPerCycle = 64;
// Bytes of a read notification that the socket log shows.
constexpr uint32_t LoggedReplyBytes = 5;

// Socket lines are formed only while the socket log is on; LogCall then writes them
// only while the call log is on as well.
__attribute__((format(printf, 1, 2))) void LogSocket(const char *format, ...)
{
    if (!SocketLogOn)
        return;
    va_list args;
    va_start(args, format);
    LogCall(FormatLogTextV(format, args));
    va_end(args);
}

} // namespace

TCPClient::TCPClient()
    : ClientSocket(new kestrine::ClientSocket), WriteReady(0), DataReady(0), ReceiveArea{}, ReceivedCount(0)
{
    ClientSocket->OnConnect = [this] { ClientSocketConnect(); };
    ClientSocket->OnDisconnect = [this] { ClientSocketDisconnect(); };
    ClientSocket->OnRead = [this] { ClientSocketRead(); };
    ClientSocket->OnError = [this](int &errorCode) { ClientSocketError(errorCode); };
    ClientSocket->OnWrite = [this] { ClientSocketWrite(); };
}

TCPClient::~TCPClient()
{
    delete ClientSocket;
}

void TCPClient::Connect(const std::string &host, uint32_t port)
{
    if (ClientSocket->Active() && (host != ClientSocket->Host() || port != ClientSocket->Port()))
        ClientSocket->Close();
    if (ClientSocket->Active())
        return;
    // Not connected, or a connect still pending: a new open replaces the pending one.
    EmptyReceiveArea();
    WriteReady = 0;
    ClientSocket->SetHost(host);
    ClientSocket->SetPort(port);
    ClientSocket->Open();
    LogSocket("Socket Request to Connect on %s, port %d\n", host.c_str(), static_cast<int>(port));
}

void TCPClient::Disconnect()
{
    if (ClientSocket->Active())
        ClientSocket->Close();
}

void TCPClient::ClientSocketConnect()
{
    LogSocket("Socket Connected on %s\n", ClientSocket->Host().c_str());
}

void TCPClient::ClientSocketDisconnect()
{
    // Bytes that arrived before the close stay for the Receive that waits for them: a
    // whole reply followed at once by the peer's close is still that request's reply.
    WriteReady = 0;
    LogSocket("Socket Disconnected\n");
}

void TCPClient::ClientSocketRead()
{
    // No peer can answer a frame before the whole of it has left, so what arrives while
    // part of the frame is held for a full socket is dropped, as the drain before each
    // send drops what arrived before the frame.
    if (ClientSocket->Sending()) {
        ClientSocket->DiscardPending();
        return;
    }
    // The bytes join those that no Receive has taken yet, so that a reply arriving in
    // pieces within one wait cycle is taken whole, as when all of it is read at the end of
    // the cycle. What does not fit is dropped; the area is then full, which no reply fills,
    // so the request concerned fails its length check and no later request sees the excess.
    const uint32_t start = ReceivedCount;
    for (std::size_t pending = ClientSocket->ReceiveLength(); pending > 0 && ReceivedCount < sizeof ReceiveArea;
         pending = ClientSocket->ReceiveLength()) {
        const long received = ClientSocket->ReceiveBuf(ReceiveArea + ReceivedCount,
                                                       std::min<std::size_t>(pending, sizeof ReceiveArea - ReceivedCount));
        if (received <= 0)
            break;
        ReceivedCount += static_cast<uint32_t>(received);
    }
    const uint32_t received = ReceivedCount - start;
    const long dropped = ReceivedCount == sizeof ReceiveArea ? ClientSocket->DiscardPending() : 0;
    const uint32_t arrived = received + static_cast<uint32_t>(std::max(dropped, 0L));
    if (arrived == 0)
        return; // a wake-up with nothing to read, or a failed receive that closed the connection
    DataReady = 1;

    if (!SocketLogOn)
        return;
    int length = std::snprintf(LogText, sizeof LogText, "Socket Read Data received, %d bytes = ", static_cast<int>(arrived));
    const uint32_t shown = std::min(received, LoggedReplyBytes);
    for (uint32_t i = 0; i < shown; ++i)
        length += std::snprintf(LogText + length, sizeof LogText - length, "%02X ", ReceiveArea[start + i]);
    std::snprintf(LogText + length, sizeof LogText - length, "%s", arrived > LoggedReplyBytes ? ". .\n" : "\n");
    LogCall(LogText);
}

void TCPClient::ClientSocketError(int &errorCode)
{
    LogSocket("Socket error %d occurred\n", errorCode);
    // Handled here: a request that waits on the socket ends by its wait's time-out.
    errorCode = 0;
}

void TCPClient::ClientSocketWrite()
{
    WriteReady = 1;
    LogSocket("Socket ready for Write Data\n");
}

bool TCPClient::WaitFlag(const uint8_t &flag)
{
    const auto start = std::chrono::steady_clock::now();
    for (int cycle = 0;; ++cycle) {
        // The flag is changed by the notifications dispatched below. Whether it came in
        // time is decided by the cycles counted; the real-time limit only ends a wait whose
        // dispatching ran long.
        if (*static_cast<const volatile uint8_t *>(&flag) != 0)
            return cycle < WaitCycles;
        if (cycle >= WaitCycles || std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(WaitLimitMs))
            return false;
        ClientSocket->DispatchFor(std::chrono::milliseconds(WaitCycleMs), MaxDispatchesPerCycle);
    }
}

bool TCPClient::Receive(uint8_t *destination, uint32_t n)
{
    if (!WaitFlag(DataReady))
        return false;
    // A full area may have lost bytes, so it is never a whole reply.
    const bool whole = ReceivedCount == n && n < sizeof ReceiveArea;
    if (whole)
        std::memcpy(destination, ReceiveArea, n);
    EmptyReceiveArea();
    return whole;
}

bool TCPClient::Send(const uint8_t *source, uint32_t n)
{
    EmptyReceiveArea();
    if (!WaitUntilWritable())
        return false;
    if (!ClientSocket->SendBuf(source, n))
        return false;
    LogSocket("Socket Write Data, %d bytes = %02X %02X %02X %02X %02X . .\n", static_cast<int>(n), source[0], source[1],
              source[2], source[3], source[4]);
    if (!ClientSocket->Sending())
        return true;
    // What the socket did not take is held and sent as it becomes writable; the writable
    // notification then says the whole frame has gone, in whichever cycle of the wait it
    // came. A frame not gone within the wait is not delivered: its peer no longer reads,
    // and its tail is dropped with the connection, so that the next operation starts on
    // a new one.
    WriteReady = 0;
    if (WaitFlag(WriteReady) || WriteReady != 0)
        return true;
    Disconnect();
    return false;
}

bool TCPClient::WaitUntilWritable()
{
    // A connection that the peer has already ended would take the frame and lose it, so
    // it is replaced, once, by a new one before anything is sent.
    for (int connection = 1;; ++connection) {
        // Not connected in time; a connection that stands without becoming writable is closed.
        if (!WaitFlag(WriteReady)) {
            Disconnect();
            return false;
        }
        // Only what arrives after the frame can be its reply: a late reply, or bytes the
        // peer sent between operations or on accept, are dropped here.
        ClientSocket->DiscardPending();
        EmptyReceiveArea();
        if (ClientSocket->StillOpen())
            return true;
        if (connection == 2)
            return false;
        const std::string host = ClientSocket->Host();
        Connect(host, ClientSocket->Port());
    }
}

void TCPClient::EmptyReceiveArea()
{
    ReceivedCount = 0;
    DataReady = 0;
}
