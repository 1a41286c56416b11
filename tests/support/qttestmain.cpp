// The one main of the Qt Test executables.
#include "tests/support/qttestmain.h"

#include <QtTest>

#include <cstdio>
#include <vector>

namespace {

std::vector<QtTestRegistration>& Registered() {
    static std::vector<QtTestRegistration> registrations;
    return registrations;
}

} // namespace

bool RegisterQtTest(QtTestRegistration registration) {
    Registered().push_back(std::move(registration));
    return true;
}

int main(int argc, char** argv) {
    if (Registered().size() != 1) {
        std::fprintf(stderr, "%zu Qt tests registered with VARNELO_QT_TEST; an executable has one\n",
                     Registered().size());
        return 1;
    }
    const QtTestRegistration& registration = Registered().front();
    const std::unique_ptr<QApplication> app = registration.makeApplication(argc, argv);
    // As QTEST_MAIN does: sizes in screenshots do not follow the machine's screen.
    app->setAttribute(Qt::AA_Use96Dpi, true);
    const std::unique_ptr<QObject> test = registration.makeTest();
    return QTest::qExec(test.get(), argc, argv);
}
