// Registered window messages: numbers that programs agree on by name, delivered to the
// application as events.
#pragma once

#include <QString>

/// The message number of name, the same for every call with that name in this process
/// (an event type of the application's own range).
int RegisterWindowMessage(const QString& name);

/// Posts the registered message name to the application object, as a broadcast to the
/// application's own window arrives.
void BroadcastWindowMessage(const QString& name);
