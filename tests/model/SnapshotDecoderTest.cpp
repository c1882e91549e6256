#include "model/SnapshotDecoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "model/StreamReader.hpp"

namespace kelda {

void PrintTo(const DecodeFailure& failure, std::ostream* out) { *out << failure.path << ": " << failure.reason; }

namespace {

using Item = Glance::NeedsOkItem;
using Todo = Glance::Todo;

const std::filesystem::path dataFolder = std::filesystem::path(KELDA_TEST_DATA) / "data";

std::string readFixture(std::string_view name) {
    std::ifstream file(dataFolder / name, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

/// Decodes `json` in place from a buffer that holds more bytes after it, which must not be read.
DecodeResult decodeFromLargerBuffer(std::string_view json) {
    const std::string buffer = std::string(json) + std::string(decodePaddingBytes() + 8, 'x');
    return decodeSnapshot(std::string_view(buffer).substr(0, json.size()), buffer.size() - json.size());
}

const std::string bigInteger = "123456789012345678901234567890";

TEST(SnapshotDecoder, fixtureOutcomeFollowsItsName) {
    int fixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const bool accept = name.starts_with("accept-");
        ASSERT_TRUE(accept || name.starts_with("reject-"));
        const std::string json = readFixture(name);
        const DecodeResult result = decodeSnapshot(json);
        EXPECT_EQ(std::holds_alternative<Snapshot>(result), accept);
        EXPECT_EQ(decodeSnapshotOrNothing(json).has_value(), accept);
        EXPECT_EQ(decodeFromLargerBuffer(json), result);
        ++fixtures;
    }
    EXPECT_GT(fixtures, 0);
}

struct AcceptCase {
    std::string_view fixture;
    Snapshot expected;
};

const AcceptCase acceptCases[] = {
    {"accept-empty-object.json", {}},
    {"accept-full.json",
     {.version = 1,
      .writtenAt = 1765000000.25,
      .signedIn = true,
      .glance = Glance{.workspace = Glance::Workspace{.name = "Northwind"},
                       .role = "owner",
                       .unread = 4,
                       .needsOk = Glance::NeedsOk{.count = 1,
                                                  .items = std::vector{Item{
                                                      .title = "Post the reel",
                                                      .detail = "Drafted overnight",
                                                      .agent = Glance::Agent{.name = "Castor", .color = "#8B5CF6"},
                                                      .href = "/approvals/7"}}},
                       .numbers = Glance::Numbers{.period = "This week",
                                                  .items = std::vector{Glance::Number{
                                                      .key = "revenue", .label = "Revenue", .value = "$12.4k"}}},
                       .todos = Glance::Todos{.count = 2,
                                              .overdue = 1,
                                              .items = std::vector{Todo{.title = "Call the lab",
                                                                        .time = "10:30",
                                                                        .overdue = true,
                                                                        .href = "/todos/1"},
                                                                   Todo{.title = "Send invoices", .overdue = false}}},
                       .nextUp = Glance::NextUp{.connected = true,
                                                .event = Glance::Event{.title = "Standup",
                                                                       .time = "2:30 PM",
                                                                       .day = "Today",
                                                                       .location = "Room 4",
                                                                       .joinUrl = "https://meet.example/abc"}}}}},
    {"accept-glance-null.json", {}},
    {"accept-glance-empty.json", {.glance = Glance{}}},
    {"accept-next-up-empty.json", {.glance = Glance{.nextUp = Glance::NextUp{}}}},
    {"accept-nulls-are-absent.json", {.glance = Glance{.todos = Glance::Todos{}, .nextUp = Glance::NextUp{}}}},
    {"accept-written-at-integer.json", {.writtenAt = 1765000000.0}},
    {"accept-todo-items-empty.json", {.glance = Glance{.todos = Glance::Todos{.items = std::vector<Todo>{}}}}},
    {"accept-camel-case-keys.json",
     {.writtenAt = 1.5,
      .signedIn = false,
      .glance = Glance{.needsOk = Glance::NeedsOk{.count = 3},
                       .nextUp = Glance::NextUp{.event = Glance::Event{.joinUrl = "https://meet.example/x"}}}}},
    {"accept-other-spellings.json",
     {.writtenAt = 2.5,
      .signedIn = true,
      .glance =
          Glance{.needsOk = Glance::NeedsOk{}, .nextUp = Glance::NextUp{.event = Glance::Event{.joinUrl = "u"}}}}},
    {"accept-escaped-key.json", {.writtenAt = 7.0, .glance = Glance{.nextUp = Glance::NextUp{}}}},
    {"accept-non-ascii-key.json", {.glance = Glance{.needsOk = Glance::NeedsOk{.count = 2}}}},
    {"accept-unknown-members.json",
     {.signedIn = true,
      .glance = Glance{.todos = Glance::Todos{.items = std::vector{Todo{.title = "A"}}},
                       .nextUp = Glance::NextUp{.connected = false}}}},
    {"accept-value-text-is-data.json",
     {.glance = Glance{.numbers = Glance::Numbers{.period = "ad_spend",
                                                  .items = std::vector{Glance::Number{
                                                      .key = "ad_spend", .label = "AD_SPEND", .value = "join_url"}}}}}},
    {"accept-underscore-edges-match-nothing.json", {}},
    {"accept-last-duplicate-wins.json", {.version = 6, .writtenAt = 2.0}},
    {"accept-integer-boundaries.json",
     {.version = std::numeric_limits<std::int64_t>::max(),
      .glance = Glance{.unread = std::numeric_limits<std::int64_t>::min(), .todos = Glance::Todos{.count = 0}}}},
    {"accept-unchecked-values.json",
     {.glance =
          Glance{.role = "",
                 .unread = -3,
                 .todos = Glance::Todos{.count = -1, .items = std::vector{Todo{.title = "", .time = "not a time"}}}}}},
    {"accept-big-integer-written-at.json", {.writtenAt = 1.2345678901234568e29}},
    {"accept-big-integer-unknown.json",
     {.version = 2, .glance = Glance{.todos = Glance::Todos{.items = std::vector{Todo{.title = "A"}}}}}},
};

TEST(SnapshotDecoder, acceptedFixturesDecodeToTheseRecords) {
    for (const auto& c : acceptCases) {
        SCOPED_TRACE(c.fixture);
        EXPECT_EQ(decodeSnapshot(readFixture(c.fixture)), DecodeResult(c.expected));
    }
}

struct RejectCase {
    std::string_view fixture;
    DecodeFailure expected;
};

const RejectCase rejectCases[] = {
    {"reject-todo-items-null-element.json", {"$.glance.todos.items[2]", "expected an object, found null"}},
    {"reject-todo-items-number-element.json", {"$.glance.todos.items[0]", "expected an object, found a number"}},
    {"reject-todo-items-object.json", {"$.glance.todos.items", "expected an array, found an object"}},
    {"reject-top-level-array.json", {"$", "expected an object, found an array"}},
    {"reject-top-level-null.json", {"$", "expected an object, found null"}},
    {"reject-top-level-string.json", {"$", "expected an object, found a string"}},
    {"reject-glance-array.json", {"$.glance", "expected an object, found an array"}},
    {"reject-workspace-string.json", {"$.glance.workspace", "expected an object, found a string"}},
    {"reject-signed-in-string.json", {"$.signed_in", "expected a boolean, found a string"}},
    {"reject-signed-in-one.json", {"$.signed_in", "expected a boolean, found a number"}},
    {"reject-written-at-string.json", {"$.written_at", "expected a number, found a string"}},
    {"reject-role-number.json", {"$.glance.role", "expected a string, found a number"}},
    {"reject-agent-color-number.json", {"$.glance.needs_ok.items[0].agent.color", "expected a string, found a number"}},
    {"reject-version-boolean.json", {"$.version", "expected an integer, found a boolean"}},
    {"reject-unread-fraction.json", {"$.glance.unread", "expected an integer, found a non-integer number"}},
    // Integer fields take integer literals only, even when a fraction or exponent names an integer.
    {"reject-version-written-with-fraction.json", {"$.version", "expected an integer, found a non-integer number"}},
    {"reject-version-written-with-exponent.json", {"$.version", "expected an integer, found a non-integer number"}},
    {"reject-version-above-int64.json",
     {"$.version", "expected an integer, found an integer outside the signed 64-bit range"}},
    {"reject-unread-below-int64.json",
     {"$.glance.unread", "expected an integer, found an integer outside the signed 64-bit range"}},
    {"reject-count-big-integer.json",
     {"$.glance.needs_ok.count", "expected an integer, found an integer outside the signed 64-bit range"}},
    {"reject-big-integer-then-type-mismatch.json", {"$.glance.role", "expected a string, found a number"}},
    // JSON text never starts with a byte-order mark, whichever simdjson reads it.
    {"reject-byte-order-mark.json", {"$", "not valid JSON: a byte-order mark before the document"}},
    {"reject-byte-order-mark-then-big-integer.json", {"$", "not valid JSON: a byte-order mark before the document"}},
    // Paths name keys as the document writes them.
    {"reject-uppercase-key-string.json", {"$.WRITTEN_AT", "expected a number, found a string"}},
    {"reject-non-ascii-key-number.json", {"$.glance[\"NEEDS_O\u212A\"]", "expected an object, found a number"}},
    {"reject-last-of-six-todos-overdue-string.json", {"$.glance.todos.items[5].overdue", "expected a boolean, found a string"}},
};

TEST(SnapshotDecoder, rejectedFixturesSayWhereAndWhy) {
    for (const auto& c : rejectCases) {
        SCOPED_TRACE(c.fixture);
        EXPECT_EQ(decodeSnapshot(readFixture(c.fixture)), DecodeResult(c.expected));
    }
}

TEST(SnapshotDecoder, bytesThatAreNotJsonAreRejectedAsSuch) {
    constexpr std::string_view fixtures[] = {
        "reject-empty-document.json",
        "reject-trailing-garbage.json",
        "reject-two-documents.json",
        "reject-truncated.json",
        "reject-invalid-utf8.json",
        "reject-invalid-json-in-unknown-member.json",
        "reject-invalid-literal-in-unknown-member.json",
        "reject-big-integer-then-invalid-literal.json",
        "reject-big-integer-then-trailing-garbage.json",
        "reject-big-integer-then-second-document.json",
        "reject-big-integer-then-closing-brace.json",
        "reject-big-integer-then-truncated.json",
        "reject-big-integer-then-malformed-number.json",
        "reject-big-integer-then-string-then-colon.json",
        "reject-big-integer-then-field-string-then-colon.json",
    };
    for (const auto fixture : fixtures) {
        SCOPED_TRACE(fixture);
        const DecodeResult result = decodeSnapshot(readFixture(fixture));
        ASSERT_TRUE(std::holds_alternative<DecodeFailure>(result));
        EXPECT_TRUE(std::get<DecodeFailure>(result).reason.starts_with("not valid JSON: "))
            << std::get<DecodeFailure>(result).reason;
    }
}

enum class Container { array, object };

/// A document whose ignored member `extra` nests containers so that the deepest one is at `depth`,
/// counting the top-level object as 1.
std::string nestedDocument(Container container, int depth, std::string_view before) {
    const auto inner = static_cast<std::size_t>(depth - 1);
    std::string json = "{" + std::string(before) + "\"extra\":";
    if (container == Container::array) return json + std::string(inner, '[') + std::string(inner, ']') + "}";
    for (std::size_t level = 1; level < inner; ++level) json += "{\"a\":";
    return json + "{}" + std::string(inner, '}');
}

TEST(SnapshotDecoder, nestingIsLimitedWithoutCrashing) {
    struct Case {
        int depth;
        std::string before;
        std::optional<DecodeFailure> failure;
    };
    const std::string bigIntegerFirst = "\"written_at\":" + bigInteger + ",";
    const Case cases[] = {
        {1024, "", std::nullopt},
        {1025, "", DecodeFailure{"$", "nested too deep"}},
        {100'000, "", DecodeFailure{"$", "nested too deep"}},
        // The same limit holds when an integer beyond 64 bits sends the document down the slower path.
        {1024, bigIntegerFirst, std::nullopt},
        {1025, bigIntegerFirst, DecodeFailure{"$.extra", "nested too deep"}},
        {100'000, bigIntegerFirst, DecodeFailure{"$.extra", "nested too deep"}},
    };
    for (const auto container : {Container::array, Container::object}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (container == Container::array ? "arrays " : "objects ") << c.depth << " " << c.before);
            const DecodeResult result = decodeSnapshot(nestedDocument(container, c.depth, c.before));
            if (c.failure) {
                EXPECT_EQ(result, DecodeResult(*c.failure));
            } else {
                EXPECT_TRUE(std::holds_alternative<Snapshot>(result));
            }
        }
    }
}

TEST(SnapshotDecoder, readsNothingPastTheDocument) {
    const std::string documents[] = {R"({"version":1})", R"({"written_at":)" + bigInteger + "}"};
    for (const auto& json : documents) {
        SCOPED_TRACE(json);
        const std::string buffer = json + " x}" + std::string(decodePaddingBytes(), 'x');
        const std::string_view view = std::string_view(buffer).substr(0, json.size());
        const DecodeResult expected = decodeSnapshot(json);
        ASSERT_TRUE(std::holds_alternative<Snapshot>(expected));
        EXPECT_EQ(decodeSnapshot(view), expected);
        EXPECT_EQ(decodeSnapshot(view, buffer.size() - json.size()), expected);
    }
}

/// Hands `json` out `piece` bytes at a time.
ByteSource inPieces(std::string_view json, std::size_t piece) {
    return [json, piece, offset = std::size_t{0}](std::span<char> buffer) mutable {
        const std::size_t size = std::min({piece, buffer.size(), json.size() - offset});
        json.copy(buffer.data(), size, offset);
        offset += size;
        return size;
    };
}

/// Documents from 16 MiB on take another reader, which reads strings in place; leading blanks carry
/// a document past that size without changing what it says.
std::string pastLargeSize(std::string_view json) {
    std::string large;
    const std::size_t blanks = (std::size_t{16} << 20) + 1;
    large.reserve(blanks + json.size() + decodePaddingBytes());
    large.append(blanks, ' ');
    large.append(json);
    return large;
}

/// What the readers other than the DOM handle in their own ways: escapes in keys and strings, and
/// nesting.
std::vector<std::string> escapesAndNesting() {
    return {
        R"({"glance":{"todos":{"items":[{"ti\u0074le":"a \"quoted\" t\u00eftle\n","href":"/\/x"},{"title":""}]}}})",
        R"({"glance":{"role":"bad \q escape"}})",
        R"({"glance":{"ro\qle":"bad escape in a key"}})",
        R"({"glance":{"role":"unended \"})",
        nestedDocument(Container::array, 1024, ""),
        nestedDocument(Container::object, 1025, ""),
        nestedDocument(Container::array, 1025, "\"written_at\":" + bigInteger + ","),
    };
}

TEST(SnapshotDecoder, largeDocumentsDecodeAsSmallOnesDo) {
    std::vector<std::string> documents;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder)) {
        std::string json = readFixture(entry.path().filename().string());
        // Blanks put before a byte-order mark would take it from the start, where only it is one.
        if (!json.starts_with("\xEF\xBB\xBF")) documents.push_back(std::move(json));
    }
    const auto apart = escapesAndNesting();
    documents.insert(documents.end(), apart.begin(), apart.end());
    for (const auto& json : documents) {
        SCOPED_TRACE(json.substr(0, 200));
        const DecodeResult expected = decodeSnapshot(json);
        EXPECT_EQ(decodeSnapshot(pastLargeSize(json)), expected);
    }
}

/// A list long enough that many batches of tokens are handed over while it is still being read.
std::string longTodoList() {
    std::string json = R"({"glance":{"todos":{"count":200000,"items":[)";
    for (int index = 0; index < 200'000; ++index) {
        json += (index > 0 ? "," : "") + std::string(R"({"title":"Call \"lab\" )") + std::to_string(index) +
                R"(","t\u0069me":"10:30","overdue":)" + (index % 7 == 0 ? "true" : "false") + "}";
    }
    json += "]}}}";
    return json;
}

TEST(SnapshotDecoder, aLongStreamedListDecodesWhole) {
    const std::string json = longTodoList();
    const DecodeResult result = decodeStreaming(inPieces(json, 65536), {});
    EXPECT_EQ(result, decodeSnapshot(json));
    const auto* snapshot = std::get_if<Snapshot>(&result);
    ASSERT_TRUE(snapshot && snapshot->glance && snapshot->glance->todos && snapshot->glance->todos->items);
    const auto& items = *snapshot->glance->todos->items;
    ASSERT_EQ(items.size(), 200'000u);
    for (const int index : {0, 1, 7, 99'999, 199'999}) {
        SCOPED_TRACE(index);
        const auto& item = items[static_cast<std::size_t>(index)];
        EXPECT_EQ(item.title, "Call \"lab\" " + std::to_string(index));
        EXPECT_EQ(item.time, "10:30");
        EXPECT_EQ(item.overdue, index % 7 == 0);
    }
}

TEST(SnapshotDecoder, keptItemsCutTheListsAndStillCheckEveryItem) {
    using Number = Glance::Number;
    const KeptItems kept{.needsOk = 1, .numbers = 3, .todos = 4};
    struct Case {
        std::string_view fixture;
        DecodeResult expected;
    };
    const Case cases[] = {
        // The first items of each list, the counts as the document says them.
        {"accept-long-lists.json",
         Snapshot{.glance = Glance{.needsOk = Glance::NeedsOk{.count = 9, .items = std::vector{Item{.title = "a1"}}},
                                   .numbers = Glance::Numbers{.items = std::vector{Number{.key = "n1"}, Number{.key = "n2"},
                                                                                   Number{.key = "n3"}}},
                                   .todos = Glance::Todos{.count = 7,
                                                          .overdue = 2,
                                                          .items = std::vector{Todo{.title = "t1"}, Todo{.title = "t2"},
                                                                               Todo{.title = "t3"}, Todo{.title = "t4"}}}}}},
        {"accept-todo-items-empty.json", Snapshot{.glance = Glance{.todos = Glance::Todos{.items = std::vector<Todo>{}}}}},
        // A bad item past those kept rejects the document as it does when every item is kept.
        {"reject-last-of-six-todos-overdue-string.json",
         DecodeFailure{"$.glance.todos.items[5].overdue", "expected a boolean, found a string"}},
        {"reject-todo-items-null-element.json", DecodeFailure{"$.glance.todos.items[2]", "expected an object, found null"}},
        {"reject-agent-color-number.json",
         DecodeFailure{"$.glance.needs_ok.items[0].agent.color", "expected a string, found a number"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string json = readFixture(c.fixture);
        EXPECT_EQ(decodeSnapshot(json, 0, kept), c.expected);
        // The on-demand reader, for a large document, and the streaming one cut and check alike.
        EXPECT_EQ(decodeSnapshot(pastLargeSize(json), 0, kept), c.expected);
        const DecodeResult streamed = decodeStreaming(inPieces(json, 7), kept);
        if (std::holds_alternative<Snapshot>(c.expected)) {
            EXPECT_EQ(streamed, c.expected);
        } else {
            EXPECT_TRUE(std::holds_alternative<DecodeFailure>(streamed));
        }
    }
}

TEST(SnapshotDecoder, streamedDocumentsDecodeAsWholeOnesDo) {
    std::vector<std::string> documents;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder)) {
        documents.push_back(readFixture(entry.path().filename().string()));
    }
    // What the other readers settle in their own ways besides: a NUL byte, which the parser underneath
    // takes for the end of its input; escapes and bytes that are not text; numbers at their limits.
    using namespace std::string_literals;
    documents.insert(documents.end(), {
        "{}\0"s,
        "{\"version\":1}\0 }"s,
        "{\"glance\":{\"role\":\"a\0b\"}}"s,
        "\xEF\xBB\xBF{}",
        "\xEF{}",
        R"({"glance":{"role":"\uDC00"}})",
        R"({"glance":{"role":"\uD800"}})",
        R"({"glance":{"role":"\uD800\u0041"}})",
        R"({"glance":{"role":"\uD83D\uDE00 \u0000"}})",
        "{\"glance\":{\"role\":\"\x7F\x01\"}}",
        "{\"glance\":{\"role\":\"\xED\xA0\x80\"}}",
        "{\"glance\":{\"role\":\"\xC0\xAF\"}}",
        R"({"version":-0,"written_at":-0})",
        R"({"written_at":-0.0})",
        R"({"written_at":1e-400,"x":0e92233720368547758077})",
        R"({"written_at":18446744073709551615})",
        R"({"written_at":-123456789012345678901234567890e-10})",
        R"({"x":1e400})",
        R"({"version":9223372036854775807,"unread":-9223372036854775808})",
        R"({"version":18446744073709551616})",
        R"({"version":-9223372036854775809})",
        R"({"version":1E2})",
        R"({"x":01})",
        R"({"x":[1,]})",
        R"({"x":{"a":1,}})",
        " \t\r\n{} \t\r\n",
        "{} x",
        nestedDocument(Container::array, 1025, ""),
        nestedDocument(Container::object, 1024, ""),
    });
    const auto apart = escapesAndNesting();
    documents.insert(documents.end(), apart.begin(), apart.end());
    const KeptItems fewKept{.needsOk = 1, .numbers = 0, .todos = 2};
    for (const auto& json : documents) {
        SCOPED_TRACE(testing::PrintToString(json.substr(0, 200)));
        for (const KeptItems& kept : {KeptItems{}, fewKept}) {
            const DecodeResult expected = decodeSnapshot(json, 0, kept);
            // Pieces of one byte and of a few put every token across the pieces' edges somewhere.
            for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
                SCOPED_TRACE(piece);
                const DecodeResult streamed = decodeStreaming(inPieces(json, piece), kept);
                if (const auto* snapshot = std::get_if<Snapshot>(&expected)) {
                    EXPECT_EQ(streamed, DecodeResult(*snapshot));
                } else {
                    EXPECT_TRUE(std::holds_alternative<DecodeFailure>(streamed));
                }
            }
        }
    }
}

TEST(SnapshotDecoder, aStreamedDocumentRefusedEarlyIsReadNoFurther) {
    // A fault in the first item of a list that never ends: the reading must stop with the decoding.
    const std::string head = R"({"glance":{"todos":{"items":[{"title":1},)";
    std::size_t offset = 0;
    int asked = 0;
    const ByteSource endless = [&](std::span<char> buffer) {
        ++asked;
        for (char& byte : buffer) {
            byte = offset < head.size() ? head[offset] : std::string_view("{},")[(offset - head.size()) % 3];
            ++offset;
        }
        return buffer.size();
    };
    const DecodeResult result = decodeStreaming(endless, {});
    EXPECT_EQ(result, DecodeResult(DecodeFailure{"$.glance.todos.items[0].title", "expected a string, found a number"}));
    // The parser runs ahead of the decoder by a few batches of tokens at most.
    EXPECT_LT(asked, 100);
}

TEST(SnapshotDecoder, threadsDecodeIndependently) {
    const std::string full = readFixture("accept-full.json");
    const std::string big = readFixture("accept-big-integer-unknown.json");
    const DecodeResult fullResult = decodeSnapshot(full);
    const DecodeResult bigResult = decodeSnapshot(big);
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (std::size_t index = 0; index < mismatches.size(); ++index) {
        threads.emplace_back([&, index] {
            for (int round = 0; round < 200; ++round) {
                const bool same =
                    index % 2 == 0 ? decodeSnapshot(full) == fullResult : decodeSnapshot(big) == bigResult;
                if (!same) ++mismatches[index];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace kelda
