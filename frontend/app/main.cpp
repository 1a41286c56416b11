// Sonvale's program entry: the named mutex, the application, the data module and the main window.
#include "frontend/app/apperror.h"
#include "frontend/app/frmmain.h"
#include "frontend/app/registrynotice.h"
#include "frontend/i18n/commondata.h"
#include "platform/sync/namedmutex.h"

int main(int argc, char** argv) {
    // Marks for the maker's installers that the program runs; a second copy starts all the same.
    static const NamedMutex running("VARNELO");
    TApplication application(argc, argv);
    try {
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
