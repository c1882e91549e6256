#include "desktop/windows/WidgetMenu.hpp"

#include <algorithm>

#include "platform/Localization.hpp"

namespace kelda {

WidgetMenu::WidgetMenu(GtkWidget* window, const Placement& placement, const WidgetRequests& requests)
    : window_(window), requests_(&requests) {
    const std::vector<WidgetFamily>& offered = placement.widget->supportedFamilies;
    const auto other = std::ranges::find_if(offered, [&](WidgetFamily family) { return family != placement.family; });
    if (other != offered.end()) otherFamily_ = *other;
}

WidgetMenu::~WidgetMenu() {
    // Held to the end, whether or not the window took its attached menu with it.
    if (menu_) gtk_widget_destroy(menu_.get());
}

void WidgetMenu::build() {
    menu_.reset(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
    gtk_menu_attach_to_widget(GTK_MENU(menu_.get()), window_, nullptr);
    if (otherFamily_) {
        addItem(otherFamily_ == WidgetFamily::systemSmall ? localizableKey("_Small") : localizableKey("_Medium"),
                +[](GtkMenuItem*, gpointer data) {
                    auto* self = static_cast<WidgetMenu*>(data);
                    self->requests_->resize(*self->otherFamily_);
                });
    }
    removeItem_ = addItem(localizableKey("_Remove widget"),
                          +[](GtkMenuItem*, gpointer data) { static_cast<WidgetMenu*>(data)->requests_->remove(); });
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), gtk_separator_menu_item_new());
    addItem(localizableKey("_Edit widgets…"),
            +[](GtkMenuItem*, gpointer data) { static_cast<WidgetMenu*>(data)->requests_->editWidgets(); });
    gtk_widget_show_all(menu_.get());
}

GtkWidget* WidgetMenu::addItem(const char* label, void (*activated)(GtkMenuItem*, gpointer)) {
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(localizedString(label).c_str());
    items_.emplace_back(item, "activate", G_CALLBACK(activated), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item);
    return item;
}

void WidgetMenu::popUp(const GdkEvent* trigger) {
    if (!menu_) build();
    gtk_widget_set_sensitive(removeItem_, requests_->removable());
    if (trigger) {
        gtk_menu_popup_at_pointer(GTK_MENU(menu_.get()), trigger);
    } else {
        gtk_menu_popup_at_widget(GTK_MENU(menu_.get()), window_, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    }
}

}  // namespace kelda
