/*
 * Checks that texts appear in the language the user's environment asks for, and that the
 * catalogue's source list covers the code that needs it. A test first changes the variables, then
 * calls adoptUserLanguage(), and then looks texts up. The adopted language is state of the process
 * that restoring the variables does not undo, so the tests that change it adopt English again
 * before they end.
 */
#include "platform/Localization.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/View.hpp"
#include "platform/ViewJson.hpp"

namespace kelda {
namespace {

/// Sets environment variables for the life of the object, then puts back what was there.
class EnvironmentScope {
public:
    // The old value is copied into a string because setenv() may invalidate what getenv()
    // returned. Names are kept as bare pointers and must outlive the object, as string literals
    // do.
    EnvironmentScope(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* previous = std::getenv(name);
            previous_.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
            ::setenv(name, value, 1);
        }
    }

    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

    ~EnvironmentScope() {
        for (const auto& [name, previous] : previous_) {
            // A variable that was absent is removed again, not left set to an empty value.
            if (previous) {
                ::setenv(name, previous->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> previous_;
};

/// Chooses the message language as a user would, through LANGUAGE under the plain "C" locale that a
/// bare environment has, and goes back to English after.
class LanguageScope {
public:
    // The member is initialized before the body runs, so adoptUserLanguage() already sees the new
    // variables.
    explicit LanguageScope(const char* language) : environment_{{"LANGUAGE", language}, {"LC_ALL", "C"}} {
        adoptUserLanguage();
    }

    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

    ~LanguageScope() {
        // This body runs before environment_ is destroyed, so LC_ALL is still "C" here and an
        // empty LANGUAGE yields English. The user's own values return only after that.
        const EnvironmentScope english{{"LANGUAGE", ""}};
        adoptUserLanguage();
    }

private:
    EnvironmentScope environment_;
};

TEST(Localization, ShowsTheTranslationOfTheUsersLanguage) {
    struct Case {
        const char* language;
        std::string_view key;
        std::vector<std::int64_t> arguments;
        std::string_view shown;
    };
    // Numbers are put in without grouping, as 1234567 shows. The empty key must stay empty, since
    // gettext answers it with the catalogue's header.
    const Case cases[] = {
        {"de", "Open KELDA to sign in", {}, "Zum Anmelden KELDA öffnen"},
        {"de", "Start a new chat\u2026", {}, "Neuen Chat starten \u2026"},
        {"de", "Today\u2019s numbers", {}, "Zahlen von heute"},
        {"de", "%lld", {12}, "12"},
        {"de", "%lld overdue", {1234567}, "1234567 überfällig"},
        {"de", "Not a key of the catalogue", {}, "Not a key of the catalogue"},
        {"de", "", {}, ""},
        // No English catalogue exists: the key is the English text.
        {"en", "Open KELDA to sign in", {}, "Open KELDA to sign in"},
        {"en", "%lld overdue", {-2}, "-2 overdue"},
        {"en", "", {}, ""},
        // Back to German after English, so no answer is kept from an earlier language.
        {"de", "Join", {}, "Beitreten"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + std::string(c.key));
        const LanguageScope scope(c.language);
        EXPECT_EQ(localizedString(c.key, c.arguments), c.shown);
    }
}

TEST(Localization, LanguageChoosesTheTranslationWhateverTheLocale) {
    struct Case {
        const char* language;
        const char* all;
        const char* lang;
        std::string_view shown;
    };
    // "fr:de" is a list of preferences, and German answers when French has nothing. With LANGUAGE
    // empty, LC_ALL outranks LANG: de_AT wins over en_GB, and "C" gives English despite de_DE.
    const Case cases[] = {
        // glibc's gettext ignores LANGUAGE under C, and from 2.39 on under C.UTF-8 too.
        {"de", "", "C.UTF-8", "Beitreten"},
        {"de", "", "POSIX", "Beitreten"},
        {"de", "", "", "Beitreten"},
        {"fr:de", "", "C.UTF-8", "Beitreten"},
        // A locale that is not generated on this machine still names its language.
        {"", "", "de_DE.UTF-8", "Beitreten"},
        {"", "de_AT.UTF-8@euro", "en_GB.UTF-8", "Beitreten"},
        {"", "C", "de_DE.UTF-8", "Join"},
        {"", "", "C.UTF-8", "Join"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("LANGUAGE=") + c.language + " LC_ALL=" + c.all + " LANG=" + c.lang);
        // LC_MESSAGES ranks between LC_ALL and LANG, so it is blanked lest the machine's own value
        // decide a case.
        const EnvironmentScope environment{{"LANGUAGE", c.language}, {"LC_ALL", c.all}, {"LC_MESSAGES", ""},
                                           {"LANG", c.lang}};
        adoptUserLanguage();
        EXPECT_EQ(localizedString("Join"), c.shown);
    }
    const EnvironmentScope english{{"LANGUAGE", ""}, {"LC_ALL", "C"}};
    adoptUserLanguage();
}

TEST(Localization, LeavesVerbatimTextsAlone) {
    const LanguageScope scope("de");
    // "Join" has a German translation, so a verbatim text that was looked up by mistake would
    // show.
    EXPECT_EQ(viewJson(verbatimText("Join"))["text"], "Join");
    EXPECT_EQ(viewJson(localizedText("Join"))["text"], "Beitreten");
}

// Reads one path per line, skipping blank lines and # comments. A file that cannot be opened gives
// an empty set, which the caller must rule out.
std::set<std::string> listedSources(const std::filesystem::path& potfiles) {
    std::set<std::string> listed;
    std::ifstream file(potfiles);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.front() != '#') listed.insert(line);
    }
    return listed;
}

TEST(Localization, CatalogueListsEverySourceWithLiterals) {
    const std::filesystem::path root = KELDA_SOURCE_ROOT;
    const std::set<std::string> listed = listedSources(root / "po" / "POTFILES");
    ASSERT_FALSE(listed.empty());
    // Matches a call whose first argument starts with a quote, even on the next line, since \s
    // also covers line breaks. A call that passes a variable does not match.
    const std::regex literal(R"((localizedText|localizableKey|localizedPhrase)\s*\(\s*")");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "src")) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp")) continue;
        std::ifstream file(entry.path());
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (!std::regex_search(text, literal)) continue;
        // Relative to the root and with forward slashes, such as src/app/x.cpp, to compare equal
        // to the listed entries.
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        SCOPED_TRACE(relative);
        EXPECT_TRUE(listed.contains(relative));
    }
}

}  // namespace
}  // namespace kelda
