#include <gtest/gtest.h>
#include "kh/harness.hpp"
extern "C" {
#include "nicbase.h"
}
TEST(Nicbase, Placeholder) {}
