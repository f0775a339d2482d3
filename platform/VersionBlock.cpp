// This file implements BuildVersionBlock.
#include "platform/VersionBlock.h"

std::vector<std::uint8_t> BuildVersionBlock(const TVersionBlockContents&) { return {}; }
