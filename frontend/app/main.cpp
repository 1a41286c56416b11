// Sonvale's program entry: the named mutex, the application, the data module and the main window.
#include "frontend/app/apperror.h"
#include "frontend/app/frmmain.h"
#include "frontend/app/registrynotice.h"
#include "frontend/conversion/outputjournal.h"
#include "frontend/i18n/commondata.h"
#include "frontend/shell/datafolders.h"
#include "platform/sync/namedmutex.h"

int main(int argc, char** argv) {
    // Marks for the maker's installers that the program runs; a second copy starts all the same.
    static const NamedMutex running("VARNELO");
    TApplication application(argc, argv);
    try {
        // What a program killed in the middle of a conversion left: its unfinished results.
        CleanUpAbandonedOutputs(GetUserDataFolder(QStringLiteral("Temp")));
        TdmCommonData commonData;
        TfrmMain mainWindow;
        mainWindow.show();
        return TApplication::exec();
    } catch (...) {
        // A damaged registry replaced by an empty one explains most failures to start (the
        // components are no longer registered), so it is told first.
        ReportReplacedRegistry();
        HandleCurrentException();
        return 1;
    }
}
