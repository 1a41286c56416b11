// The one main of the Qt Test executables: a test file names its test class, and the
// application class when it needs its own, with VARNELO_QT_TEST; the main makes the
// application object first, then the test object, and runs it.
#pragma once

#include <QApplication>
#include <QObject>

#include <functional>
#include <memory>

struct QtTestRegistration {
    std::function<std::unique_ptr<QApplication>(int& argc, char** argv)> makeApplication;
    std::function<std::unique_ptr<QObject>()> makeTest;
};

/// Keeps a test for the main, which runs it when it is the only one of the executable.
bool RegisterQtTest(QtTestRegistration registration);

#define VARNELO_QT_TEST_WITH_APPLICATION(TestClass, ApplicationClass)                                        \
    static const bool varneloQtTestRegistered =                                                              \
        RegisterQtTest({[](int& argc, char** argv) -> std::unique_ptr<QApplication> {                        \
                            return std::make_unique<ApplicationClass>(argc, argv);                           \
                        },                                                                                   \
                        []() -> std::unique_ptr<QObject> { return std::make_unique<TestClass>(); }});

#define VARNELO_QT_TEST(TestClass) VARNELO_QT_TEST_WITH_APPLICATION(TestClass, QApplication)
