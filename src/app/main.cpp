#include <exception>
#include <iostream>

#include "app/Tool.hpp"
#include "host/Localization.hpp"
#include "widgets/KELDAWidgets.hpp"

int main(int argc, char* argv[]) {
    kelda::adoptUserLanguage();
    int exitCode = 0;
    // The tool stands in for the widget host: the extension's entry point hands it the bundle.
    const kelda::WidgetHost<kelda::GlanceProvider> host = [&](const std::vector<kelda::GlanceConfiguration>& widgets) {
        try {
            exitCode = kelda::runTool(argc, argv, widgets, std::cout, std::cerr);
        } catch (const std::exception& error) {
            std::cerr << "kelda-widgets: " << error.what() << "\n";
            exitCode = 1;
        }
    };
    kelda::widgetBundleMain<kelda::KELDAWidgets>(host);
    return exitCode;
}
