// Starting update checks, and ending the running ones when the program ends.
#pragma once

#include <cstdint>

#include <QString>

/// Starts a check on a thread of its own at once; the caller keeps nothing. manual: asked
/// for by the user, who then hears also that nothing newer exists. Checks may run side by
/// side; each frees itself when it ends. Call on the GUI thread, with the application
/// object made.
void StartUpdateCheck(std::int32_t productNumber, const QString& productKey, bool manual);

/// Whether any check started by StartUpdateCheck has not ended yet.
bool UpdateChecksRunning();

/// Asks every running check to stop (a download in progress ends at once, no question is
/// asked any more) and waits for them, serving their hand-overs to the GUI thread
/// meanwhile. Runs by itself when the application's event loop ends, so that no check
/// outlives the program's windows.
void StopUpdateChecks();
