#include "widgets/NumbersView.hpp"

#include <limits>

#include "chrome/Footer.hpp"
#include "chrome/Header.hpp"
#include "platform/Localization.hpp"
#include "style/AppLink.hpp"
#include "style/Palette.hpp"
#include "widgets/ListLimits.hpp"
#include "widgets/SignedInGate.hpp"

namespace kelda {

namespace {

constexpr std::string_view absentValue = "\u2014";

/// A value above its label; values shrink to `minimumScale` of their size rather than wrap.
View figure(const Glance::Number& number, ColorScheme scheme, double spacing, Font valueFont, double minimumScale,
            double labelSize) {
    return vstack(HorizontalAlignment::leading, spacing,
                  {
                      verbatimText(number.value.value_or(std::string(absentValue)))
                          .font(valueFont)
                          .lineLimit(1)
                          .minimumScaleFactor(minimumScale),
                      verbatimText(number.label.value_or(""))
                          .font(Font{labelSize})
                          .foregroundStyle(Palette::muted(scheme))
                          .lineLimit(1),
                  });
}

/// The figure as the keyboard reaches it: one element, its label before its value, "Revenue, $4,280".
View reachable(View figure, const Glance::Number& number) {
    return figure
        .accessibilityLabel({verbatimPhrase(number.label.value_or("")),
                             verbatimPhrase(number.value.value_or(std::string(absentValue)))})
        .accessibilityElement();
}

View smallFigure(const Glance::Number& number, ColorScheme scheme) {
    return reachable(figure(number, scheme, 0, Font{17, FontWeight::heavy}, 0.7, 10), number);
}

View tile(const Glance::Number& number, ColorScheme scheme) {
    return reachable(figure(number, scheme, 2, Font{20, FontWeight::heavy}, 0.6, 10.5)
                         .frame(node::FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(),
                                                    .alignment = Alignment::leading()})
                         .padding(EdgeSet::all(), 10)
                         .background(fill(Shape::roundedRectangle(12), Palette::surface(scheme)), Alignment::center()),
                     number);
}

View notice(std::string key, Font font, ColorScheme scheme) {
    return group({
        spacer(0),
        localizedText(std::move(key)).font(font).foregroundStyle(Palette::muted(scheme)).accessibilityElement(),
        spacer(0),
    });
}

View numbersBody(const Glance& glance, const Environment& environment) {
    const ColorScheme scheme = environment.scheme;
    if (!glance.numbers) return notice(localizableKey("Numbers are for owners and admins."), Font{12}, scheme);
    // Figures stamped with any other period are not today's yet.
    const bool forToday = glance.numbers->period == "today" && glance.numbers->items;
    if (!forToday || glance.numbers->items->empty()) {
        return notice(localizableKey("No numbers for today yet"), Font{12.5, FontWeight::medium}, scheme);
    }
    if (environment.family == WidgetFamily::systemSmall) {
        return forEachOfFirst<Glance::Number>(glance.numbers->items, listLimit,
                                              [&](const Glance::Number& number) { return smallFigure(number, scheme); });
    }
    return group({
        spacer(0),
        hstack(VerticalAlignment::center, 6,
               {forEachOfFirst<Glance::Number>(glance.numbers->items, listLimit,
                                               [&](const Glance::Number& number) { return tile(number, scheme); })}),
        spacer(0),
    });
}

}  // namespace

View NumbersView::body(const Environment& environment) const {
    return gatedFace(entry, environment.scheme, [&](const Glance& glance) {
        const bool small = environment.family == WidgetFamily::systemSmall;
        return vstack(HorizontalAlignment::leading, 6,
                      {
                          header(small ? "Today" : "Today\u2019s numbers", std::nullopt, environment.scheme),
                          numbersBody(glance, environment),
                          footer(entry, environment.scheme),
                      })
            .widgetUrl(appLink("/numbers"));
    });
}

}  // namespace kelda
