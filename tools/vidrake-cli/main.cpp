// vidrake-cli: shows what the Vidrake component sees at an address, and saves streams and
// covers, using the component exactly as the program does (wrappers, registry, class ids).
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "packages/wrappers/vidrakewrappers.h"
#include "tools/vidrake-cli/jsonwriter.h"
#include "tools/vidrake-cli/progressdisplay.h"

namespace {

// Exit codes, one per result code, so scripts can tell them apart.
enum ExitCode {
    // These numbers are printed in the usage text, so the two must change together.
    ExitOk = 0,
    ExitUsage = 1,
    ExitFileError = 2,
    ExitSiteError = 3,
    ExitConnect = 4,
    ExitBadAddress = 5,
    ExitCancelled = 6,
    ExitNoStream = 7,
    ExitNoComponent = 8,
    ExitOtherFailure = 9,
};

// Written only by the SIGINT handler and read by the progress callbacks, which turn it into a
// cancel. A volatile sig_atomic_t is the type a signal handler may write.
volatile std::sig_atomic_t g_interrupted = 0;

// Created on first use and shared by every callback, so all steps draw on one display.
ProgressDisplay& Progress() {
    static ProgressDisplay display = ProgressDisplay::ForStandardError();
    return display;
}

struct Options {
    std::string address;
    std::string proxy;
    std::string saveTo;
    std::string coverTo;
    LONG variant = 0;
};

void PrintUsage(FILE* to) {
    std::fprintf(
        to, "usage: vidrake-cli [--proxy HOST:PORT] [--variant N] [--save FILE] [--cover FILE] ADDRESS\n"
            "\n"
            "Prints as JSON what the Vidrake component reports for ADDRESS: its kind, and for a\n"
            "video its title, duration, response address and stream size, for a list its title\n"
            "and entries. --save downloads the video's stream (variant N: 0 none, 1 \"6\",\n"
            "2 \"18\", 3 \"22\", 4 \"34\", 5 \"35\"), --cover the cover picture, with progress on stderr\n"
            "(a bar on a terminal, else one line per finished step).\n"
            "\n"
            "exit codes: 0 ok, 1 usage, 2 local file error, 3 site error, 4 connection failed,\n"
            "5 bad address, 6 cancelled, 7 no stream for the variant, 8 component not available,\n"
            "9 other failure\n");
}

// Each listed code has its own exit code. Any other success code counts as ok, and any other
// failure as 9.
ExitCode ExitFor(HRESULT hr) {
    switch (hr) {
    case S_OK:
        return ExitOk;
    case VD_S_FILEERROR:
        return ExitFileError;
    case VD_E_SITEERROR:
        return ExitSiteError;
    case VD_E_CONNECT:
        return ExitConnect;
    case VD_E_BADADDRESS:
        return ExitBadAddress;
    case VD_E_CANCELLED:
        return ExitCancelled;
    case VD_E_NOSTREAM:
        return ExitNoStream;
    default:
        return SUCCEEDED(hr) ? ExitOk : ExitOtherFailure;
    }
}

// Unlisted codes print as "other", success codes included.
const char* ResultName(HRESULT hr) {
    switch (hr) {
    case S_OK:
        return "S_OK";
    case VD_S_FILEERROR:
        return "VD_S_FILEERROR";
    case VD_E_SITEERROR:
        return "VD_E_SITEERROR";
    case VD_E_CONNECT:
        return "VD_E_CONNECT";
    case VD_E_BADADDRESS:
        return "VD_E_BADADDRESS";
    case VD_E_CANCELLED:
        return "VD_E_CANCELLED";
    case VD_E_NOSTREAM:
        return "VD_E_NOSTREAM";
    default:
        return "other";
    }
}

const char* KindName(LONG kind) {
    switch (kind) {
    case ADDR_UNKNOWN:
        return "ADDR_UNKNOWN";
    case ADDR_UNSUPPORTED:
        return "ADDR_UNSUPPORTED";
    case ADDR_VIDEO:
        return "ADDR_VIDEO";
    case ADDR_PLAYLIST:
        return "ADDR_PLAYLIST";
    case ADDR_RESPONSES:
        return "ADDR_RESPONSES";
    case ADDR_USER:
        return "ADDR_USER";
    case ADDR_PROFILE_VIDEOS:
        return "ADDR_PROFILE_VIDEOS";
    case ADDR_PROFILE_PLAYLISTS:
        return "ADDR_PROFILE_PLAYLISTS";
    case ADDR_PROFILE_FAVORITES:
        return "ADDR_PROFILE_FAVORITES";
    default:
        return "?";
    }
}

// Returns false on a missing value, an unknown option, a second address, a bad variant or no
// address at all. -h ends the process at once with 0. The value lambda moves i past the argument
// it takes, so "--save x A" leaves A as the address.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--proxy") {
            if (!value(options.proxy))
                return false;
        } else if (arg == "--save") {
            if (!value(options.saveTo))
                return false;
        } else if (arg == "--cover") {
            if (!value(options.coverTo))
                return false;
        } else if (arg == "--variant") {
            std::string text;
            if (!value(text))
                return false;
            char* end = nullptr;
            const long n = std::strtol(text.c_str(), &end, 10);
            // Rejects empty and partly numeric text: "3x" fails, and so does anything outside
            // -1000 to 1000.
            if (text.empty() || *end != '\0' || n < -1000 || n > 1000)
                return false;
            options.variant = static_cast<LONG>(n);
        } else if (arg == "-h" || arg == "--help") {
            PrintUsage(stdout);
            std::exit(ExitOk);
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else if (options.address.empty()) {
            options.address = arg;
        } else {
            return false;
        }
    }
    return !options.address.empty();
}

// Shows the progress of a transfer on stderr (value is a percentage, or a byte count when
// total is known) and turns Ctrl+C into a cancel.
void ShowProgress(const char* label, LONG value, std::int16_t* cancel, LONG total = 0) {
    // Once Ctrl+C has come, every later callback asks for a cancel.
    if (g_interrupted)
        *cancel = -1;
    // With a total, value is a byte count: 5,000,000 of 20,000,000 gives 25. Without one it is
    // already a percentage. The product is taken in long long so that value*100 cannot overflow,
    // and the result is clipped to 0–100.
    const long long percent = total > 0 ? static_cast<long long>(value) * 100 / total : value;
    Progress().Show(label, percent < 0 ? 0 : percent > 100 ? 100 : static_cast<int>(percent));
}

std::string Text(BSTR text) {
    return WideToUtf8(BstrView(text));
}

// After a connection failure the error text holds the transport's reason.
void ConnectFailure(TCHttpVideoDownload& video, HRESULT hr, JsonWriter& json) {
    // Writes nothing for any result other than VD_E_CONNECT.
    if (hr != VD_E_CONNECT)
        return;
    Bstr reason;
    video.GetErrorBox(reason.Put());
    json.Field("errorBox", Text(reason.Get()));
}

// The steps run in order: PreOpen, then Open with the variant, then the cover, then the stream.
// The stream is saved only if the cover step succeeded or was not asked for. label and streamSize
// are changed before each step, because the one callback reads them. Without a file to write,
// progress stays silent but Ctrl+C still cancels.
int DescribeVideo(const Options& options, JsonWriter& json) {
    TCHttpVideoDownload video;
    const char* label = "resolving";
    LONG streamSize = 0; // Save reports bytes, everything else percentages
    video.OnProgress = [&](TCHttpVideoDownload*, LONG value, std::int16_t* cancel) {
        if (!options.saveTo.empty() || !options.coverTo.empty())
            ShowProgress(label, value, cancel, streamSize);
        else if (g_interrupted)
            *cancel = -1;
    };
    Bstr proxy(Utf8ToWide(options.proxy));
    video.SetProxy(proxy.Get());

    HRESULT hr = video.PreOpen(options.address.c_str());
    // Ends each step's progress display with its result name.
    Progress().Finish(ResultName(hr));
    json.Field("preOpen", ResultName(hr));
    Bstr errorBox;
    // Fetched every time but written only on failure.
    video.GetErrorBox(errorBox.Put());
    if (FAILED(hr)) {
        json.Field("errorBox", Text(errorBox.Get()));
        return ExitFor(hr);
    }
    Bstr title, response;
    double duration = 0;
    video.get_Title(title.Put());
    video.get_Duration(&duration);
    video.GetResponseURL(response.Put());
    json.Field("title", Text(title.Get()));
    json.Field("duration", duration);
    json.Field("responseURL", Text(response.Get()));

    video.put_videoFileCurrent(options.variant);
    hr = video.Open(options.address.c_str());
    Progress().Finish(ResultName(hr));
    LONG size = 0;
    // Read even after a failed Open, and reported as it is.
    video.get_Size(&size);
    // Numbers go out as doubles, the writer's only number type.
    json.Field("variant", static_cast<double>(options.variant));
    json.Field("open", ResultName(hr));
    json.Field("streamSize", static_cast<double>(size));
    if (FAILED(hr)) {
        ConnectFailure(video, hr, json);
        return ExitFor(hr);
    }

    int exit = ExitOk;
    if (!options.coverTo.empty()) {
        label = "cover    ";
        hr = video.SaveCover(options.coverTo.c_str());
        Progress().Finish(ResultName(hr));
        json.Field("saveCover", ResultName(hr));
        ConnectFailure(video, hr, json);
        exit = ExitFor(hr);
    }
    if (!options.saveTo.empty() && exit == ExitOk) {
        label = "stream   ";
        // Only now does the callback treat values as bytes of this size.
        streamSize = size;
        hr = video.Save(options.saveTo.c_str());
        Progress().Finish(ResultName(hr));
        json.Field("save", ResultName(hr));
        ConnectFailure(video, hr, json);
        exit = ExitFor(hr);
    }
    return exit;
}

// The title and the entries are written even when Open failed, so a partial list still shows. On
// failure the error text is added and the exit code comes from Open. The cover is saved only after
// a successful Open.
int DescribeList(const Options& options, JsonWriter& json) {
    TCYoutubePlayList list;
    list.OnProgress = [&](TCYoutubePlayList*, LONG value, std::int16_t* cancel) {
        ShowProgress("reading  ", value, cancel);
    };
    Bstr proxy(Utf8ToWide(options.proxy));
    list.SetProxy(proxy.Get());
    HRESULT hr = list.Open(options.address.c_str());
    Progress().Finish(ResultName(hr));
    json.Field("open", ResultName(hr));
    Bstr title, errorBox;
    list.GetTitle(title.Put());
    list.GetErrorBox(errorBox.Put());
    json.Field("title", Text(title.Get()));
    if (FAILED(hr))
        json.Field("errorBox", Text(errorBox.Get()));
    LONG count = 0;
    list.GetLinksCount(&count);
    json.BeginArray("entries");
    for (LONG i = 0; i < count; ++i) {
        Bstr entryTitle, url;
        double duration = 0;
        list.GetLinkTitle(i, entryTitle.Put());
        list.GetLinkURL(i, url.Put());
        list.GetLinkDuration(i, &duration);
        json.BeginObject();
        json.Field("title", Text(entryTitle.Get()));
        json.Field("url", Text(url.Get()));
        json.Field("duration", duration);
        json.EndObject();
    }
    json.EndArray();
    if (FAILED(hr))
        return ExitFor(hr);
    if (!options.coverTo.empty()) {
        hr = list.SaveCover(options.coverTo.c_str());
        json.Field("saveCover", ResultName(hr));
        return ExitFor(hr);
    }
    return ExitOk;
}

} // namespace

int main(int argc, char** argv) {
    // Adopts the environment's locale before any text conversion of the arguments.
    std::setlocale(LC_ALL, "");
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        PrintUsage(stderr);
        return ExitUsage;
    }
    // Installed after parsing, so usage and help are not affected. The handler only sets the flag.
    std::signal(SIGINT, [](int) { g_interrupted = 1; });

    CoInitialize(nullptr);
    int exit = ExitOk;
    // JSON goes to stdout and progress to stderr, so stdout holds exactly one object.
    JsonWriter json(stdout);
    json.BeginObject();
    // The address is in the locale's encoding, as the component takes it.
    json.Field("address", WideToUtf8(NarrowToWide(options.address, CP_ACP)));
    try {
        TCYoutubePlayList classifier;
        LONG kind = ADDR_UNKNOWN;
        // A list object serves only to classify the address. If GetType leaves kind alone, it
        // stays ADDR_UNKNOWN and the address is reported as bad.
        classifier.GetType(options.address.c_str(), &kind);
        json.Field("kind", static_cast<double>(kind));
        json.Field("kindName", KindName(kind));
        // Every other known kind, profiles and responses among them, is read as a list.
        if (kind == ADDR_VIDEO)
            exit = DescribeVideo(options, json);
        else if (kind == ADDR_UNKNOWN || kind == ADDR_UNSUPPORTED)
            exit = ExitBadAddress;
        else
            exit = DescribeList(options, json);
    } catch (const EOleServerError& error) {
        // A component error inside the try is recorded in "error" and gives exit code 8.
        json.Field("error", error.what());
        exit = ExitNoComponent;
    }
    // The object is closed whatever happened above, so the output stays complete JSON.
    json.EndObject();
    std::fputc('\n', stdout);
    CoUninitialize();
    return exit;
}
