#include "widgets/NextUpView.hpp"

#include "chrome/Footer.hpp"
#include "chrome/Header.hpp"
#include "style/AppLink.hpp"
#include "style/Palette.hpp"
#include "widgets/MiddleDotJoin.hpp"
#include "widgets/SignedInGate.hpp"

namespace kelda {

namespace {

/// The meeting's own link, only when it parses with exactly the scheme "https" as written.
std::optional<Url> joinLink(const std::optional<std::string>& joinUrl) {
    if (!joinUrl) return std::nullopt;
    std::optional<Url> url = Url::parse(*joinUrl);
    if (!url || url->scheme() != "https") return std::nullopt;
    return url;
}

/// The Join button, named with the meeting it joins.
View joinButton(Url destination, const std::optional<std::string>& meeting) {
    return link(std::move(destination), localizedText("Join")
                                            .accessibilityLabel({localizedPhrase("Join"),
                                                                 verbatimPhrase(meeting.value_or(""))})
                                            .font(Font{11.5, FontWeight::bold})
                                            .padding(EdgeSet::horizontal(), 12)
                                            .padding(EdgeSet::vertical(), 4)
                                            .background(fill(Shape::capsule(), Palette::coral()), Alignment::center())
                                            .foregroundStyle(Palette::coralInk()))
        .padding(EdgeSet::onlyTop(), 2);
}

View eventFace(const Glance::Event& event, const Environment& environment) {
    const bool small = environment.family == WidgetFamily::systemSmall;
    const std::string_view day = event.day == "tomorrow" ? "Tomorrow" : "Today";
    const std::optional<Url> join = small ? std::nullopt : joinLink(event.joinUrl);
    // The event is one element the keyboard reaches, its title first.
    std::vector<node::Text> spoken = verbatimPhrases({event.title, event.time, day, event.location});
    return group({
        group({
            verbatimText(event.time.value_or(""))
                .font(Font{small ? 22.0 : 26.0, FontWeight::heavy})
                .foregroundStyle(Palette::coral()),
            verbatimText(event.title.value_or("")).font(Font{13, FontWeight::semibold}).lineLimit(2),
            verbatimText(middleDotJoin({day, event.location}))
                .font(Font{10.5})
                .foregroundStyle(Palette::muted(environment.scheme))
                .lineLimit(1),
        })
            .accessibilityLabel(std::move(spoken))
            .accessibilityElement(),
        join ? joinButton(*join, event.title) : empty(),
    });
}

View connectFace(ColorScheme scheme) {
    return localizedText("Connect Google Calendar in KELDA to see your next meeting.")
        .font(Font{11.5})
        .foregroundStyle(Palette::muted(scheme))
        .accessibilityElement();
}

View emptyFace() {
    return localizedText("Nothing else on your calendar today.")
        .font(Font{12.5, FontWeight::semibold})
        .accessibilityElement();
}

View sectionBody(const std::optional<Glance::NextUp>& nextUp, const Environment& environment) {
    if (!nextUp) return connectFace(environment.scheme);
    if (nextUp->event) return eventFace(*nextUp->event, environment);
    return nextUp->connected == true ? emptyFace() : connectFace(environment.scheme);
}

}  // namespace

View NextUpView::body(const Environment& environment) const {
    return gatedFace(entry, environment.scheme, [&](const Glance& glance) {
        // The click target looks at `connected` alone, even when an event is shown.
        const bool connected = glance.nextUp && glance.nextUp->connected == true;
        return vstack(HorizontalAlignment::leading, 4,
                      {
                          header("Next up", std::nullopt, environment.scheme),
                          spacer(0),
                          sectionBody(glance.nextUp, environment),
                          spacer(0),
                          footer(entry, environment.scheme),
                      })
            .widgetUrl(appLink(connected ? "/home" : "/settings?tab=integrations"));
    });
}

}  // namespace kelda
