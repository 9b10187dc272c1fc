#pragma once

// The library's two ways out: datagrams to devices and events to the windows. Both forward to
// hooks that the program (the receive thread and the main window) or a test installs.

#include <QJsonObject>

#include <cstdint>
#include <functional>

// Writes one datagram to ip:port (host byte order) on the receive thread's unicast socket.
// Returns the bytes written, or -1 when nothing could be sent (no hook installed included).
// The library's and core/'s own: everything else names its device and sends with DeviceSend
// (core/devicesend.h), which looks the address up as the datagram leaves; a suite check
// (tests/tools/addresssendcheck.py) fails on any other caller.
int sendUdp(const char *data, int length, uint32_t ip, uint16_t port);
// One library event ("addDev", "updateDev", "delDev", "updateRoute", "updateActive", "addMcast",
// "delMcast"), called synchronously on the receive thread. Dropped while no hook is installed.
void libCallUser_notify(QJsonObject event);

using SendUdpHook = std::function<int(const char *data, int length, uint32_t ip, uint16_t port)>;
using NotifyHook = std::function<void(QJsonObject event)>;

// Installs (or, with an empty function, removes) a hook. Safe while other threads call out.
void setSendUdpHook(SendUdpHook hook);
void setNotifyHook(NotifyHook hook);
