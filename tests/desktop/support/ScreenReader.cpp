#include "desktop/support/ScreenReader.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "desktop/support/AccessibilityBus.hpp"
#include "desktop/support/Eventually.hpp"
#include "desktop/support/FileChanges.hpp"

namespace kelda::testing {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view speechLead = "SPEECH OUTPUT: '";

// A voice that plays nothing: speech-dispatcher's dummy module, its only one, into libao, whose
// null driver takes the sound and plays it nowhere.
constexpr std::string_view speechSettings = R"(AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "libao"
)";
constexpr std::string_view nullAudio = "default_driver=null\n";

// Orca's preferences: no echo of the keys the test presses, so that the transcript holds what the
// widgets say. Orca 43 and 48 read the same file.
constexpr std::string_view orcaSettings = R"({
  "general": {"enableKeyEcho": false, "enableEchoByWord": false, "enableEchoByCharacter": false,
              "enableTutorialMessages": false},
  "profiles": {"default": {"profile": ["Default", "default"], "enableKeyEcho": false,
                           "enableTutorialMessages": false, "pronunciations": {}, "keybindings": {}}},
  "pronunciations": {},
  "keybindings": {}
}
)";

// Orca loads this from its preferences folder as it starts: its transcript then reaches the file a
// line at a time, rather than in blocks of several kilobytes written whenever the buffer fills.
constexpr std::string_view orcaCustomizations = R"(from orca import debug
if debug.debugFile:
    debug.debugFile.reconfigure(line_buffering=True)
)";

bool executable(const char* path) { return ::access(path, X_OK) == 0; }

/// How Orca is started. It refuses to start beside another Orca of the same user anywhere on the
/// machine, which it finds by process name: in a process namespace of its own (root may make one)
/// it sees only itself, so that tests, and other sessions, can run one each.
std::vector<std::string> orcaCommand() {
    static const bool ownNamespace =
        runToCompletion({{"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "/bin/true"}, {}}, 10s).status ==
        ExitStatus::exited(0);
    if (!ownNamespace) return {"/usr/bin/orca"};
    return {"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "/usr/bin/orca"};
}

}  // namespace

std::optional<std::string> spokenText(const std::string& line) {
    const std::size_t lead = line.find(speechLead);
    if (lead == std::string::npos) return std::nullopt;
    const std::size_t start = lead + speechLead.size();
    // The text ends at the quote that the voice settings ({…}) or nothing at all follow.
    for (std::size_t end = line.find('\'', start); end != std::string::npos; end = line.find('\'', end + 1)) {
        const std::string rest = line.substr(end + 1);
        const std::size_t next = rest.find_first_not_of(' ');
        if (next == std::string::npos || rest[next] == '{' || rest[next] == '[') return line.substr(start, end - start);
    }
    return std::nullopt;
}

bool ScreenReader::installed() { return executable("/usr/bin/orca") && executable("/usr/bin/speech-dispatcher"); }

ScreenReader::ScreenReader(const std::map<std::string, std::string>& environment, const std::filesystem::path& folder)
    : transcript_(folder / "orca-transcript.txt") {
    const std::filesystem::path speechFolder = folder / "speech-dispatcher";
    const std::filesystem::path preferences = folder / "orca-preferences";
    std::filesystem::create_directories(speechFolder);
    std::filesystem::create_directories(preferences);
    writeText(speechFolder / "speechd.conf", speechSettings);
    writeText(preferences / "user-settings.conf", orcaSettings);
    writeText(preferences / "orca-customizations.py", orcaCustomizations);
    writeText(std::filesystem::path(environment.at("HOME")) / ".libao", nullAudio);
    const std::string socket = (speechFolder / "speechd.sock").string();

    std::map<std::string, std::string> speaking = environment;
    // Orca's speech client goes to this server rather than starting one that would outlive the test.
    speaking["SPEECHD_ADDRESS"] = "unix_socket:" + socket;
    speech_.emplace(Command{{"/usr/bin/speech-dispatcher", "--run-single", "--timeout", "0", "--communication-method",
                             "unix_socket", "--socket-path", socket, "--config-dir", speechFolder.string(),
                             "--log-dir", speechFolder.string()},
                            speaking});
    if (!eventually([&] { return std::filesystem::exists(socket) || !speech_->running(); }, 30s) ||
        !speech_->running()) {
        throw std::runtime_error("speech-dispatcher did not come up: " + speech_->errors().text());
    }
    std::vector<std::string> orca = orcaCommand();
    orca.insert(orca.end(), {"--debug-file", transcript_.string(), "--user-prefs", preferences.string()});
    orca_.emplace(Command{orca, speaking});
    // Orca 48 says it is on before it looks once for the active window and then registers for the
    // events it presents: a window activated in between is neither found nor heard, and stays
    // active, so that activating it again tells no one anything. Orca's own application joins the
    // desktop once its main loop runs, after it registered; from then on it hears what happens.
    const auto joined = [&] {
        const std::vector<std::string> applications = accessibleApplications(environment);
        return std::ranges::find(applications, "orca") != applications.end();
    };
    const bool listening = waitFor([](const std::string& said) { return said == "Screen reader on."; }, 0, 60s) &&
                           eventually([&] { return joined() || !orca_->running(); }, 30s) && orca_->running();
    if (!listening) {
        const std::string transcript = std::filesystem::exists(transcript_) ? readText(transcript_) : "";
        throw std::runtime_error("Orca did not come up: " + orca_->output().text() + orca_->errors().text() + "\n" +
                                 transcript.substr(transcript.size() - std::min<std::size_t>(transcript.size(), 4000)));
    }
}

ScreenReader::~ScreenReader() {
    if (orca_) orca_->stop(SIGTERM, 5s);
    if (speech_) speech_->stop(SIGTERM, 5s);
    // Orca's whole transcript tells why it said what it said, or nothing.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test && ::testing::Test::HasFailure() && std::filesystem::exists(transcript_)) {
        const std::filesystem::path kept = std::filesystem::absolute("desktop-failures") /
                                           (std::string(test->test_suite_name()) + "." + test->name() + "-orca.txt");
        std::error_code ignored;
        std::filesystem::create_directories(kept.parent_path(), ignored);
        std::filesystem::copy_file(transcript_, kept, std::filesystem::copy_options::overwrite_existing, ignored);
        std::cerr << "Orca's transcript: " << kept.string() << "\n";
    }
}

std::vector<std::string> ScreenReader::spoken() const {
    std::vector<std::string> said;
    std::ifstream file(transcript_);
    for (std::string line; std::getline(file, line);) {
        if (auto text = spokenText(line)) said.push_back(std::move(*text));
    }
    return said;
}

std::optional<std::string> ScreenReader::waitFor(const std::function<bool(const std::string&)>& matches,
                                                 std::size_t from, std::chrono::milliseconds timeout) const {
    std::optional<std::string> found;
    eventually(
        [&] {
            const std::vector<std::string> said = spoken();
            for (std::size_t index = from; index < said.size() && !found; ++index) {
                if (matches(said[index])) found = said[index];
            }
            return found.has_value();
        },
        timeout);
    return found;
}

std::string ScreenReader::spokenSince(std::size_t from) const {
    std::ostringstream text;
    const std::vector<std::string> said = spoken();
    for (std::size_t index = from; index < said.size(); ++index) text << "  \"" << said[index] << "\"\n";
    return text.str();
}

}  // namespace kelda::testing
