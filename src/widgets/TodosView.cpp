#include "widgets/TodosView.hpp"

#include "chrome/Footer.hpp"
#include "chrome/Header.hpp"
#include "style/AppLink.hpp"
#include "style/ClockText.hpp"
#include "style/Palette.hpp"
#include "widgets/ListLimits.hpp"
#include "widgets/SignedInGate.hpp"

namespace kelda {

namespace {

View todoRow(const Glance::Todo& todo, const Environment& environment) {
    const Color muted = Palette::muted(environment.scheme);
    // The small family has no room for times; their clock text is not even worked out there.
    const bool showsTime = environment.family != WidgetFamily::systemSmall && todo.time;
    return link(appLink(todo.href),
                hstack(VerticalAlignment::center, 6,
                       {
                           strokeBorder(Shape::circle(), muted, 1.4).frame(11, 11, Alignment::center()),
                           verbatimText(todo.title.value_or("")).font(Font{12}).lineLimit(1),
                           spacer(0),
                           showsTime ? verbatimText(*clock(todo.time)).font(Font{10.5}).foregroundStyle(muted)
                                     : empty(),
                       }));
}

View nothingDue(const Glance::Todos& todos) {
    const bool hasOverdue = todos.overdue && *todos.overdue >= 1;
    return group({
        spacer(0),
        group({
            localizedText("Nothing due today.").font(Font{13, FontWeight::semibold}),
            hasOverdue ? localizedText("%lld overdue", {*todos.overdue}).font(Font{11}).foregroundStyle(Palette::coral())
                       : empty(),
        })
            .accessibilityElement(),
        spacer(0),
    });
}

View listFace(const Glance::Todos& todos, const GlanceEntry& entry, const Environment& environment) {
    const bool hasItems = todos.items && !todos.items->empty();
    const bool hasBadge = todos.count && *todos.count >= 1;
    const std::function<View(const Glance::Todo&)> row = [&](const Glance::Todo& todo) {
        return todoRow(todo, environment);
    };
    View face = vstack(HorizontalAlignment::leading, 5,
                  {
                      header("Due today", todos.count, environment.scheme),
                      hasItems ? group({forEachOfFirst(todos.items, todoRowLimit(environment.family), row), spacer(0)})
                               : nothingDue(todos),
                      footer(entry, environment.scheme),
                  })
        .widgetUrl(appLink("/todos"));
    // The header's count, said as the keyboard comes to the widget.
    return hasBadge ? face.accessibilitySummary(localizedPhrase("%lld due today", {*todos.count})) : face;
}

View noSectionFace(ColorScheme scheme) {
    return vstack(HorizontalAlignment::leading, std::nullopt,
                  {
                      header("Due today", std::nullopt, scheme),
                      spacer(0),
                      localizedText("Open KELDA for your to-dos.")
                          .font(Font{12})
                          .foregroundStyle(Palette::muted(scheme))
                          .accessibilityElement(),
                  })
        .widgetUrl(appLink("/home"));
}

}  // namespace

View TodosView::body(const Environment& environment) const {
    return gatedFace(entry, environment.scheme, [&](const Glance& glance) {
        return glance.todos ? listFace(*glance.todos, entry, environment) : noSectionFace(environment.scheme);
    });
}

}  // namespace kelda
