// The conversion engine's states: nothing open, opened, converting, ended.
#include "components/converter/audioconverter.h"

#include <sys/stat.h>

#include <system_error>

#include "components/converter/outputmedia.h"

namespace {

/// True when both names lead to the same existing file.
bool SameFile(const std::string& a, const std::string& b) {
    // Zero-initialised, and the two records are compared only after both stat calls succeed; a
    // name that does not exist yet, such as a new output file, gives false.
    struct stat first {
    }, second{};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace

// Close cancels and joins, so the worker never outlives the job it points into.
CAudioConverter::~CAudioConverter() {
    Close();
}

bool CAudioConverter::Running() const {
    return m_job && !m_job->Finished();
}

// Acts only once the job has announced its end, so the join returns at once; outcome, error and
// loudness are copied out because the job is released here.
void CAudioConverter::CollectFinished() {
    if (!m_job || !m_job->Finished())
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_lastOutcome = m_job->Outcome();
    m_lastError = m_job->Error();
    m_lastLoudness = m_job->Loudness();
    m_job.reset();
}

// A finished conversion is collected first, so Busy means one really runs. The old input is
// dropped before probing, so a failed Open leaves nothing open and Duration() at 0.
ConverterResult CAudioConverter::Open(const std::string& path) {
    CollectFinished();
    if (Running())
        return {ConverterStatus::Busy, "a conversion is running"};
    m_input.reset();
    m_duration = 0.0;
    ConverterResult result;
    m_input = CInputMedia::Open(path, result);
    if (m_input)
        m_duration = m_input->Duration();
    return result;
}

double CAudioConverter::Duration() const {
    return m_duration;
}

ConverterResult CAudioConverter::SetAudioFormat(const CAudioFormat& format) {
    // The problem text is stored even on refusal, so Start keeps refusing until a valid format is
    // set; a refused format leaves the last valid one in m_format.
    m_formatProblem = format.Problem();
    if (!m_formatProblem.empty())
        return {ConverterStatus::BadFormat, m_formatProblem};
    m_format = format;
    return {};
}

ConverterResult CAudioConverter::Start(const std::string& outputPath) {
    CollectFinished();
    if (Running())
        return {ConverterStatus::Busy, "a conversion is running"};
    if (!m_input)
        return {ConverterStatus::NotOpened, "no file is opened"};
    if (!m_formatProblem.empty())
        return {ConverterStatus::BadFormat, m_formatProblem};
    if (outputPath.empty())
        return {ConverterStatus::OutputFailed, "no output file name given"};
    // Truncating the output would destroy the input before it is read.
    if (SameFile(outputPath, m_input->Path()))
        return {ConverterStatus::OutputFailed, outputPath + ": the output would overwrite the input"};

    ConverterResult result;
    std::unique_ptr<COutputMedia> output = COutputMedia::Create(outputPath, m_format, result);
    if (!output)
        return result;
    // From here the input belongs to the job: m_input is empty afterwards, also when the thread
    // cannot start.
    m_job = std::make_unique<CConversionJob>(std::move(m_input), std::move(output), m_measureLoudness);
    m_lastOutcome = ConversionOutcome::None;
    m_lastError.clear();
    m_lastLoudness.reset();
    try {
        // The lambda takes the raw pointer; m_job keeps ownership and is reset only after the
        // worker has been joined.
        m_worker = std::thread([job = m_job.get()] { job->Run(); });
    } catch (const std::system_error& e) {
        // Abandon marks the job finished, so CollectFinished records Failed with its reason, and
        // the next Start needs a new Open.
        m_job->Abandon();
        CollectFinished();
        return {ConverterStatus::OutputFailed,
                std::string("the conversion thread cannot start: ") + e.what()};
    }
    return {};
}

double CAudioConverter::TimeProcessed() const {
    return Running() ? m_job->Processed() : -1.0;
}

void CAudioConverter::Close() {
    if (m_job) {
        m_job->Cancel();
        if (m_worker.joinable())
            m_worker.join();
        CollectFinished();
    }
}

ConversionOutcome CAudioConverter::LastOutcome() const {
    // An uncollected job is read directly, so a conversion that has ended is reported without
    // first calling anything that collects it.
    if (m_job)
        return m_job->Finished() ? m_job->Outcome() : ConversionOutcome::None;
    return m_lastOutcome;
}

std::string CAudioConverter::LastError() const {
    if (m_job)
        return m_job->Finished() ? m_job->Error() : std::string();
    return m_lastError;
}

std::optional<CLoudness> CAudioConverter::LastLoudness() const {
    if (m_job)
        return m_job->Finished() ? m_job->Loudness() : std::nullopt;
    return m_lastLoudness;
}
