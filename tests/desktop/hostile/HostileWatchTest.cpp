// Placeholder until the cases land.
#include <gtest/gtest.h>
