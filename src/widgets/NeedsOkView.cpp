#include "widgets/NeedsOkView.hpp"

#include "chrome/Footer.hpp"
#include "chrome/Header.hpp"
#include "style/AppLink.hpp"
#include "style/HexColor.hpp"
#include "style/Palette.hpp"
#include "widgets/ListLimits.hpp"
#include "widgets/MiddleDotJoin.hpp"
#include "widgets/SignedInGate.hpp"

namespace kelda {

namespace {

using Item = Glance::NeedsOkItem;

View approvalRow(const Item& item, ColorScheme scheme) {
    const std::optional<std::string_view> agentName =
        item.agent && item.agent->name ? std::optional<std::string_view>(*item.agent->name) : std::nullopt;
    const std::optional<std::string_view> agentColor =
        item.agent && item.agent->color ? std::optional<std::string_view>(*item.agent->color) : std::nullopt;
    return link(appLink(item.href),
                hstack(VerticalAlignment::center, 8,
                       {
                           fill(Shape::circle(), hexColor(agentColor)).frame(7, 7, Alignment::center()),
                           vstack(HorizontalAlignment::leading, 0,
                                  {
                                      verbatimText(item.title.value_or(""))
                                          .font(Font{12, FontWeight::semibold})
                                          .lineLimit(1),
                                      verbatimText(middleDotJoin({agentName, item.detail}))
                                          .font(Font{10.5})
                                          .foregroundStyle(Palette::muted(scheme))
                                          .lineLimit(1)
                                          .accessibilityLabel(verbatimPhrases({agentName, item.detail})),
                                  }),
                           spacer(0),
                       })
                    .padding(EdgeSet::horizontal(), 8)
                    .padding(EdgeSet::vertical(), 5)
                    .background(fill(Shape::roundedRectangle(10), Palette::surface(scheme)), Alignment::center()));
}

View smallBody(std::int64_t count, const Item* first, const GlanceEntry& entry, ColorScheme scheme) {
    const bool hasTitle = first && first->title;
    return group({
        spacer(0),
        localizedText("%lld", {count})
            .font(Font{34, FontWeight::heavy})
            .foregroundStyle(count >= 1 ? Palette::coral() : Palette::ink(scheme)),
        verbatimText(hasTitle ? *first->title : "Nothing waiting on you")
            .font(Font{12, FontWeight::semibold})
            .lineLimit(2)
            .accessibilityElement(),
        footer(entry, scheme),
    });
}

View rowsBody(const std::optional<std::vector<Item>>& items, const GlanceEntry& entry, ColorScheme scheme) {
    return group({
        forEachOfFirst<Item>(items, listLimit, [&](const Item& item) { return approvalRow(item, scheme); }),
        spacer(0),
        footer(entry, scheme),
    });
}

View nothingWaiting(ColorScheme scheme) {
    return group({
        spacer(0),
        localizedText("Nothing needs your OK right now.")
            .font(Font{13})
            .foregroundStyle(Palette::muted(scheme))
            .accessibilityElement(),
        spacer(0),
    });
}

}  // namespace

View NeedsOkView::body(const Environment& environment) const {
    return gatedFace(entry, environment.scheme, [&](const Glance& glance) {
        const ColorScheme scheme = environment.scheme;
        const bool small = environment.family == WidgetFamily::systemSmall;
        // The count is the host's own figure, never the length of the list.
        const std::int64_t count = glance.needsOk ? glance.needsOk->count.value_or(0) : 0;
        const std::optional<std::vector<Item>> noItems;
        const auto& items = glance.needsOk ? glance.needsOk->items : noItems;
        const Item* first = items && !items->empty() ? &items->front() : nullptr;

        View body = small                         ? smallBody(count, first, entry, scheme)
                    : items && !items->empty() ? rowsBody(items, entry, scheme)
                                               : nothingWaiting(scheme);
        View face = vstack(HorizontalAlignment::leading, small ? 4.0 : 6.0,
                      {
                          header("Needs your OK", small ? std::nullopt : std::optional(count), scheme),
                          std::move(body),
                      })
            .widgetUrl(small ? appLink(first ? first->href : std::nullopt) : appLink("/home"));
        // The count, said as the keyboard comes to the widget.
        return count >= 1 ? face.accessibilitySummary(localizedPhrase("%lld waiting", {count})) : face;
    });
}

}  // namespace kelda
