#include "desktop/windows/AccessibleWidget.hpp"

#include <gtk/gtk-a11y.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "desktop/display/LaunchContext.hpp"
#include "desktop/session/LinkOpener.hpp"
#include "utility/glib/GlibHandles.hpp"

// GObject types for ATK: a window's accessible that lists the face's texts and links, which GTK's
// accessibility bridge then offers on the accessibility bus. They live in the global namespace,
// as GObject's type macros expect.

namespace {

/// What a window's accessible holds between two faces.
struct FaceChildren {
    /// The face's texts and links, in reading order, and the widget's URL.
    kelda::AccessibleContent content;
    /// An object for each of the content's elements, made once assistive technology first looks.
    std::vector<kelda::GObjectPointer<AtkObject>> children;
    bool listed = false;
};

}  // namespace

// One text or link of the face: a label, or the base of a link.
struct KeldaAccessibleElement {
    AtkObject parent;
    kelda::AccessibleElement* element;
    gint index;
    /// Set once a new face replaced it: assistive technology holding on to it learns it is gone.
    gboolean defunct;
};
struct KeldaAccessibleElementClass {
    AtkObjectClass parent_class;
};

// A link: focusable, with one action that opens its URL.
struct KeldaAccessibleLink {
    KeldaAccessibleElement parent;
    gboolean focused;
};
struct KeldaAccessibleLinkClass {
    KeldaAccessibleElementClass parent_class;
};

// The window's accessible: GTK's own for windows, with the face's elements as its children and
// the widget's URL as its action.
struct KeldaWidgetAccessible {
    GtkWindowAccessible parent;
    FaceChildren* face;
};
struct KeldaWidgetAccessibleClass {
    GtkWindowAccessibleClass parent_class;
};

static void elementComponentInit(AtkComponentIface* component);
static void openActionInit(AtkActionIface* action);

G_DEFINE_TYPE_WITH_CODE(KeldaAccessibleElement, kelda_accessible_element, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, elementComponentInit))
G_DEFINE_TYPE_WITH_CODE(KeldaAccessibleLink, kelda_accessible_link, kelda_accessible_element_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, openActionInit))
G_DEFINE_TYPE_WITH_CODE(KeldaWidgetAccessible, kelda_widget_accessible, GTK_TYPE_WINDOW_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, openActionInit))

namespace {

KeldaAccessibleElement* asElement(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, kelda_accessible_element_get_type(), KeldaAccessibleElement);
}

KeldaAccessibleLink* asLink(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, kelda_accessible_link_get_type(), KeldaAccessibleLink);
}

KeldaWidgetAccessible* asWidgetAccessible(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, kelda_widget_accessible_get_type(), KeldaWidgetAccessible);
}

/// The window an element of the face belongs to; none once the window is gone.
GtkWidget* windowOf(AtkObject* element) {
    AtkObject* parent = atk_object_get_parent(element);
    return parent && GTK_IS_ACCESSIBLE(parent) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(parent)) : nullptr;
}

/// A new accessible object for `element`, at `index` among the window's children.
AtkObject* newChild(KeldaWidgetAccessible* accessible, const kelda::AccessibleElement& element, std::size_t index) {
    const bool isLink = element.role == kelda::AccessibleElement::Role::link;
    auto* child = ATK_OBJECT(
        g_object_new(isLink ? kelda_accessible_link_get_type() : kelda_accessible_element_get_type(), nullptr));
    asElement(child)->element = new kelda::AccessibleElement(element);
    asElement(child)->index = static_cast<gint>(index);
    atk_object_set_role(child, isLink ? ATK_ROLE_LINK : ATK_ROLE_LABEL);
    atk_object_set_name(child, element.name.c_str());
    atk_object_set_parent(child, ATK_OBJECT(accessible));
    return child;
}

/// Lets go of a child that left the face and the list of children, telling assistive technology.
void dropChild(KeldaWidgetAccessible* accessible, kelda::GObjectPointer<AtkObject> child, std::size_t index) {
    asElement(child.get())->defunct = TRUE;
    g_signal_emit_by_name(accessible, "children-changed::remove", static_cast<guint>(index), child.get());
}

/// Drops the accessible's children from `count` on, last first.
void dropChildrenFrom(KeldaWidgetAccessible* accessible, std::size_t count) {
    std::vector<kelda::GObjectPointer<AtkObject>>& children = accessible->face->children;
    while (children.size() > count) {
        kelda::GObjectPointer<AtkObject> child = std::move(children.back());
        children.pop_back();
        dropChild(accessible, std::move(child), children.size());
    }
}

/// Makes the objects for the face's texts and links, the first time assistive technology looks at the
/// window or the keyboard focus reaches a link. Until then no one can hear of them, and a desktop
/// of widgets need not make and keep an object for every text of every face on every window.
void listChildren(KeldaWidgetAccessible* accessible) {
    FaceChildren& face = *accessible->face;
    if (face.listed) return;
    face.listed = true;
    for (std::size_t index = 0; index < face.content.elements.size(); ++index) {
        face.children.emplace_back(newChild(accessible, face.content.elements[index], index));
    }
}

/// Makes `content` the accessible's children and default action, telling assistive technology once
/// it has looked. A child that says the same as before in the same place stays, so that a screen
/// reader keeps its place on it and hears only what changed.
void replaceChildren(KeldaWidgetAccessible* accessible, kelda::AccessibleContent content) {
    accessible->face->content = std::move(content);
    if (!accessible->face->listed) return;
    const kelda::AccessibleContent& shown = accessible->face->content;
    std::vector<kelda::GObjectPointer<AtkObject>>& children = accessible->face->children;
    dropChildrenFrom(accessible, shown.elements.size());
    for (std::size_t index = 0; index < shown.elements.size(); ++index) {
        const kelda::AccessibleElement& element = shown.elements[index];
        const auto offset = static_cast<std::ptrdiff_t>(index);
        if (index < children.size()) {
            if (*asElement(children[index].get())->element == element) continue;
            kelda::GObjectPointer<AtkObject> replaced = std::move(children[index]);
            children.erase(children.begin() + offset);
            dropChild(accessible, std::move(replaced), index);
        }
        children.emplace(children.begin() + offset, newChild(accessible, element, index));
        g_signal_emit_by_name(accessible, "children-changed::add", static_cast<guint>(index), children[index].get());
    }
    g_signal_emit_by_name(accessible, "visible-data-changed");
}

/// The URL an object's one action opens: a link's, or the widget's for the window; none when there
/// is nothing to open.
const std::string* openedUrl(AtkAction* action) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(action, kelda_widget_accessible_get_type())) {
        const std::optional<std::string>& url = asWidgetAccessible(action)->face->content.widgetUrl;
        return url ? &*url : nullptr;
    }
    const KeldaAccessibleElement* element = asElement(action);
    return element->defunct || !element->element->url ? nullptr : &*element->element->url;
}

}  // namespace

// ---- Elements

static void kelda_accessible_element_init(KeldaAccessibleElement*) {}

static void elementFinalize(GObject* object) {
    delete asElement(object)->element;
    G_OBJECT_CLASS(kelda_accessible_element_parent_class)->finalize(object);
}

static gint elementIndexInParent(AtkObject* object) { return asElement(object)->index; }

static AtkStateSet* elementStates(AtkObject* object) {
    AtkStateSet* states = ATK_OBJECT_CLASS(kelda_accessible_element_parent_class)->ref_state_set(object);
    if (asElement(object)->defunct) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    if (GtkWidget* window = windowOf(object); window && gtk_widget_get_mapped(window)) {
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    return states;
}

static void kelda_accessible_element_class_init(KeldaAccessibleElementClass* elementClass) {
    G_OBJECT_CLASS(elementClass)->finalize = elementFinalize;
    ATK_OBJECT_CLASS(elementClass)->get_index_in_parent = elementIndexInParent;
    ATK_OBJECT_CLASS(elementClass)->ref_state_set = elementStates;
}

static void elementExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                           AtkCoordType coordinates) {
    const kelda::Rect& frame = asElement(component)->element->frame;
    const long left = std::lround(frame.x);
    const long top = std::lround(frame.y);
    *x = static_cast<gint>(left);
    *y = static_cast<gint>(top);
    *width = static_cast<gint>(std::lround(frame.x + frame.width) - left);
    *height = static_cast<gint>(std::lround(frame.y + frame.height) - top);
    // The frame is in points from the window's corner, and the window is parent and top level alike.
    if (coordinates != ATK_XY_SCREEN) return;
    GtkWidget* window = windowOf(ATK_OBJECT(component));
    GdkWindow* surface = window ? gtk_widget_get_window(window) : nullptr;
    if (!surface) return;
    gint originX = 0, originY = 0;
    gdk_window_get_origin(surface, &originX, &originY);
    *x += originX;
    *y += originY;
}

static void elementComponentInit(AtkComponentIface* component) { component->get_extents = elementExtents; }

// ---- Links

static void kelda_accessible_link_init(KeldaAccessibleLink*) {}

static AtkStateSet* linkStates(AtkObject* object) {
    AtkStateSet* states = ATK_OBJECT_CLASS(kelda_accessible_link_parent_class)->ref_state_set(object);
    if (asElement(object)->defunct) return states;
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (asLink(object)->focused) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    return states;
}

static void kelda_accessible_link_class_init(KeldaAccessibleLinkClass* linkClass) {
    ATK_OBJECT_CLASS(linkClass)->ref_state_set = linkStates;
}

// ---- The action of links and windows: open the URL

static gint openActionCount(AtkAction* action) { return openedUrl(action) ? 1 : 0; }

static gboolean openActionDo(AtkAction* action, gint index) {
    const std::string* url = openedUrl(action);
    if (index != 0 || !url) return FALSE;
    kelda::openLink(*url, kelda::displayLaunchContext().get());
    return TRUE;
}

// "jump" is what assistive technology calls following a link.
static const gchar* openActionName(AtkAction* action, gint index) {
    return index == 0 && openedUrl(action) ? "jump" : nullptr;
}

static const gchar* openActionDescription(AtkAction* action, gint index) {
    const std::string* url = openedUrl(action);
    return index == 0 && url ? url->c_str() : nullptr;
}

static void openActionInit(AtkActionIface* action) {
    action->get_n_actions = openActionCount;
    action->do_action = openActionDo;
    action->get_name = openActionName;
    action->get_description = openActionDescription;
}

// ---- The window's accessible

static void kelda_widget_accessible_init(KeldaWidgetAccessible* accessible) { accessible->face = new FaceChildren; }

static void widgetAccessibleFinalize(GObject* object) {
    delete asWidgetAccessible(object)->face;
    G_OBJECT_CLASS(kelda_widget_accessible_parent_class)->finalize(object);
}

static gint widgetAccessibleChildCount(AtkObject* object) {
    listChildren(asWidgetAccessible(object));
    return static_cast<gint>(asWidgetAccessible(object)->face->children.size());
}

static AtkObject* widgetAccessibleChild(AtkObject* object, gint index) {
    listChildren(asWidgetAccessible(object));
    const std::vector<kelda::GObjectPointer<AtkObject>>& children = asWidgetAccessible(object)->face->children;
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
    return ATK_OBJECT(g_object_ref(children[static_cast<std::size_t>(index)].get()));
}

static void widgetAccessibleWidgetUnset(GtkAccessible* gtkAccessible) {
    // The children hold on to their parent: letting them go with the window breaks the cycle. None
    // are made again for a window that is gone.
    dropChildrenFrom(asWidgetAccessible(gtkAccessible), 0);
    asWidgetAccessible(gtkAccessible)->face->listed = true;
    GTK_ACCESSIBLE_CLASS(kelda_widget_accessible_parent_class)->widget_unset(gtkAccessible);
}

static void kelda_widget_accessible_class_init(KeldaWidgetAccessibleClass* accessibleClass) {
    G_OBJECT_CLASS(accessibleClass)->finalize = widgetAccessibleFinalize;
    ATK_OBJECT_CLASS(accessibleClass)->get_n_children = widgetAccessibleChildCount;
    ATK_OBJECT_CLASS(accessibleClass)->ref_child = widgetAccessibleChild;
    GTK_ACCESSIBLE_CLASS(accessibleClass)->widget_unset = widgetAccessibleWidgetUnset;
}

namespace kelda {

namespace {

KeldaWidgetAccessible* accessibleOf(GtkWidget* window) { return asWidgetAccessible(gtk_widget_get_accessible(window)); }

}  // namespace

GType widgetAccessibleType() { return kelda_widget_accessible_get_type(); }

AccessibleWidget::AccessibleWidget(GtkWidget* window) : window_(window) {}

const AccessibleContent& AccessibleWidget::content() const { return accessibleOf(window_)->face->content; }

void AccessibleWidget::show(AccessibleContent content) {
    if (content == this->content()) return;
    const bool renamed = content.summary != this->content().summary;
    replaceChildren(accessibleOf(window_), std::move(content));
    if (renamed) rename();
}

void AccessibleWidget::tellFocusMoved(std::optional<std::size_t> from, std::optional<std::size_t> to) {
    KeldaWidgetAccessible* accessible = accessibleOf(window_);
    // A screen reader hears of every link the focus reaches, looked at or not. The children are
    // gone once the window is: then nothing is told.
    if (to) listChildren(accessible);
    const std::vector<kelda::GObjectPointer<AtkObject>>& children = accessible->face->children;
    const auto tell = [&](std::optional<std::size_t> index, bool focused) {
        if (!index || *index >= children.size()) return;
        asLink(children[*index].get())->focused = focused;
        atk_object_notify_state_change(children[*index].get(), ATK_STATE_FOCUSED, focused);
    };
    tell(from, false);
    tell(to, true);
}

void AccessibleWidget::rename() {
    const char* title = gtk_window_get_title(GTK_WINDOW(window_));
    std::string name = title ? title : "";
    if (const std::optional<std::string>& summary = content().summary) name += (name.empty() ? "" : ", ") + *summary;
    atk_object_set_name(ATK_OBJECT(accessibleOf(window_)), name.c_str());
}

}  // namespace kelda
