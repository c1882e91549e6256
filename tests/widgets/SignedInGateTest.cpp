#include "widgets/SignedInGate.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "FaceTestSupport.hpp"
#include "widgets/NeedsOkView.hpp"
#include "widgets/NextUpView.hpp"
#include "widgets/NumbersView.hpp"
#include "widgets/TodosView.hpp"

namespace kelda {
namespace {

using namespace testing;

TEST(SignedInGate, EveryDataFaceIsSignedOutWithoutUsableData) {
    const std::pair<const char*, std::function<View(const GlanceEntry&, const Environment&)>> faces[] = {
        {"next up", [](const GlanceEntry& e, const Environment& env) { return NextUpView{e}.body(env); }},
        {"to-dos", [](const GlanceEntry& e, const Environment& env) { return TodosView{e}.body(env); }},
        {"numbers", [](const GlanceEntry& e, const Environment& env) { return NumbersView{e}.body(env); }},
        {"needs ok", [](const GlanceEntry& e, const Environment& env) { return NeedsOkView{e}.body(env); }},
    };
    const std::pair<const char*, GlanceEntry> entries[] = {
        {"no snapshot", GlanceEntry{Date{drawingDate}, std::nullopt}},
        {"signed out", entryWith(R"({"signed_in": false, "glance": {"todos": {"count": 2}}})")},
        {"signed in absent", entryWith(R"({"glance": {"todos": {"count": 2}}})")},
        {"no glance", entryWith(R"({"signed_in": true})")},
    };
    for (const auto& [faceName, face] : faces) {
        for (const auto& [entryName, entry] : entries) {
            for (const Environment& environment : {smallLight, mediumDark}) {
                SCOPED_TRACE(std::string(faceName) + ", " + entryName);
                const View view = face(entry, environment);
                EXPECT_EQ(texts(view), std::vector<std::string>{"Open KELDA to sign in"});
                EXPECT_EQ(nodesOf<node::WidgetUrl>(view).size(), 1u);
                EXPECT_EQ(widgetUrl(view), "kelda:///home");
            }
        }
    }
}

TEST(SignedInGate, PassesOnlyASignedInSnapshotWithAGlance) {
    EXPECT_TRUE(signedInGlance(entryWith(R"({"signed_in": true, "glance": {}})")));
    EXPECT_FALSE(signedInGlance(entryWith(R"({"signed_in": true, "glance": null})")));
    EXPECT_FALSE(signedInGlance(entryWith(R"({"signed_in": false, "glance": {}})")));
}

}  // namespace
}  // namespace kelda
