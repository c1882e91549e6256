// Replays every kept input of every fuzz target through the target's own body: the seed corpus, so
// the bodies run in every test build, and the regressions, each an input a fuzzer once failed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.hpp"

namespace kelda {

namespace {

const std::filesystem::path fuzzFolder = KELDA_FUZZ_FOLDER;

/// One kept input: the target it belongs to and its file.
struct KeptInput {
    FuzzTarget target;
    std::filesystem::path file;
};

/// The files in `folder`, sorted so that the tests keep their names and order; none when it is missing.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void PrintTo(const KeptInput& input, std::ostream* out) { *out << input.file.string(); }

std::vector<KeptInput> keptInputs() {
    std::vector<KeptInput> inputs;
    for (const FuzzTarget& target : fuzzTargets()) {
        for (const char* kind : {"corpus", "regressions"}) {
            for (auto& file : filesIn(fuzzFolder / kind / target.name)) inputs.push_back({target, std::move(file)});
        }
    }
    return inputs;
}

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

/// fuzz/regressions/face-layout/stale.json is named face_layout_regressions_stale_json.
std::string testName(const testing::TestParamInfo<KeptInput>& info) {
    const std::filesystem::path& file = info.param.file;
    std::string name = std::string(info.param.target.name) + "_" + file.parent_path().parent_path().filename().string() +
                       "_" + file.filename().string();
    std::replace_if(name.begin(), name.end(), [](unsigned char byte) { return !std::isalnum(byte); }, '_');
    return name;
}

class FuzzReplay : public testing::TestWithParam<KeptInput> {};

// A broken invariant aborts the process; ctest runs each input in its own, and names the file.
TEST_P(FuzzReplay, PassesTheTargetsChecks) {
    const KeptInput& input = GetParam();
    ASSERT_TRUE(std::filesystem::is_regular_file(input.file));
    input.target.run(contentsOf(input.file));
}

INSTANTIATE_TEST_SUITE_P(KeptInputs, FuzzReplay, testing::ValuesIn(keptInputs()), testName);

TEST(FuzzCorpus, EveryTargetHasSeeds) {
    for (const FuzzTarget& target : fuzzTargets()) {
        SCOPED_TRACE(target.name);
        EXPECT_FALSE(filesIn(fuzzFolder / "corpus" / target.name).empty());
    }
}

}  // namespace

}  // namespace kelda
