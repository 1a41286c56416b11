// Telling the user that the registry had to be replaced because its file was damaged.
#pragma once

/// Shows a warning for each damaged registry file replaced since the last call, naming the
/// file and where the damaged copy was kept. Shows nothing when there was none.
void ReportReplacedRegistry();
