// Shared set-up of the job list tests.
#include "tests/frontend/jobs/jobtestenvironment.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/com/runtime.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/sitesimulator.h"
#include "tests/support/temporaryregistry.h"

// Installs a dialog answerer that logs every request in asked. If answer is set, it decides the
// result; otherwise a default applies. The answerer it replaces is kept for the destructor.
MessageLog::MessageLog() {
    m_previous = SetMessageDlgAnswerer([this](const TMessageDlgRequest& request) {
        const TAskedMessage message{request.type, request.text, request.buttons};
        asked << message;
        if (answer)
            return answer(message);
        // Without an answer: OK, else No (go on without opening anything), else Yes.
        if (request.buttons & mbOK)
            return mrOk;
        // For example, Yes/No buttons give mrNo, and Yes alone gives mrYes.
        return (request.buttons & mbNo) ? mrNo : mrYes;
    });
}

// Puts back the answerer that was active when this log was built.
MessageLog::~MessageLog() {
    SetMessageDlgAnswerer(m_previous);
}

// Counts the logged messages whose text contains part as a substring.
int MessageLog::Count(const QString& part) const {
    int count = 0;
    for (const TAskedMessage& message : asked) {
        if (message.text.contains(part))
            ++count;
    }
    return count;
}

TranslatedTexts::TranslatedTexts() {
    LoadTranslationFile(data.siLangDispatcher1, QStringLiteral(SONVALE_TRANSLATE_FILE), 1);
}

QString TranslatedTexts::Text(const char* key) {
    return SharedTranslator().LookupText(QString::fromLatin1(key));
}

// A function-local static, built on the first call and shared by every later one.
SiteEnvironment& SiteEnvironment::Shared() {
    static SiteEnvironment environment;
    return environment;
}

// Registration runs as an external command and throws on a non-zero exit. http_proxy then points
// at the simulator, and both spellings of no_proxy are cleared so no host bypasses it.
SiteEnvironment::SiteEnvironment() {
    m_registry = std::make_unique<TemporaryRegistry>();
    const std::string registration = std::string(REGSVR_PATH) + " " + VIDRAKE_PATH + " >/dev/null";
    if (std::system(registration.c_str()) != 0)
        throw std::runtime_error("cannot register " VIDRAKE_PATH);
    m_simulator = std::make_unique<testsupport::SiteSimulator>();
    // The playlist objects get no proxy of their own; they take the environment's.
    const std::string proxy = "http://" + m_simulator->ProxyAddress();
    m_proxy = std::make_unique<ScopedEnvironment>("http_proxy", proxy.c_str());
    m_noProxy = std::make_unique<ScopedEnvironment>("no_proxy", nullptr);
    m_noProxyUpper = std::make_unique<ScopedEnvironment>("NO_PROXY", nullptr);
    CoInitialize(nullptr);
}

SiteEnvironment::~SiteEnvironment() {
    CoUninitialize();
}

void SiteEnvironment::Reset() {
    m_simulator->Reset();
}
