#include "app/CommandOptions.hpp"

#include <CLI/CLI.hpp>
#include <string>

namespace kelda {

const CLI::Validator& nonEmptyPath() {
    static const CLI::Validator validator(
        [](const std::string& text) { return text.empty() ? "expected a path, not an empty one" : std::string(); }, "",
        "path");
    return validator;
}

void RequestFlags::addTo(CLI::App& command) {
    CLI::Option* previewFlag = command.add_flag("--preview", preview, "The gallery entry");
    command.add_flag("--placeholder", placeholder, "The placeholder entry")->excludes(previewFlag);
}

}  // namespace kelda
