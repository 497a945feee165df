// Precompiled for the test programs: the header of their kind and GoogleTest.
#pragma once

#include <gtest/gtest.h>
