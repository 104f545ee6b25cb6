// SPDX-License-Identifier: MIT
// A check for the tools' text output: line ends and tabs are its own, and no
// other character a terminal acts on (a control character, a bidirectional
// override or isolate, U+FEFF) is left raw in it.
#pragma once

#include "tools/common/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace toolrun {

inline void ExpectNothingActsOnATerminal(std::string Out) {
  for (char &C : Out)
    if (C == '\n' || C == '\t')
      C = ' ';
  EXPECT_EQ(tool::EscapeControls(Out), Out);
}

} // namespace toolrun
