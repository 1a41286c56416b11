// What the job list tests share: the data module with the translation file, the message
// dialogs answered and recorded, and (for analysis tests) the simulated site with the
// Vidrake component registered in a temporary registry.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "frontend/i18n/commondata.h"
#include "frontend/i18n/messagedlg.h"

namespace testsupport {
class SiteSimulator;
}
class ScopedEnvironment;
class TemporaryRegistry;

/// One message dialog that was asked.
struct TAskedMessage {
    TMsgDlgType type;
    QString text;
    TMsgDlgButtons buttons;
};

/// Answers every message dialog with answer(request) (OK, else No, else Yes when empty) and
/// records what was asked.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    std::function<TModalResult(const TAskedMessage&)> answer;
    QList<TAskedMessage> asked;
    /// The messages whose text contains part.
    int Count(const QString& part) const;

private:
    TMessageDlgAnswerer m_previous;
};

/// The data module with the program's translation file, English active.
class TranslatedTexts {
public:
    TranslatedTexts();
    TdmCommonData data;
    /// The shared text of key in English.
    static QString Text(const char* key);
};

/// The simulated site and the registered component, made once per test program.
class SiteEnvironment {
public:
    /// Starts the simulator, registers Vidrake in a temporary registry and routes every
    /// request without a proxy of its own through the simulator.
    static SiteEnvironment& Shared();
    ~SiteEnvironment();
    testsupport::SiteSimulator& Simulator() { return *m_simulator; }
    /// Reloads the default scenario and forgets the faults and the request log.
    void Reset();

private:
    SiteEnvironment();
    std::unique_ptr<TemporaryRegistry> m_registry;
    std::unique_ptr<testsupport::SiteSimulator> m_simulator;
    std::unique_ptr<ScopedEnvironment> m_proxy;
    std::unique_ptr<ScopedEnvironment> m_noProxy;
    std::unique_ptr<ScopedEnvironment> m_noProxyUpper;
};
