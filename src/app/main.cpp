#include <iostream>

#include "app/Tool.hpp"
#include "host/Localization.hpp"
#include "render/PinnedFonts.hpp"
#include "widgets/KELDAWidgets.hpp"

int main(int argc, char* argv[]) {
    kelda::adoptUserLanguage();
    // The tool draws nothing but widgets, so it never needs the machine's own font configuration.
    kelda::pinFontsForTheWholeProcess();
    int exitCode = 0;
    // The tool stands in for the widget host: the extension's entry point hands it the bundle.
    const kelda::WidgetHost<kelda::GlanceProvider> host = [&](const std::vector<kelda::GlanceConfiguration>& widgets) {
        exitCode = kelda::runTool(argc, argv, widgets, std::cout, std::cerr);
    };
    kelda::widgetBundleMain<kelda::KELDAWidgets>(host);
    return exitCode;
}
