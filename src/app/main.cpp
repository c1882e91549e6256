#include <exception>
#include <iostream>

#include "app/Tool.hpp"

int main(int argc, char* argv[]) {
    try {
        return kelda::runTool(argc, argv, std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "kelda-widgets: " << error.what() << "\n";
        return 1;
    }
}
