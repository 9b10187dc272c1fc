// echoScout: sends one text request on UDP port 9999 (the discovery request unless a
// "hostname=" command is given) and prints every discovery reply and command answer.

#include "terminaltext.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr unsigned short kPort = 9999;
constexpr size_t kMaxMessage = 1023;
// One byte more than the longest accepted datagram, leaving room for the terminator.
constexpr size_t kRecvBuffer = 1024;

// Output may go to a pipe and the program is ended by a signal: flush every line.
void say(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

void printUsage(const char *self)
{
    say("usage: %s help\n", self);
    say("usage: %s bindIp=xxx bcastIp=xxx\n", self);
    say("usage: %s hostname=xxx fixedIp get\n", self);
    say("usage: %s hostname=xxx fixedIp set 192.168.10.9/24 192.168.10.1 8.8.8.8\n", self);
    say("usage: %s hostname=xxx fixedIp clear\n", self);
}

bool startsWith(const char *text, const char *prefix)
{
    // The comparison stops at the end of a shorter text, so text need not be as long as prefix.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Runs until the user ends the program; returns only after a failure.
int runProbe(const std::string *bindIp, const std::string *bcastIp, const std::string &message)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0) {
        say("error: socket() fail\n");
        return 1;
    }
    // Without SO_BROADCAST the system refuses to send to a broadcast address.
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0) {
        say("error: setsockopt(SO_BROADCAST) fail\n");
        ::close(fd);
        return 1;
    }
    // Has to be set before bind() to have an effect there.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
        say("error: setsockopt(SO_REUSEADDR) fail\n");
        ::close(fd);
        return 1;
    }
    // With bindIp the socket sends from and listens on port 9999 of that address. Without it,
    // sendto() picks a free local port, and only answers sent to that port arrive.
    if (bindIp) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(kPort);
        local.sin_addr.s_addr = ::inet_addr(bindIp->c_str());
        if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0) {
            say("error: bind() fail\n");
            ::close(fd);
            return 1;
        }
    }

    say("press ENTER to send UDP:");
    (void)std::getchar();

    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_port = htons(kPort);
    // inet_addr turns an invalid text into 255.255.255.255, which is the default anyway.
    dest.sin_addr.s_addr = bcastIp ? ::inet_addr(bcastIp->c_str()) : htonl(INADDR_BROADCAST);
    const ssize_t sent =
        ::sendto(fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr *>(&dest), sizeof(dest));
    if (sent < 0) {
        say("error: sendto() fail\n");
        ::close(fd);
        return 1;
    }
    say("sendto succ\n");

    int replyCount = 0;
    char buffer[kRecvBuffer];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLen = sizeof(from);
        // MSG_TRUNC reports the real length, so a datagram that does not fit is recognised.
        const ssize_t n =
            ::recvfrom(fd, buffer, sizeof(buffer), MSG_TRUNC, reinterpret_cast<sockaddr *>(&from), &fromLen);
        // Errors and empty datagrams are both skipped, so neither ends the loop.
        if (n <= 0)
            continue;
        // n can exceed what was stored: a 1500-byte datagram reports 1500 with 1024 bytes in the
        // buffer. Exactly 1024 is dropped too, since the terminator would land past the end.
        if (static_cast<size_t>(n) >= kRecvBuffer)
            continue;
        buffer[n] = '\0';
        // 15 is the length of the marker, so whatever follows it is accepted and printed. Only
        // these replies are counted; command answers are printed without a number, and other
        // datagrams are ignored.
        if (std::strncmp(buffer, "iAmTambrelLink!", 15) == 0) {
            ++replyCount;
            say("===[%d] detect ping_server, content=%s\n", replyCount,
                terminalText(buffer, static_cast<size_t>(n)).c_str());
        } else if (startsWith(buffer, "hostname=")) {
            say("recvMsg: %s\n", terminalText(buffer, static_cast<size_t>(n)).c_str());
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The flags beside the strings tell an option that was not given from one given with an empty
    // value; runProbe() receives a null pointer for the former.
    std::string bindIp;
    std::string bcastIp;
    bool haveBind = false;
    bool haveBcast = false;
    std::string message = "AreYouTambrelLink?";

    if (argc > 1 && std::strcmp(argv[1], "help") == 0) {
        printUsage(argv[0]);
        return 0;
    }

    // Each option is optional but the order is fixed: bindIp, bcastIp, then hostname. An argument
    // out of place is not picked up, and the discovery request is sent if no hostname follows.
    int p = 1;
    if (p < argc && startsWith(argv[p], "bindIp=")) {
        bindIp = argv[p] + 7;
        haveBind = true;
        ++p;
    }
    if (p < argc && startsWith(argv[p], "bcastIp=")) {
        bcastIp = argv[p] + 8;
        haveBcast = true;
        ++p;
    }
    if (p < argc && startsWith(argv[p], "hostname=")) {
        message.clear();
        // Takes all remaining arguments, each followed by a blank, including the last: "hostname=a
        // fixedIp get" is sent as 23 characters.
        for (; p < argc; ++p) {
            message += argv[p];
            message += ' ';
        }
        // The trailing blank counts toward the limit. Status 2 marks a refused command, while
        // socket failures return 1.
        if (message.size() > kMaxMessage) {
            say("error: command longer than %zu characters\n", kMaxMessage);
            return 2;
        }
    }

    say("bindIp=%s, bcastIp=%s, %s\n", haveBind ? bindIp.c_str() : "(none)",
        haveBcast ? bcastIp.c_str() : "(none)", message.c_str());
    return runProbe(haveBind ? &bindIp : nullptr, haveBcast ? &bcastIp : nullptr, message);
}
