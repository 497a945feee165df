// Precompiled for the test programs: the header of their kind and GoogleTest with GoogleMock.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
