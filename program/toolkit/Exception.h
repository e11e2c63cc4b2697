#pragma once
// An error raised in a handler whose message is one of the program's 8-bit texts, which
// may hold any character, a NUL included. what() ends at the first NUL, so the error box
// shows Message(), the whole text.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string &message) : std::runtime_error(message), message_(message) {}
    const std::string &Message() const { return message_; }

private:
    std::string message_;
};
