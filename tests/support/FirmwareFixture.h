// SPDX-License-Identifier: MIT
// A fresh firmware simulator for every test. While the test runs, gST, gBS
// and gRT point at it; at TearDown the pool must hold exactly the blocks the
// test said it leaves live, and no bad free or allocation of another pool
// type than EfiBootServicesData may have happened unless the test declared it.
//
// A test that deliberately keeps blocks (say, a buffer it checks after the
// call) sets ExpectedLiveBlocks. A fixture that overrides TearDown calls
// FirmwareTest::TearDown() from it.
#pragma once

#include "sim/FirmwareSimulator.h"

#include <gtest/gtest.h>

#include <cstddef>

class FirmwareTest : public ::testing::Test {
protected:
  sim::Firmware Fw;
  std::size_t ExpectedLiveBlocks = 0;
  std::size_t ExpectedBadFrees = 0;
  std::size_t ExpectedOtherTypeAllocations = 0;

  void TearDown() override {
    const sim::PoolStats Stats = Fw.Pool();
    EXPECT_EQ(Stats.LiveBlocks, ExpectedLiveBlocks)
        << "pool blocks left live at the end of the test (" << Stats.LiveBytes << " bytes)";
    EXPECT_EQ(Stats.BadFrees, ExpectedBadFrees)
        << "FreePool of a pointer that was not a live pool block";
    EXPECT_EQ(Stats.OtherTypeAllocations, ExpectedOtherTypeAllocations)
        << "AllocatePool with a pool type other than EfiBootServicesData";
  }
};

// The same fixture for value-parameterised tests (TEST_P over a case table).
template <typename Param>
class FirmwareTestWithParam : public FirmwareTest, public ::testing::WithParamInterface<Param> {};
