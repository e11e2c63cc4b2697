#include "Tcpclientunit.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Displayport_api_1_internal.h"

namespace {

// A wait tests its flag, sleeps one cycle, then lets the notifications in.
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
    DataReady = 0;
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
    DataReady = 0;
    WriteReady = 0;
    LogSocket("Socket Disconnected\n");
}

void TCPClient::ClientSocketRead()
{
    const std::size_t pending = ClientSocket->ReceiveLength();
    const std::size_t taken = std::min(pending, sizeof ReceiveArea);
    const long received = ClientSocket->ReceiveBuf(ReceiveArea, taken);
    if (received < 0)
        return; // the receive failed and the connection is closed: nothing to offer
    // Whatever does not fit is dropped, so the request concerned fails its length check
    // and no later request sees the excess.
    const long dropped = ClientSocket->DiscardPending();
    if (dropped < 0)
        return;
    ReceivedCount = static_cast<uint32_t>(received + dropped);
    DataReady = 1;

    if (!SocketLogOn)
        return;
    int length = std::snprintf(LogText, sizeof LogText, "Socket Read Data received, %d bytes = ",
                               static_cast<int>(ReceivedCount));
    const uint32_t shown = std::min<uint32_t>({ReceivedCount, LoggedReplyBytes, static_cast<uint32_t>(received)});
    for (uint32_t i = 0; i < shown; ++i)
        length += std::snprintf(LogText + length, sizeof LogText - length, "%02X ", ReceiveArea[i]);
    std::snprintf(LogText + length, sizeof LogText - length, "%s", ReceivedCount > LoggedReplyBytes ? ". .\n" : "\n");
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
        const bool timeUp =
            cycle >= WaitCycles || std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(WaitLimitMs);
        // The flag is changed by the notifications dispatched below.
        if (*static_cast<const volatile uint8_t *>(&flag) != 0)
            return !timeUp;
        if (timeUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(WaitCycleMs));
        ClientSocket->DispatchPending(MaxDispatchesPerCycle);
    }
}

bool TCPClient::Receive(uint8_t *destination, uint32_t n)
{
    if (!WaitFlag(DataReady))
        return false;
    const bool whole = ReceivedCount == n && n <= sizeof ReceiveArea;
    if (whole)
        std::memcpy(destination, ReceiveArea, n);
    ReceivedCount = 0;
    DataReady = 0;
    return whole;
}

bool TCPClient::Send(const uint8_t *source, uint32_t n)
{
    // Reply bytes that no Receive took belong to an earlier request.
    ReceivedCount = 0;
    DataReady = 0;
    if (!WaitFlag(WriteReady))
        return false;
    if (!ClientSocket->SendBuf(source, n))
        return false;
    LogSocket("Socket Write Data, %d bytes = %02X %02X %02X %02X %02X . .\n", static_cast<int>(n), source[0], source[1],
              source[2], source[3], source[4]);
    return true;
}
