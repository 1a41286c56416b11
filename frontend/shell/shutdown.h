// Switching the computer off (or restarting it) through systemd-logind over D-Bus.
#pragma once

#include <functional>

#include <QDBusMessage>

/// The logind request: org.freedesktop.login1.Manager PowerOff (or Reboot) on the
/// system bus. A forced request may not stop for an authentication prompt, so its
/// "interactive" argument is false; an unforced one is true.
QDBusMessage MakeShutdownRequest(bool reboot, bool force);

/// Sends a request and tells whether it was accepted.
using TPowerRequestSender = std::function<bool(const QDBusMessage& request)>;
/// Replaces the sender (tests: nothing may ever be switched off); an empty one restores
/// the system bus. Returns the sender installed before.
TPowerRequestSender SetPowerRequestSender(TPowerRequestSender sender);

/// Asks the system to power off (or reboot); true when it accepted the request.
bool ShutDownComputer(bool reboot, bool force);
