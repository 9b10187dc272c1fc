#pragma once

#include <cstdint>

// The devices' fixed UDP and TCP ports; most other requests go to the control port a device
// announces.
namespace DevicePorts {

constexpr uint16_t kInfo = 9992;     // gains, phantom power, GPIO, info
constexpr uint16_t kConfig = 9993;   // device configuration text
constexpr uint16_t kSettings = 9994; // network, clock and rate settings, version, reboot, start-up queries
constexpr uint16_t kLock = 9995;     // lock and password, stream-page routes, matrix meters
constexpr uint16_t kDevice = 9996;   // announcements (multicast)
constexpr uint16_t kSap = 9875;      // SAP stream announcements (multicast)
constexpr uint16_t kDsp = 8999;      // DSP service
constexpr uint16_t kUart = 7999;     // the device's serial bridge

} // namespace DevicePorts
