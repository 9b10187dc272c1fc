#pragma once

#include <QString>

// A device's failure "reason" (or the success text "设置成功") as a message in the current
// language; reasons it does not know are shown as they came.
QString reasonToMessage(const QString &reason);

// What a page of a device window shows when it refuses a change because the device has no
// address now (gone from the network): nothing was sent.
QString notConnectedMessage();
// A change refused because devId has no address now: while its address is in question (heard at
// a second address as well, being confirmed) that is said, and that a retry in a few seconds will
// do; else notConnectedMessage().
QString refusedMessage(const QString &devId);
QString addressBeingConfirmedMessage();
// A change sent whose device did not answer (it fell silent): the control shows its value again.
QString notAnsweredMessage();

// A route ("setUcastRx", "setMcastRx") the device refused for a reason other than its lock: what
// failed, then the reason as the user reads it when the device gave one.
QString routeRefusedMessage(const QString &reason);
