// The library's one TCP client: the connection to the instrument, the flags that say
// whether a frame may be sent and whether a reply has come, and the wait for them.
#ifndef KESTRINE_TCPCLIENTUNIT_H
#define KESTRINE_TCPCLIENTUNIT_H

#include <cstdint>
#include <string>

#include "ClientSocket.h"

class TCPClient {
public:
    kestrine::ClientSocket *ClientSocket;
    // Set once the connection stands and a frame may be sent.
    uint8_t WriteReady;
    // Set while ReceiveArea holds bytes that no Receive took.
    uint8_t DataReady;
    // The bytes received since the area was last emptied (by a send, a receive or a
    // connect request): a reply of 1 + 256 bytes and room to spare, so that a longer
    // arrival always shows as too long.
    uint8_t ReceiveArea[258];
    // Number of bytes in ReceiveArea.
    uint32_t ReceivedCount;

    TCPClient();
    ~TCPClient();
    TCPClient(const TCPClient &) = delete;
    TCPClient &operator=(const TCPClient &) = delete;

    void Connect(const std::string &host, uint32_t port);
    void Disconnect();
    void ClientSocketConnect();
    void ClientSocketDisconnect();
    void ClientSocketRead();
    void ClientSocketError(int &errorCode);
    void ClientSocketWrite();
    bool WaitFlag(const uint8_t &flag);
    bool Receive(uint8_t *destination, uint32_t n);
    bool Send(const uint8_t *source, uint32_t n);

private:
    // Waits for a connection that stands and is still open at the peer, after dropping
    // what it holds unread.
    bool WaitUntilWritable();
    void EmptyReceiveArea();
};

#endif
