#include "desktop/support/UrlRecorder.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "desktop/support/Eventually.hpp"

namespace kelda::testing {

namespace {

constexpr const char* desktopFileName = "kelda-url-recorder.desktop";

bool isRecord(const std::filesystem::path& path) {
    return path.filename().string().starts_with("call-") && path.extension() != ".partial";
}

std::vector<std::string> readRecord(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::size_t countEnd = content.find('\n');
    if (countEnd == std::string::npos) throw std::runtime_error("malformed record " + path.string());
    std::vector<std::string> arguments;
    for (std::size_t start = countEnd + 1; start < content.size();) {
        const std::size_t end = content.find('\0', start);
        arguments.push_back(content.substr(start, end - start));
        start = end == std::string::npos ? content.size() : end + 1;
    }
    if (std::to_string(arguments.size()) != content.substr(0, countEnd)) {
        throw std::runtime_error("record " + path.string() + " counts " + content.substr(0, countEnd) +
                                 " arguments but holds " + std::to_string(arguments.size()));
    }
    return arguments;
}

}  // namespace

UrlRecorder::UrlRecorder(const std::filesystem::path& dataHome, const std::filesystem::path& configHome,
                         std::filesystem::path records, const std::vector<std::string>& schemes)
    : records_(std::move(records)) {
    std::filesystem::create_directories(records_);
    std::filesystem::create_directories(dataHome / "applications");
    std::filesystem::create_directories(configHome);
    std::string mimeTypes, defaults = "[Default Applications]\n";
    for (const std::string& scheme : schemes) {
        mimeTypes += "x-scheme-handler/" + scheme + ";";
        defaults += "x-scheme-handler/" + scheme + "=" + desktopFileName + "\n";
    }
    std::ofstream(dataHome / "applications" / desktopFileName)
        << "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=URL recorder\n"
           "Exec=/bin/sh "
        << KELDA_URL_RECORDER << " " << records_.string()
        << " %u\n"
           "NoDisplay=true\n"
           "MimeType="
        << mimeTypes << "\n";
    std::ofstream(configHome / "mimeapps.list") << defaults;
}

std::optional<std::vector<std::string>> UrlRecorder::waitForNewCall(std::chrono::milliseconds timeout) {
    std::optional<std::filesystem::path> found;
    eventually(
        [&] {
            for (const auto& entry : std::filesystem::directory_iterator(records_)) {
                if (isRecord(entry.path()) && seen_.insert(entry.path()).second) found = entry.path();
                if (found) return true;
            }
            return false;
        },
        timeout);
    if (!found) return std::nullopt;
    return readRecord(*found);
}

std::size_t UrlRecorder::callCount() const {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(records_)) count += isRecord(entry.path()) ? 1 : 0;
    return count;
}

}  // namespace kelda::testing
