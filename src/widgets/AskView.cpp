#include "widgets/AskView.hpp"

#include "chrome/Seal.hpp"
#include "chrome/Shell.hpp"
#include "style/Palette.hpp"

namespace kelda {

namespace {

View arrowMark() {
    return systemImage("arrow.up")
        .font(Font{10, FontWeight::bold})
        .frame(20, 20, Alignment::center())
        .background(fill(Shape::circle(), Palette::coral()), Alignment::center())
        .foregroundStyle(Palette::coralInk());
}

View field(ColorScheme scheme) {
    return hstack(VerticalAlignment::center, std::nullopt,
                  {
                      localizedText("Start a new chat\u2026")
                          .font(Font{11})
                          .foregroundStyle(Palette::muted(scheme))
                          .lineLimit(1),
                      spacer(0),
                      arrowMark(),
                  })
        .padding(EdgeSet::onlyLeading(), 10)
        .padding(EdgeSet::onlyTrailing(), 3)
        .padding(EdgeSet::vertical(), 3)
        .background(fill(Shape::capsule(), Palette::surface(scheme)), Alignment::center())
        .accessibilityElement();
}

}  // namespace

View AskView::body(const Environment& environment) const {
    // A fixed link, not a path inside the application, so it does not go through appLink.
    static const Url newChat = *Url::parse("kelda://ask");
    return shell(environment.scheme, vstack(HorizontalAlignment::leading, 8,
                                            {
                                                seal(34),
                                                spacer(0),
                                                localizedText("Ask KELDA").font(Font{15, FontWeight::heavy}),
                                                field(environment.scheme),
                                            })
                                         .widgetUrl(newChat));
}

}  // namespace kelda
